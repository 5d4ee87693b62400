#include "common/Tool.h"

namespace velnor {
bool Tool::isAndroid = false;
std::string Tool::getZamanStr(float zaman) { return "00:00"; }
}  // namespace velnor
