/*
 * Checks the engine's conversions between doubles and text in both directions. Fixed tables pin
 * which texts are accepted and exactly which text is written. Where libstdc++ is present, random
 * values are also formatted, compared with std::to_chars and parsed back, so that both directions
 * must agree.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/NumberText.h"

namespace {

TEST(NumberText, ReadsWholeDecimalNumbersAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  for (const Case& c : {
           Case{"0.8", true, 0.8}, Case{"10", true, 10}, Case{"-2.5", true, -2.5}, Case{"2e3", true, 2000},
           Case{"1E-2", true, 0.01}, Case{".5", true, 0.5}, Case{"5.", true, 5}, Case{"4.9e-324", true, 4.9e-324},
           Case{"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
           // Not a number, or not only one.
           Case{"", false, 0}, Case{"-", false, 0}, Case{".", false, 0}, Case{"+1", false, 0}, Case{" 1", false, 0},
           Case{"1 ", false, 0}, Case{"1,5", false, 0}, Case{"1e", false, 0}, Case{"1e+", false, 0},
           Case{"0x10", false, 0}, Case{"1.2.3", false, 0},
           // Not a finite double.
           Case{"inf", false, 0}, Case{"-infinity", false, 0}, Case{"nan", false, 0}, Case{"1e999", false, 0},
           Case{"-1e999", false, 0}, Case{"1e-999", false, 0},
       }) {
    // 42 is a marker: a refused text must leave the output as it was.
    double v = 42.0;
    EXPECT_EQ(eng::parseDouble(c.text, v), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : 42.0) << "'" << c.text << "'";
  }
  // Zero written many ways is zero, not an underflow.
  for (const char* zero : {"0", "-0", "0.000", "0e-999", "0.0e5"}) {
    double v = 42.0;
    EXPECT_TRUE(eng::parseDouble(zero, v)) << zero;
    // -0.0 compares equal to 0.0, so the sign of "-0" is not checked here.
    EXPECT_EQ(v, 0.0) << zero;
  }
}

TEST(NumberText, WritesTheShortestTextThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  // The shorter of fixed and exponent form wins, and a tie goes to fixed: 0.001 and 1e-03 both
  // take five characters, while 0.0001 takes six against five for 1e-04.
  for (const Case& c : {
           Case{10, "10"}, Case{2.7, "2.7"}, Case{0.9, "0.9"}, Case{-0.5, "-0.5"}, Case{0, "0"}, Case{-0.0, "-0"},
           Case{100, "100"}, Case{123456, "123456"}, Case{1e20, "1e+20"}, Case{1.5e20, "1.5e+20"},
           Case{0.001, "0.001"}, Case{0.0001, "1e-04"}, Case{1.25e-7, "1.25e-07"}, Case{0.1 + 0.2, "0.30000000000000004"},
           Case{1e100, "1e+100"}, Case{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
           Case{4.9e-324, "5e-324"}, Case{std::numeric_limits<double>::infinity(), "inf"},
           Case{-std::numeric_limits<double>::infinity(), "-inf"},
       }) {
    EXPECT_EQ(eng::formatDouble(c.value), c.text);
  }
  EXPECT_EQ(eng::formatDouble(std::nan("")), "nan");
}

#if defined(__GLIBCXX__)
// The desktop's library has both conversions: ours agree with them on numbers of every size.
TEST(NumberText, AgreesWithTheStandardConversions) {
  // The fixed seed makes a failure repeatable, and the index printed with it names the draw.
  std::mt19937_64 bits(7);
  for (int i = 0; i < 20000; ++i) {
    double v;
    const uint64_t b = bits();
    // Raw bits reach every exponent, including those of infinities and NaNs, which the next line
    // skips.
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v)) continue;
    if (i % 2) v = static_cast<double>(b % 100000) / 100.0;  // amounts as people write them
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator, so the end comes from its result.
    const std::string theirs(buf, r.ptr);
    ASSERT_EQ(eng::formatDouble(v), theirs) << i;
    double back = 0;
    ASSERT_TRUE(eng::parseDouble(theirs, back)) << theirs;
    ASSERT_EQ(back, v) << theirs;
  }
}
#endif

}  // namespace
