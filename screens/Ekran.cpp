#include "screens/Ekran.h"

namespace velnor {
void Ekran::Yukle(const std::string&) {}
}  // namespace velnor
