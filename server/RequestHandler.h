#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace velnor::server {

class CountryLookup;
class ScoreStore;

// Decoded query keys and values; the same type as httplib::Params.
using QueryParams = std::multimap<std::string, std::string>;

struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The four requests of the game, without sockets:
//   GET /                                            best scores (JSON array)
//   GET /giris?id=                                   login (JSON object)
//   GET /isimdegistir?id=&isim=&token=               name change
//   GET /yeniskor?id=&puan=&sure=&seviye=&token=     new score (JSON array)
// Refusals are short plain-text bodies, never JSON, so that a client which
// reads the body of an error status cannot take it for an answer.
class RequestHandler {
public:
    static constexpr std::size_t kMaxTargetBytes = 2048; // path and query as sent
    static constexpr std::size_t kMaxDeviceBytes = 128;
    static constexpr std::size_t kMaxNameChars = 32; // code points

    // countries: where a login comes from; none leaves every country "".
    explicit RequestHandler(ScoreStore& store, const CountryLookup* countries = nullptr)
        : store_(store), countries_(countries)
    {
    }

    // path: decoded path without the query; targetBytes: length of the raw
    // request target, to refuse oversized requests; peer: the numeric address
    // the request came from.
    Reply handle(const std::string& path, const QueryParams& params, std::size_t targetBytes,
                 const std::string& peer = {}) const;

private:
    Reply route(const std::string& path, const QueryParams& params, const std::string& peer) const;
    Reply login(const QueryParams& params, const std::string& peer) const;
    Reply bestScores() const;
    Reply nameChange(const QueryParams& params) const;
    Reply newScore(const QueryParams& params) const;

    ScoreStore& store_;
    const CountryLookup* countries_;
};

} // namespace velnor::server
