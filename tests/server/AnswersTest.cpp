#include "Answers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using velnor::server::GirisCevap;
using velnor::server::Skor;
using velnor::server::toJson;

namespace {

using Json = nlohmann::ordered_json;

// The answers as the JSON library writes them (keys in record order, text that
// is not UTF-8 replaced): the bytes the game has always been sent.
Json rowsOf(const std::vector<Skor>& rows)
{
    Json list = Json::array();
    for (const Skor& s : rows) {
        Json row{{"sira", s.sira}, {"puan", s.puan}, {"isim", s.isim}, {"ulke", s.ulke}};
        if (s.sen)
            row["sen"] = true;
        list.push_back(std::move(row));
    }
    return list;
}

std::string library(const Json& j)
{
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(Answers, AreByteForByteWhatTheJsonLibraryWrites)
{
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    const std::vector<std::string> texts = {
        "",
        "Oyuncu12",
        "TR",
        "Ay\xc5\x9f" "e G\xc3\xbcl",       // UTF-8
        "say \"hi\"",                       // quote
        "back\\slash",
        "tab\there\nnew\rret\bbs\ffeed",    // short escapes
        std::string("nul\0one\x01\x1f", 9), // other control characters
        "del\x7f",                          // printable to JSON, left as it is
        "\xf0\x9f\x8e\xae game",           // outside the BMP
        "lone \x80 continuation",
        "cut \xe2\x82",                     // sequence cut off at the end
        "cut \xe2\x82 middle",              // and in the middle
        "\xc0\xaf overlong",
        "\xed\xa0\x80 surrogate",
        "\xf4\x90\x80\x80 past U+10FFFF",
        "\xff\xfe",
    };
    std::vector<Skor> rows;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::int32_t puan = i == 0 ? kMin : i == 1 ? kMax : static_cast<std::int32_t>(i * 37) - 200;
        rows.push_back(Skor{static_cast<std::int32_t>(i + 1), puan, texts[i], texts[texts.size() - 1 - i], i % 5 == 2});
    }
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, rows.size()}) {
        SCOPED_TRACE(std::to_string(n) + " rows");
        const std::vector<Skor> some(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(toJson(some), library(rowsOf(some)));
        for (const std::string& name : {texts[0], texts[3], texts[7], texts[11]})
            EXPECT_EQ(toJson(GirisCevap{name, some}), library(Json{{"isim", name}, {"enIyiler", rowsOf(some)}}));
    }
}

} // namespace
