/*
 * Turns a raw request target into a ParsedRequest, or into a refusal with a status and a reason.
 * splitTarget cuts the text into path and parameters and decodes them; parseRequest then checks
 * size, repeated keys and the fields each path needs. The checks in between throw Refusal, and
 * parseRequest catches it, so callers see a refused request as a value. Text is checked after
 * decoding, while the size limit applies to the raw target.
 */
#include "RequestParser.h"

#include "Token.h"

#include <charconv>

namespace velnor::server {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// False at a "%" not followed by two hex digits: such a target was not
// percent-encoded, and its text is not what the client meant.
bool decode(std::string_view s, bool plusIsSpace, std::string& out)
{
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            // Both digits must lie inside the text: in "%41" i + 2 is 2 and the size 3, giving 4 *
            // 16 + 1 = 65, "A"; in "%4" the test fails and the target is refused.
            const int hi = i + 2 < s.size() ? hexValue(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
            continue;
        }
        // An escaped plus, "%2B", never gets here, so it stays a plus even where a bare one means
        // a space.
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return true;
}

// Thrown by the checks below and caught in parseRequest; it must not leave this file.
struct Refusal {
    int status;
    std::string why;
};

const std::string& single(const QueryParams& params, const char* key)
{
    const auto n = params.count(key);
    if (n == 0)
        throw Refusal{400, std::string("missing ") + key};
    if (n > 1)
        throw Refusal{400, std::string("repeated ") + key};
    // The reference points into params, so it is good only as long as they are.
    return params.find(key)->second;
}

std::string deviceOf(const QueryParams& params)
{
    const std::string& id = single(params, "id");
    // The limit counts decoded bytes, not characters.
    if (id.empty() || id.size() > kMaxDeviceBytes || !isValidUtf8(id))
        throw Refusal{400, "bad id"};
    return id;
}

std::int32_t intOf(const QueryParams& params, const char* key)
{
    // Plain decimal with an optional minus sign, nothing around it.
    const std::string& text = single(params, key);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading space or plus sign. It stops at the first other character, so
    // "12a" leaves p short of end, and 2147483648 sets ec because it does not fit 32 bits.
    if (text.empty() || ec != std::errc() || p != end)
        throw Refusal{400, std::string("bad ") + key};
    return value;
}

std::size_t codePoints(std::string_view utf8)
{
    std::size_t n = 0;
    // Counts the bytes that are not continuation bytes (10xxxxxx): C3 A9 counts once, for C3. The
    // result is right only for valid UTF-8.
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

void checkToken(const QueryParams& params, const std::string& expected)
{
    // A missing or repeated token is a 400 from single; only a wrong one gives 403.
    if (single(params, "token") != expected)
        throw Refusal{403, "bad token"};
}

// Every key of the request once, and no other key twice: a repeated key is
// refused whatever its values, so that no two readings of a request exist.
void checkNoRepeats(const QueryParams& params)
{
    for (auto it = params.begin(); it != params.end();) {
        // Equal keys stand next to each other in the container, so upper_bound jumps past the
        // whole group and the distance is its size.
        const auto next = params.upper_bound(it->first);
        if (std::distance(it, next) > 1)
            throw Refusal{400, "repeated key"};
        it = next;
    }
}

ParsedRequest parseChecked(const std::string& path, const QueryParams& params)
{
    ParsedRequest r;
    if (path == "/") {
        // The device is optional here; given, its own row is marked.
        if (params.count("id") != 0)
            r.device = deviceOf(params);
        r.kind = ParsedRequest::Kind::BestScores;
        return r;
    }
    if (path == "/giris") {
        r.device = deviceOf(params);
        r.kind = ParsedRequest::Kind::Login;
        return r;
    }
    if (path == "/isimdegistir") {
        r.device = deviceOf(params);
        r.name = single(params, "isim");
        if (r.name.empty())
            throw Refusal{400, "empty isim"};
        // The order counts: codePoints relies on the text having passed isValidUtf8.
        if (!isValidUtf8(r.name) || codePoints(r.name) > kMaxNameChars || hasControlCharacter(r.name))
            throw Refusal{400, "bad isim"};
        checkToken(params, nameChangeToken(r.device, r.name));
        r.kind = ParsedRequest::Kind::Rename;
        return r;
    }
    if (path == "/yeniskor") {
        r.device = deviceOf(params);
        r.puan = intOf(params, "puan");
        r.sure = intOf(params, "sure");
        r.seviye = intOf(params, "seviye");
        // The token is checked against the parsed numbers, not their text, so "05" and "5" expect
        // the same one. It comes last, so a malformed field is refused as a 400 first.
        checkToken(params, newScoreToken(r.device, r.puan, r.sure, r.seviye));
        r.kind = ParsedRequest::Kind::NewScore;
        return r;
    }
    throw Refusal{404, "not found"};
}

} // namespace

bool splitTarget(std::string_view target, std::string& path, QueryParams& params)
{
    params.clear();
    // The target is split before anything is decoded, so an escaped "?", "&" or "=" stays part of
    // its path, key or value.
    const auto q = target.find('?');
    if (!decode(target.substr(0, q), false, path))
        return false;
    if (q == std::string_view::npos)
        return true;
    std::string_view query = target.substr(q + 1);
    std::string key, value;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        // Only the first "=" splits: "a=b=c" gives the key "a" and the value "b=c". Without one
        // the value is empty.
        const auto eq = pair.find('=');
        if (!decode(pair.substr(0, eq), true, key) ||
            !decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true, value))
            return false;
        // Repeats are kept on purpose, for checkNoRepeats to find. A pair with an empty key, such
        // as "=5", is dropped, though a bad escape in it still refuses the target.
        if (!key.empty())
            params.emplace(key, value);
    }
    return true;
}

ParsedRequest parseRequest(const std::string& path, const QueryParams& params, std::size_t targetBytes)
{
    try {
        // Checked first, so that an oversized request costs no further checks.
        if (targetBytes > kMaxTargetBytes)
            throw Refusal{413, "request too large"};
        checkNoRepeats(params);
        return parseChecked(path, params);
    } catch (const Refusal& refusal) {
        ParsedRequest r;
        r.status = refusal.status;
        r.why = refusal.why;
        return r;
    }
}

ParsedRequest badEscape()
{
    ParsedRequest r;
    r.status = 400;
    r.why = "bad percent escape";
    return r;
}

ParsedRequest parseTarget(std::string_view target)
{
    std::string path;
    QueryParams params;
    if (!splitTarget(target, path, params))
        return badEscape();
    return parseRequest(path, params, target.size());
}

bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms and are left out here, which is why the check
        // below has no case for two bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text; without this test the loop below would read
        // past it.
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool hasControlCharacter(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, because with a signed char every byte from 0x80 up would be negative and pass
        // for a control character. In valid UTF-8 a C2 is always a first byte, so the pair test
        // below cannot match in the middle of another character.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // U+0080-U+009F are C2 80 .. C2 9F.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(s[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

} // namespace velnor::server
