#pragma once
#include <string>
#include <string_view>

namespace eng {

// Floating-point numbers to and from text, in the "C" notation whatever the locale, the same
// on every C++ library (not all of them have floating-point std::from_chars/to_chars).

// A decimal number that is the whole of `text`, as std::from_chars reads one: "-1.5", "2e3",
// ".5", "5."; no leading '+' or space, no hexadecimal. False, with `out` untouched, for
// anything else, for "inf" and "nan", and for a number beyond a double's range either way
// ("1e999", "1e-999").
bool parseDouble(std::string_view text, double& out);

// The shortest text that reads back as `v`, as std::to_chars writes it: plain or with an
// exponent, whichever is shorter ("10", "2.7", "1e+20", "1e-05"); "inf", "-inf", "nan".
std::string formatDouble(double v);

}  // namespace eng
