#pragma once

#include "RequestParser.h"

#include "Skor.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velnor::server {

class CountryLookup;
class ScoreBoard;

struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The four requests of the game, without sockets:
//   GET /[?id=]                                      best scores (JSON array)
//   GET /giris?id=                                   login (JSON object)
//   GET /isimdegistir?id=&isim=&token=               name change
//   GET /yeniskor?id=&puan=&sure=&seviye=&token=     new score (JSON array)
// Refusals are short plain-text bodies, never JSON, so that a client which
// reads the body of an error status cannot take it for an answer.
//
// Reads are answered on the calling thread. Writes are answered once their
// batch is durable: a name change on the board's writer thread, the rows
// after a new score through `defer` (they are a read, and the writer has
// better things to do).
class RequestHandler {
public:
    static constexpr std::size_t kMaxTargetBytes = server::kMaxTargetBytes;
    static constexpr std::size_t kMaxDeviceBytes = server::kMaxDeviceBytes;
    static constexpr std::size_t kMaxNameChars = server::kMaxNameChars;
    // Live: the process answers. Ready: its database and rank index answer too.
    static constexpr const char* kHealthPath = "/healthz";
    static constexpr const char* kReadyPath = "/readyz";

    using Respond = std::function<void(Reply)>;
    using Defer = std::function<void(std::function<void()>)>;

    // countries: where a login comes from; none leaves every country "".
    // defer: runs a task on a request thread; none runs it where it is.
    explicit RequestHandler(ScoreBoard& board, const CountryLookup* countries = nullptr, Defer defer = {})
        : board_(board), countries_(countries), defer_(std::move(defer))
    {
    }

    // path: decoded path without the query; targetBytes: length of the raw
    // request target, to refuse oversized requests; peer: the numeric address
    // the request came from. respond is called exactly once, maybe on another thread.
    void handle(const std::string& path, const QueryParams& params, std::size_t targetBytes, const std::string& peer,
                Respond respond) const;
    // The same, waiting for the answer.
    Reply handle(const std::string& path, const QueryParams& params, std::size_t targetBytes,
                 const std::string& peer = {}) const;

    static Reply refusal(int status, const std::string& why);

private:
    void run(const ParsedRequest& request, const std::string& peer, Respond& respond) const;
    void later(std::function<void()> task) const;
    std::function<void(std::function<void()>)> deferral() const;
    // A login: the stored name when nothing changes, else written first.
    void login(std::string device, std::string country, Respond respond) const;
    // The login answer: the name and the first rows.
    void answerLogin(std::string name, Respond respond) const;
    // The best-scores answer's body for these rows.
    std::string bestJson(const std::vector<Skor>& rows) const;

    ScoreBoard& board_;
    const CountryLookup* countries_;
    Defer defer_;
    // The last best-scores body and its rows: between two commits every such request
    // gets the same rows, so their JSON is written once.
    mutable std::mutex bestMutex_;
    mutable std::vector<Skor> bestRows_;
    mutable std::string bestBody_;
};

} // namespace velnor::server
