// MD5, percent-encoding and the JSON helpers.
#include <climits>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "engine/platform/Json.h"
#include "engine/platform/Md5.h"
#include "engine/platform/UrlEncode.h"

// Compares the hex text itself, so the digests must come out in lower case. The lengths 55, 56 and
// 64 matter because MD5 appends one marker byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte
// block exactly, 56 spills into a second block, and 64 leaves the padding a block of its own.
TEST(PlatformText, Md5KnownDigests) {
  const std::pair<std::string, const char*> cases[] = {
      // The test suite of RFC 1321.
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Around the padding's block edges.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      // Tokens of the score requests as the server signs them, then UTF-8 and NUL.
      {"dev-9Ali & Veli #1", "269763be68d207c3668b78b47ccd6818"},
      {"abc162", "834dcfa5c9f439ffa0612b4029ca28ae"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"ç", "a151296c076e83387520ddab205d9fa1"},  // the UTF-8 bytes, not a wide char
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(eng::md5Hex(text), digest) << text;
}

// Escapes work byte by byte with upper-case hex, so a two-byte letter such as Ç becomes two
// escapes, and a space becomes %20 rather than a plus. The NUL case passes its length, since a
// plain literal would end at the NUL.
TEST(PlatformText, UrlEncodeKeepsOnlyUnreserved) {
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"&=#+?/%", "%26%3D%23%2B%3F%2F%25"},
      {"Çağrı", "%C3%87a%C4%9Fr%C4%B1"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(eng::urlEncode(text), encoded) << text;
}

// The desktop sent libcurl's escape until now: every byte still goes out as it did.
TEST(PlatformText, UrlEncodeSendsWhatLibcurlSent) {
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  for (const std::string& text : {every, std::string("Ali & Veli #1 + Çağrı Şen/?=%")}) {
    // The explicit length carries the NUL at the start of `every`; the returned buffer belongs to
    // the caller until curl_free.
    char* theirs = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(eng::urlEncode(text), theirs);
    curl_free(theirs);
  }
}

TEST(PlatformJson, ParseNeverThrows) {
  // Trailing text after a complete value, as in the last case, is a failure too.
  for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}x"})
    EXPECT_FALSE(eng::parseJson(bad)) << bad;
  const auto ok = eng::parseJson(R"({"isim":"Ayşe","enIyiler":[]})");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["isim"], "Ayşe");
  // An empty array is still a successful parse: the result's truth reflects parsing, not content.
  EXPECT_TRUE(eng::parseJson("[]"));
}

// The default's type selects the type read, so the same key can succeed with one default and fall
// back with another.
TEST(PlatformJson, FieldGivesDefaultForMissingOrWrongType) {
  const auto obj = *eng::parseJson(
      R"({"i": 42, "neg": -3, "big": 4294967296, "f": 2.5, "s": "txt", "b": true, "n": null})");
  EXPECT_EQ(eng::field(obj, "i", 0), 42);
  EXPECT_EQ(eng::field(obj, "neg", 0), -3);
  // 4294967296 is 2^32, which would wrap to 0 in a 32-bit int; the default of -1 tells a fallback
  // from a wrap.
  EXPECT_EQ(eng::field(obj, "big", -1), -1);            // does not fit an int
  EXPECT_EQ(eng::field<long long>(obj, "big", -1), 4294967296LL);
  EXPECT_EQ(eng::field<unsigned>(obj, "neg", 7u), 7u);  // negative for an unsigned
  EXPECT_EQ(eng::field(obj, "f", -1), -1);              // 2.5 is not an integer
  EXPECT_DOUBLE_EQ(eng::field(obj, "f", 0.0), 2.5);
  // Integers widen to double, though 2.5 above is not narrowed to int.
  EXPECT_DOUBLE_EQ(eng::field(obj, "i", 0.0), 42.0);
  EXPECT_EQ(eng::field(obj, "s", -1), -1);
  EXPECT_EQ(eng::field(obj, "i", "def"), "def");
  EXPECT_EQ(eng::field(obj, "s", "def"), "txt");
  EXPECT_EQ(eng::field(obj, "n", std::string("def")), "def");
  EXPECT_EQ(eng::field(obj, "b", false), true);
  // A non-zero number is not taken as true.
  EXPECT_EQ(eng::field(obj, "i", false), false);
  EXPECT_EQ(eng::field(obj, "missing", 5), 5);
  EXPECT_EQ(eng::field(nlohmann::json::array({1}), "i", 5), 5);  // not an object
  EXPECT_EQ(eng::field(obj, "I", 5), 5);                          // names are case-sensitive
}

TEST(PlatformJson, DumpReplacesInvalidUtf8) {
  // Neither byte can occur in UTF-8, so each becomes its own U+FFFD (EF BF BD), where nlohmann's
  // default strict dump would throw.
  const nlohmann::json j = {{"name", std::string("ok\xff\xfe")}};
  std::string text;
  ASSERT_NO_THROW(text = eng::dumpJson(j));
  EXPECT_EQ(text, "{\"name\":\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  EXPECT_EQ(eng::dumpJson(nlohmann::json{{"a", 1}}), "{\"a\":1}");
}
