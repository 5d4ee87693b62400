#include "engine/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fast_float/fast_float.h>

namespace eng {

namespace {
bool nonzeroDigitBeforeExponent(std::string_view t) {
  for (char c : t) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}
}  // namespace

bool parseDouble(std::string_view text, double& out) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  const auto r = fast_float::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || std::isnan(v) || std::isinf(v)) return false;
  // fast_float rounds an underflow to zero where the standard reports it out of range.
  if (v == 0.0 && nonzeroDigitBeforeExponent(text)) return false;
  out = v;
  return true;
}

std::string formatDouble(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  std::string out = std::signbit(v) ? "-" : "";
  if (v == 0.0) return out + "0";
  // The fewest significant digits that read back as v: printf rounds correctly, and its
  // exponent form is the same in every locale but for the point, which is skipped here.
  char buf[40];
  std::string digits;
  int exp10 = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, std::fabs(v));
    digits.clear();
    const char* p = buf;
    for (; *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') digits += *p;
    exp10 = std::atoi(p + 1);
    std::string back = digits;
    back.insert(1, 1, '.').append("e").append(std::to_string(exp10));
    double read = 0.0;
    if (parseDouble(back, read) && read == std::fabs(v)) break;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  // With an exponent: d[.ddd]e±XX, at least two exponent digits.
  std::string sci = digits;
  if (n > 1) sci.insert(1, 1, '.');
  const std::string e = std::to_string(std::abs(exp10));
  sci.append(exp10 < 0 ? "e-" : "e+").append(e.size() < 2 ? "0" : "").append(e);
  // Plain: the digits around the point, padded with zeros; the shorter form, plain on a tie.
  const int plainLength = exp10 >= n - 1 ? exp10 + 1 : exp10 >= 0 ? n + 1 : n + 1 - exp10;
  if (static_cast<int>(sci.size()) < plainLength) return out + sci;
  if (exp10 >= n - 1) {
    // A whole number is written exactly, as the standard's conversion does (past 2^53 the
    // digits after the shortest ones are the value's, not zeros); printf's is exact too.
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(v));
    return out + buf;
  }
  if (exp10 >= 0) return out + digits.insert(exp10 + 1, 1, '.');
  return out.append("0.").append(-exp10 - 1, '0').append(digits);
}

}  // namespace eng
