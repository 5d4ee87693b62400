/*
 * Turns game requests into calls on the board, and the board's results into a Reply: JSON for
 * answers, plain text for refusals. Control enters at handle, which answers the two probe paths
 * itself, refuses what parseRequest rejects and passes the rest to run. There respond is moved
 * into a callback or task, which from then on owes the answer, errors included. A login takes
 * further steps: login settles the stored name, then answerLogin fetches the rows that go out with
 * it.
 */
#include "RequestHandler.h"

#include "Answers.h"
#include "CountryLookup.h"
#include "ScoreBoard.h"

#include <future>

namespace velnor::server {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

Reply json(std::string body)
{
    return Reply{200, kJson, std::move(body)};
}

// The refusal for a failed store call, or for anything else thrown.
Reply failure(std::exception_ptr error)
{
    // Rethrowing recovers the type behind the pointer, so that a busy store gives 503 and other
    // errors 500. The pointer must not be null: callers test it first or pass current_exception
    // from a catch block.
    try {
        std::rethrow_exception(error);
    } catch (const StoreError& e) {
        return e.busy() ? RequestHandler::refusal(503, "busy") : RequestHandler::refusal(500, "storage error");
    } catch (...) {
        return RequestHandler::refusal(500, "internal error");
    }
}

} // namespace

Reply RequestHandler::refusal(int status, const std::string& why)
{
    // The status is repeated in the body: refusal(503, "busy") gives "503 busy" and a newline.
    return Reply{status, kText, std::to_string(status) + " " + why + "\n"};
}

void RequestHandler::later(std::function<void()> task) const
{
    if (defer_)
        defer_(std::move(task));
    else
        task();
}

std::function<void(std::function<void()>)> RequestHandler::deferral() const
{
    // The returned function holds a bare this, so it must not be called once the handler is gone.
    return [this](std::function<void()> task) { later(std::move(task)); };
}

void RequestHandler::login(std::string device, std::string country, Respond respond) const
{
    try {
        // device and country are passed unmoved, because loginAsync below still needs them when no
        // name comes back.
        if (auto name = board_.knownLogin(device, country)) {
            answerLogin(std::move(*name), std::move(respond));
            return;
        }
    } catch (...) {
        respond(failure(std::current_exception()));
        return;
    }
    board_.loginAsync(std::move(device), std::move(country),
                      [this, respond = std::move(respond)](std::string name, std::exception_ptr e) mutable {
                          // Moved on: the writer thread keeps no share of the connection.
                          later([this, respond = std::move(respond), name = std::move(name), e]() mutable {
                              if (e) {
                                  respond(failure(e));
                                  return;
                              }
                              answerLogin(std::move(name), std::move(respond));
                          });
                      });
}

void RequestHandler::answerLogin(std::string name, Respond respond) const
{
    board_.bestAsync(
        [respond = std::move(respond), name = std::move(name)](std::vector<Skor> rows, std::exception_ptr e) {
            respond(e ? failure(e) : json(toJson(GirisCevap{name, std::move(rows)})));
        },
        deferral());
}

std::string RequestHandler::bestJson(const std::vector<Skor>& rows) const
{
    {
        std::lock_guard lock(bestMutex_);
        // The test for an empty body matters before the first answer: bestRows_ starts empty, so
        // an empty board would match it and get a body that was never written.
        if (!bestBody_.empty() && rows == bestRows_)
            return bestBody_;
    }
    // Written outside the lock, so that other requests need not wait for toJson. Two threads may
    // both get here; each stores its rows and body under one lock, so the stored pair belongs
    // together whichever comes last.
    std::string body = toJson(rows);
    std::lock_guard lock(bestMutex_);
    bestRows_ = rows;
    bestBody_ = body;
    return body;
}

