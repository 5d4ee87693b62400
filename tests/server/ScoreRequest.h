#pragma once
// A new score as the game sends it: device, score, time and level, signed with the token the
// game computes over them.
#include "RequestHandler.h"
#include "Token.h"

#include <curl/curl.h>

#include <cstdint>
#include <string>

// Percent-encodes a query value the way the game's HTTP client does.
inline std::string urlEscape(const std::string& value)
{
    char* e = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// The query values, as the request handler receives them.
inline velnor::server::QueryParams scoreQuery(const std::string& id, std::int32_t puan, std::int32_t sure,
                                              std::int32_t seviye)
{
    return {{"id", id},
            {"puan", std::to_string(puan)},
            {"sure", std::to_string(sure)},
            {"seviye", std::to_string(seviye)},
            {"token", velnor::server::newScoreToken(id, puan, sure, seviye)}};
}

// The request target, values encoded and in the game's order.
inline std::string scoreUrl(const std::string& id, std::int32_t puan, std::int32_t sure, std::int32_t seviye)
{
    const velnor::server::QueryParams q = scoreQuery(id, puan, sure, seviye);
    std::string url = "/yeniskor";
    char separator = '?';
    for (const char* key : {"id", "puan", "sure", "seviye", "token"}) {
        url += separator + std::string(key) + "=" + urlEscape(q.find(key)->second);
        separator = '&';
    }
    return url;
}
