#include "common/Tool.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "common/Sifirlama.h"

namespace velnor {

namespace {
#ifdef __ANDROID__
constexpr bool kAndroidBuild = true;
#else
constexpr bool kAndroidBuild = false;
#endif

// At least two digits, zero-padded after the sign.
std::string ikiHane(int64_t v) {
  char buf[32];
  const unsigned long long mutlak = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::snprintf(buf, sizeof buf, "%s%02llu", v < 0 ? "-" : "", mutlak);
  return buf;
}

const bool kResetRegistered = sifirlamaKaydet([] { Tool::isAndroid = kAndroidBuild; });
}  // namespace

bool Tool::isAndroid = kAndroidBuild;

std::string Tool::getZamanStr(float zaman) {
  // Truncate toward zero; keep the conversion defined for any float a caller might pass.
  double t = std::trunc(static_cast<double>(zaman));
  if (std::isnan(t)) t = 0.0;
  constexpr double lo = static_cast<double>(std::numeric_limits<int64_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<int64_t>::max());
  if (t < lo) t = lo;
  if (t >= hi) t = std::nextafter(hi, 0.0);
  const int64_t s = static_cast<int64_t>(t);
  const int64_t dakika = s / 60;
  const int64_t saniye = s % 60;
  return ikiHane(dakika) + ":" + ikiHane(saniye);
}

}  // namespace velnor