void RequestHandler::handle(const std::string& path, const QueryParams& params, std::size_t targetBytes,
                            const std::string& peer, Respond respond) const
{
    // For load balancers and supervisors, apart from the game's paths.
    if (path == kHealthPath) {
        respond(Reply{200, kText, "ok\n"});
        return;
    }
    if (path == kReadyPath) {
        // An empty string means ready; otherwise the text is the reason sent with the 503.
        const std::string why = board_.unready();
        respond(why.empty() ? Reply{200, kText, "ready\n"} : refusal(503, why));
        return;
    }
    const ParsedRequest request = parseRequest(path, params, targetBytes);
    if (request.kind == ParsedRequest::Kind::Refused) {
        respond(refusal(request.status, request.why));
        return;
    }
    try {
        // run takes respond by reference, so it is still here to answer with when something throws
        // before a case has moved it away.
        run(request, peer, respond);
    } catch (...) {
        // Only reads throw here; a write's errors come to its callback.
        respond(failure(std::current_exception()));
    }
}

Reply RequestHandler::handle(const std::string& path, const QueryParams& params, std::size_t targetBytes,
                             const std::string& peer) const
{
    // The callback refers to this local promise, which stays alive because get blocks until the
    // answer is set. The calling thread must therefore not be one that the answer needs in order
    // to arrive.
    std::promise<Reply> answer;
    handle(path, params, targetBytes, peer, [&answer](Reply r) { answer.set_value(std::move(r)); });
    return answer.get_future().get();
}

void RequestHandler::run(const ParsedRequest& request, const std::string& peer, Respond& respond) const
{
    switch (request.kind) {
    case ParsedRequest::Kind::BestScores:
        if (!request.device.empty()) {
            // Marking the device's own row reads the rows' keys from the
            // database; the rank index is not asked.
            board_.readAsync(
                [this, device = request.device, respond = std::move(respond)]() mutable {
                    // respond has been moved into this task, so the catch in handle could no
                    // longer answer with it; the task has to turn its own errors into a reply.
                    try {
                        respond(json(toJson(board_.bestFor(device))));
                    } catch (...) {
                        respond(failure(std::current_exception()));
                    }
                },
                [](std::function<void()> task) { task(); });
            return;
        }
        board_.bestAsync(
            [this, respond = std::move(respond)](std::vector<Skor> rows, std::exception_ptr e) {
                respond(e ? failure(e) : json(bestJson(rows)));
            },
            deferral());
        return;
    case ParsedRequest::Kind::Login: {
        // The game logs in each time its menu opens, so the country follows the
        // player from there; the other requests leave it alone.
        std::string country = countries_ && !peer.empty() ? countries_->countryOf(peer) : std::string();
        // The whole login runs inside the task, the lookup of the known name included. Without a
        // country lookup or a peer address the country is the empty string.
        board_.readAsync(
            [this, device = request.device, country = std::move(country), respond = std::move(respond)]() mutable {
                login(std::move(device), std::move(country), std::move(respond));
            },
            [](std::function<void()> task) { task(); });
        return;
    }
    case ParsedRequest::Kind::Rename:
        // The name is copied into the callback because request is a local of handle and may be
        // gone when the write completes.
        board_.renameAsync(request.device, request.name,
                           [name = request.name, respond = std::move(respond)](std::exception_ptr e) {
                               // The game ignores this body; it says what is now stored.
                               respond(e ? failure(e) : json(toJson(GirisCevap{name, {}})));
                           });
        return;
    case ParsedRequest::Kind::NewScore:
        board_.submitAsync(
            request.device, request.puan, request.sure, request.seviye,
            [respond = std::move(respond)](std::vector<Skor> rows, std::exception_ptr e) {
                respond(e ? failure(e) : json(toJson(rows)));
            },
            deferral());
        return;
    // handle answers refused requests before calling run; this case only completes the switch, and
    // reaching it would leave respond uncalled.
    case ParsedRequest::Kind::Refused:
        break;
    }
}

} // namespace velnor::server
