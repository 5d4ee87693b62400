#include "fx/YokEt.h"

namespace velnor {
void YokEt::start() {}
bool YokEt::onMessage(std::string_view name) {
  if (name == "HareketBitti") { HareketBitti(); return true; }
  return false;
}
void YokEt::HareketBitti() {}
void YokEt::Baslat() {}
}  // namespace velnor
