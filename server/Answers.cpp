#include "Answers.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace velnor::server {

namespace {

using Json = nlohmann::ordered_json;

// Every answer is a few fixed keys over the rows, written straight into one
// string: building a JSON tree of the 16 rows first and serialising it was a
// fifth of a new score's instructions. A text that is printable ASCII is
// written as it stands; anything else (quotes, control characters, UTF-8,
// bytes that are not UTF-8) goes through the JSON library, so that escapes
// and replacement characters stay exactly its own.
void appendText(std::string& out, const std::string& text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7f || c == '"' || c == '\\') {
            out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out += text;
    out += '"';
}

void appendNumber(std::string& out, std::int32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendRows(std::string& out, const std::vector<Skor>& rows)
{
    out += '[';
    for (const Skor& s : rows) {
        if (&s != rows.data())
            out += ',';
        out += "{\"sira\":";
        appendNumber(out, s.sira);
        out += ",\"puan\":";
        appendNumber(out, s.puan);
        out += ",\"isim\":";
        appendText(out, s.isim);
        out += ",\"ulke\":";
        appendText(out, s.ulke);
        if (s.sen)
            out += ",\"sen\":true";
        out += '}';
    }
    out += ']';
}

} // namespace

std::string toJson(const std::vector<Skor>& rows)
{
    std::string out;
    out.reserve(16 + rows.size() * 64);
    appendRows(out, rows);
    return out;
}

std::string toJson(const GirisCevap& answer)
{
    std::string out;
    out.reserve(32 + answer.enIyiler.size() * 64);
    out += "{\"isim\":";
    appendText(out, answer.isim);
    out += ",\"enIyiler\":";
    appendRows(out, answer.enIyiler);
    out += '}';
    return out;
}

} // namespace velnor::server
