#include "RedisRanks.h"

#include "BoardStore.h"
#include "ServingLoop.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <hiredis/hiredis.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <deque>
#include <random>
#include <cstdio>
#include <regex>
#include <unordered_map>
#include <utility>

namespace velnor::server {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kRebuildChunk = 1000;
// Stamp reads sent and not yet answered at once: a request waits for one sent after it
// arrived, so with several on the way it waits about one round trip, not the rest of
// the one under way and then its own.
constexpr std::size_t kStampReadsInFlight = 4;

// CAS on the version: applies a batch only to the set it followed.
// KEYS: ranks, version, stamp. ARGV: before, after, then per change the
// member it removes ('' for none), the added score and member.
constexpr const char* kPublish = R"lua(
if (redis.call('GET', KEYS[2]) or '') ~= ARGV[1] then return 0 end
if redis.call('EXISTS', KEYS[3]) == 0 then return 0 end
for i = 3, #ARGV, 3 do
  if ARGV[i] ~= '' then redis.call('ZREM', KEYS[1], ARGV[i]) end
  redis.call('ZADD', KEYS[1], ARGV[i + 1], ARGV[i + 2])
end
redis.call('SET', KEYS[2], ARGV[2])
redis.call('INCR', KEYS[3])
return 1
)lua";

// The aside copy takes over, with its version and a fresh stamp, only for
// the claim's holder. KEYS: claim, aside, ranks, version, stamp. ARGV: the
// claim, the version, the stamp.
constexpr const char* kFinish = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
if redis.call('EXISTS', KEYS[2]) == 1 then
  redis.call('RENAME', KEYS[2], KEYS[3])
  redis.call('PERSIST', KEYS[3])
else
  redis.call('DEL', KEYS[3])
end
redis.call('SET', KEYS[4], ARGV[2])
redis.call('SET', KEYS[5], ARGV[3])
redis.call('DEL', KEYS[1])
return 1
)lua";

// Lets go of the claim only if it is still this one's. KEYS: claim, aside. ARGV: the claim.
constexpr const char* kAbandon = R"lua(
redis.call('DEL', KEYS[2])
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 1
)lua";

using Reply = std::unique_ptr<redisReply, decltype(&freeReplyObject)>;

std::int64_t toInt64(const char* s, std::size_t n)
{
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s, s + n, v);
    if (ec != std::errc() || p != s + n)
        throw StoreError(false, "not an integer in a Redis reply");
    return v;
}

std::int64_t memberSeq(const redisReply* r)
{
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(r->str, r->str + r->len, v, 16);
    if (ec != std::errc() || p != r->str + r->len)
        throw StoreError(false, "not a board member in the rank set");
    return v;
}

// A stamp no earlier life of the set is likely to have used.
std::int64_t freshStamp()
{
    std::random_device rd;
    const std::uint64_t v = (std::uint64_t{rd()} << 32) ^ rd();
    return static_cast<std::int64_t>(v >> 2); // well below INCR's ceiling
}

} // namespace

std::optional<RedisAddress> RedisAddress::parse(const std::string& url)
{
    static const std::regex form(R"(^redis://(?:([^:@/]*)(?::([^@/]*))?@)?([^:@/\[\]]+|\[[0-9a-fA-F:.]+\])(?::([0-9]{1,5}))?(?:/([0-9]{1,2}))?/?$)");
    std::smatch m;
    if (!std::regex_match(url, m, form))
        return std::nullopt;
    RedisAddress a;
    if (m[2].matched) {
        a.user = m[1];
        a.password = m[2];
    } else if (m[1].matched && m[1].length() > 0) {
        a.password = m[1]; // redis://secret@host, as redis-cli takes it
    }
    a.host = m[3];
    if (a.host.front() == '[')
        a.host = a.host.substr(1, a.host.size() - 2);
    if (m[4].matched) {
        a.port = std::stoi(m[4]);
        if (a.port < 1 || a.port > 65535)
            return std::nullopt;
    }
    if (m[5].matched)
        a.db = std::stoi(m[5]);
    return a;
}

// One connection, used by one thread at a time.
class RedisRanks::Conn {
public:
    Conn(const RedisAddress& a, std::chrono::milliseconds timeout)
    {
        const timeval tv{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
        ctx_ = redisConnectWithTimeout(a.host.c_str(), a.port, tv);
        if (!ctx_ || ctx_->err) {
            const std::string why = ctx_ ? ctx_->errstr : "out of memory";
            redisFree(ctx_);
            ctx_ = nullptr;
            throw StoreError(true, "cannot connect to Redis at " + a.host + ":" + std::to_string(a.port) + ": " + why);
        }
        redisSetTimeout(ctx_, tv);
        if (!a.password.empty()) {
            // The password is sent, never shown: a refusal says only that.
            const Reply r = a.user.empty() ? command({"AUTH", a.password}) : command({"AUTH", a.user, a.password});
            if (r->type == REDIS_REPLY_ERROR)
                throw StoreError(false, "Redis refused the credentials");
        }
        if (a.db != 0)
            expectOk(command({"SELECT", std::to_string(a.db)}), "SELECT");
    }
    ~Conn() { redisFree(ctx_); }

    bool broken() const { return !ctx_ || ctx_->err != 0; }

    Reply command(const std::vector<std::string>& args)
    {
        append(args);
        return reply();
    }

    void append(const std::vector<std::string>& args)
    {
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const std::string& s : args) {
            argv.push_back(s.data());
            lens.push_back(s.size());
        }
        if (redisAppendCommandArgv(ctx_, static_cast<int>(args.size()), argv.data(), lens.data()) != REDIS_OK)
            lost();
    }

    Reply reply()
    {
        void* r = nullptr;
        if (redisGetReply(ctx_, &r) != REDIS_OK || !r)
            lost();
        return Reply(static_cast<redisReply*>(r), &freeReplyObject);
    }

    // Pipelining: sends a command without waiting for its reply.
    void send(const std::vector<std::string>& args)
    {
        append(args);
        int done = 0;
        while (!done)
            if (redisBufferWrite(ctx_, &done) != REDIS_OK)
                lost();
    }
    int fd() const { return ctx_->fd; }
    // Reads what has arrived (call when fd() is readable).
    void receive()
    {
        if (redisBufferRead(ctx_) != REDIS_OK)
            lost();
    }
    // Takes bytes read off fd() by someone else.
    void feed(const char* bytes, std::size_t n)
    {
        if (redisReaderFeed(ctx_->reader, bytes, n) != REDIS_OK)
            lost();
    }
    // The next reply already received, or none.
    Reply received()
    {
        void* r = nullptr;
        if (redisGetReplyFromReader(ctx_, &r) != REDIS_OK)
            lost();
        return Reply(static_cast<redisReply*>(r), &freeReplyObject);
    }

    static void expectOk(const Reply& r, const char* what)
    {
        if (r->type == REDIS_REPLY_ERROR)
            throw StoreError(false, std::string("Redis refused ") + what + ": " + std::string(r->str, r->len));
    }

private:
    [[noreturn]] void lost()
    {
        throw StoreError(true, std::string("Redis connection lost: ") + (ctx_ ? ctx_->errstr : ""));
    }

    redisContext* ctx_ = nullptr;
};

// A connection from the pool, handed back unless it broke or was left with
// replies unread.
class RedisRanks::Lease {
public:
    explicit Lease(RedisRanks& r) : owner_(r), conn_(r.open()) {}
    ~Lease()
    {
        if (done_ && !conn_->broken()) {
            owner_.pool_.give(std::move(conn_));
        }
    }
    Conn* operator->() { return conn_.get(); }
    Conn& operator*() { return *conn_; }
    void done() { done_ = true; }

private:
    RedisRanks& owner_;
    std::unique_ptr<Conn> conn_;
    bool done_ = false;
};

namespace {

std::atomic<std::uint64_t> rankObjects{0};

// The stamp of a GET's reply; none when there is no stamp.
std::optional<std::int64_t> stampOf(const redisReply& r)
{
    if (r.type == REDIS_REPLY_STRING)
        return toInt64(r.str, r.len);
    return std::nullopt;
}

} // namespace

// The stamp reads of one serving loop, on a connection of its own, sent and answered
// on that loop: a request pays the round trip and no wake-up of another thread. It
// lives as long as its loop (LoopService), so it keeps nothing of the RedisRanks but
// what it copied; the pool is reached only from ask(), which that object calls.
class RedisRanks::LoopStamps {
public:
    LoopStamps(net::io_context& loop, const std::string& stampKey, std::chrono::milliseconds timeout,
               std::shared_ptr<std::atomic<bool>> stopped)
        : loop_(loop), timer_(loop), get_{"GET", stampKey}, timeout_(timeout), stopped_(std::move(stopped))
    {
    }
    ~LoopStamps() { drop(); }

    // False, leaving `done` as it was, when the loop has no connection to send on.
    bool ask(RedisRanks& owner, StampDone& done)
    {
        if (!conn_) {
            conn_ = owner.pool_.takeIdle();
            if (!conn_)
                return false;
            fd_.emplace(loop_, conn_->fd());
            ++serial_;
        }
        waiting_.push_back(std::move(done));
        std::vector<Batch> finished;
        send(finished);
        answer(finished);
        return true;
    }

private:
    struct Batch {
        std::vector<StampDone> done;
        std::optional<std::int64_t> stamp;
    };

    // Sends the waiting requests' read when there is room on the way.
    void send(std::vector<Batch>& finished)
    {
        if (waiting_.empty() || sent_.size() >= kStampReadsInFlight)
            return;
        try {
            conn_->send(get_);
        } catch (const StoreError&) {
            fail(finished);
            return;
        }
        if (sent_.empty())
            oldestSent_ = Clock::now();
        sent_.push_back(std::exchange(waiting_, {}));
        if (!reading_)
            awaitReply();
        if (!timed_)
            awaitTimeout();
    }

    // A read rather than a wait for readiness: the loop's reactor is edge-triggered, and
    // a read tries the socket before it waits, so a reply already there is never missed.
    void awaitReply()
    {
        reading_ = true;
        fd_->async_read_some(net::buffer(in_), [this, serial = serial_](const boost::system::error_code& ec, std::size_t n) {
            if (serial != serial_)
                return; // for a connection given up
            reading_ = false;
            std::vector<Batch> finished;
            if (ec || *stopped_)
                fail(finished);
            else
                receive(n, finished);
            answer(finished);
        });
    }

    // Fires at the oldest read's deadline; a read answered meanwhile moved it on.
    void awaitTimeout()
    {
        timed_ = true;
        timer_.expires_at(oldestSent_ + timeout_);
        timer_.async_wait([this, serial = serial_](const boost::system::error_code& ec) {
            if (ec || serial != serial_)
                return;
            timed_ = false;
            std::vector<Batch> finished;
            if (sent_.empty())
                return;
            if (Clock::now() >= oldestSent_ + timeout_)
                fail(finished); // no reply within the timeout: the connection is given up
            else
                awaitTimeout();
            answer(finished);
        });
    }

    void receive(std::size_t n, std::vector<Batch>& finished)
    {
        try {
            conn_->feed(in_.data(), n);
            while (!sent_.empty()) {
                const Reply r = conn_->received();
                if (!r)
                    break;
                finished.push_back({std::move(sent_.front()), stampOf(*r)});
                sent_.pop_front();
                oldestSent_ = Clock::now(); // the next one has been on its way no longer than this
            }
        } catch (const StoreError&) {
            fail(finished);
            return;
        }
        send(finished);
        if (!sent_.empty() && !reading_)
            awaitReply();
    }

    // Gives the connection up: what is on the way or waiting is answered none.
    void fail(std::vector<Batch>& finished)
    {
        for (auto& done : sent_)
            finished.push_back({std::move(done), std::nullopt});
        sent_.clear();
        if (!waiting_.empty())
            finished.push_back({std::exchange(waiting_, {}), std::nullopt});
        drop();
    }

    void drop()
    {
        ++serial_;
        reading_ = timed_ = false;
        timer_.cancel();
        if (fd_) {
            boost::system::error_code ignored;
            fd_->cancel(ignored);
            fd_->release(); // the connection closes its own socket
            fd_.reset();
        }
        conn_.reset();
    }

    // Last, with the reader's state settled: an answer may ask again.
    static void answer(std::vector<Batch>& finished)
    {
        for (Batch& b : finished)
            for (StampDone& done : b.done)
                done(b.stamp);
    }

    net::io_context& loop_;
    std::unique_ptr<Conn> conn_;
    std::optional<net::posix::stream_descriptor> fd_;
    net::steady_timer timer_;
    const std::vector<std::string> get_;
    const std::chrono::milliseconds timeout_;
    const std::shared_ptr<std::atomic<bool>> stopped_;
    std::uint64_t serial_ = 0; // of the connection: handlers of one given up do nothing
    bool reading_ = false, timed_ = false;
    std::array<char, 4096> in_;
    std::vector<StampDone> waiting_;
    std::deque<std::vector<StampDone>> sent_; // in the order of their GETs
    Clock::time_point oldestSent_{};
};

// A loop's stamp readers, one for each RedisRanks that served on it, gone with the
// loop (before its reactor is).
class RedisRanks::LoopService : public net::execution_context::service {
public:
    static net::execution_context::id id;
    explicit LoopService(net::execution_context& context) : service(context) {}
    std::unordered_map<std::uint64_t, std::unique_ptr<LoopStamps>> readers;

private:
    void shutdown() override { readers.clear(); }
};

net::execution_context::id RedisRanks::LoopService::id;

RedisRanks::RedisRanks(const RedisAddress& address, const Options& options)
    : address_(address), options_(options), pool_("Redis"), id_(++rankObjects)
{
}

RedisRanks::~RedisRanks()
{
    stopStampReads();
}

void RedisRanks::stampAsync(StampDone done)
{
    if (net::io_context* loop = servingLoop(); loop && !*stopped_) {
        thread_local struct {
            std::uint64_t run = 0, ranks = 0;
            LoopStamps* stamps = nullptr;
        } here;
        if (here.run != servingLoopRun() || here.ranks != id_) {
            auto& slot = net::use_service<LoopService>(*loop).readers[id_];
            if (!slot)
                slot = std::make_unique<LoopStamps>(*loop, stampKey_, options_.timeout, stopped_);
            here = {servingLoopRun(), id_, slot.get()};
        }
        if (here.stamps->ask(*this, done))
            return;
        loopWantsConn_ = true; // this one goes by the thread meanwhile
    }
    bool queued = false, wake = false;
    {
        std::lock_guard lock(stampMutex_);
        if (!stampStop_) {
            if (!stampReader_.joinable()) {
                stampWakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
                stampReader_ = std::thread([this] { readStamps(); });
            }
            stampWaiting_.push_back(std::move(done));
            queued = true;
            // Only a reader asleep is woken; an awake one looks at the queue before it sleeps.
            wake = std::exchange(stampAsleep_, false);
        }
    }
    if (!queued)
        done(std::nullopt); // stopped
    else if (wake)
        wakeStampReader();
}

void RedisRanks::wakeStampReader()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(stampWakeFd_, &one, sizeof one);
}

// Each GET is sent after every request of its batch arrived, and is answered in the order
// sent. While Redis is away the batches are answered none (the pool then refuses at once
// for a while, so this never spins).
void RedisRanks::readStamps()
{
    std::unique_ptr<Conn> conn;
    std::deque<std::vector<StampDone>> sent; // in the order of their GETs
    Clock::time_point oldestSent{};
    const std::vector<std::string> get = {"GET", stampKey_};
    auto answer = [](std::vector<StampDone>& batch, std::optional<std::int64_t> value) {
        for (StampDone& done : batch)
            done(value);
    };
    auto fail = [&] {
        conn.reset();
        for (auto& batch : sent)
            answer(batch, std::nullopt);
        sent.clear();
    };
    for (;;) {
        std::vector<StampDone> batch;
        {
            std::lock_guard lock(stampMutex_);
            if (stampStop_)
                break;
            if (sent.size() < kStampReadsInFlight) // else they wait for a reply to make room
                batch.swap(stampWaiting_);
            stampAsleep_ = batch.empty();
        }
        if (loopWantsConn_.exchange(false)) {
            try {
                pool_.give(open()); // an idle one already there is given back as it was
            } catch (const StoreError&) {
            }
        }
        if (!batch.empty()) {
            try {
                if (!conn)
                    conn = open();
                conn->send(get);
                if (sent.empty())
                    oldestSent = Clock::now();
                sent.push_back(std::move(batch));
            } catch (const StoreError&) {
                answer(batch, std::nullopt);
                fail();
            }
            continue;
        }
        // Asleep until a request arrives or a reply does.
        pollfd fds[2] = {{stampWakeFd_, POLLIN, 0}, {conn && !sent.empty() ? conn->fd() : -1, POLLIN, 0}};
        int waitMs = -1;
        if (!sent.empty()) {
            const auto left = oldestSent + options_.timeout - Clock::now();
            waitMs = static_cast<int>(std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        const int ready = ::poll(fds, 2, waitMs);
        {
            std::lock_guard lock(stampMutex_);
            stampAsleep_ = false;
        }
        if (ready < 0 && errno != EINTR) {
            fail();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t n = 0;
            [[maybe_unused]] const auto got = ::read(stampWakeFd_, &n, sizeof n);
        }
        if (sent.empty())
            continue;
        if (ready == 0) {
            fail(); // no reply within the timeout: the connection is given up
            continue;
        }
        if (!(fds[1].revents & (POLLIN | POLLERR | POLLHUP)))
            continue;
        try {
            conn->receive();
            while (!sent.empty()) {
                const Reply r = conn->received();
                if (!r)
                    break;
                std::vector<StampDone> done = std::move(sent.front());
                sent.pop_front();
                oldestSent = Clock::now(); // the next one has been on its way no longer than this
                answer(done, stampOf(*r));
            }
        } catch (const StoreError&) {
            fail();
        }
    }
    fail();
}

void RedisRanks::stopStampReads()
{
    *stopped_ = true;
    std::vector<StampDone> left;
    bool wake = false;
    {
        std::lock_guard lock(stampMutex_);
        stampStop_ = true;
        left.swap(stampWaiting_);
        wake = stampReader_.joinable();
    }
    if (wake)
        wakeStampReader();
    if (stampReader_.joinable() && stampReader_.get_id() != std::this_thread::get_id())
        stampReader_.join();
    for (StampDone& done : left)
        done(std::nullopt);
    if (stampWakeFd_ >= 0 && !stampReader_.joinable()) {
        ::close(stampWakeFd_);
        stampWakeFd_ = -1;
    }
}

std::unique_ptr<RedisRanks::Conn> RedisRanks::open()
{
    return pool_.take([this] { return std::make_unique<Conn>(address_, options_.timeout); });
}

std::string RedisRanks::member(std::int64_t seq)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(seq));
    return buf;
}

void RedisRanks::bind(const std::string& board)
{
    const std::string base = "velnor:{" + board + "}:";
    ranksKey_ = base + "ranks";
    versionKey_ = base + "version";
    stampKey_ = base + "stamp";
    claimKey_ = base + "rebuild";
}

bool RedisRanks::publish(const std::vector<BoardChange>& changes, std::int64_t before, std::int64_t version)
{
    std::vector<std::string> args = {"EVAL", kPublish, "3", ranksKey_, versionKey_, stampKey_,
                                     std::to_string(before), std::to_string(version)};
    args.reserve(args.size() + 3 * changes.size());
    for (const BoardChange& c : changes) {
        args.push_back(c.removed ? member(c.removed->seq) : std::string());
        args.push_back(std::to_string(c.added.negScore));
        args.push_back(member(c.added.seq));
    }
    Lease conn(*this);
    const Reply r = conn->command(args);
    Conn::expectOk(r, "a batch");
    conn.done();
    return r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

bool RedisRanks::atVersion(std::int64_t version)
{
    Lease conn(*this);
    const Reply r = conn->command({"MGET", versionKey_, stampKey_});
    conn.done();
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 2 || r->element[1]->type != REDIS_REPLY_STRING)
        return false;
    const redisReply* v = r->element[0];
    return v->type == REDIS_REPLY_STRING && std::string(v->str, v->len) == std::to_string(version);
}

std::optional<std::int64_t> RedisRanks::stamp()
{
    try {
        Lease conn(*this);
        const Reply r = conn->command({"GET", stampKey_});
        conn.done();
        if (r->type == REDIS_REPLY_STRING)
            return toInt64(r->str, r->len);
    } catch (const StoreError&) {
    }
    return std::nullopt;
}

void RedisRanks::moveStamp()
{
    Lease conn(*this);
    Conn::expectOk(conn->command({"INCR", stampKey_}), "INCR");
    conn.done();
}

bool RedisRanks::claimRebuild()
{
    char token[17];
    std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(freshStamp()));
    Lease conn(*this);
    const Reply r = conn->command({"SET", claimKey_, token, "NX", "PX", std::to_string(kClaimLife.count())});
    Conn::expectOk(r, "SET");
    conn.done();
    if (r->type != REDIS_REPLY_STATUS)
        return false; // nil: held by another
    claim_ = token;
    asideKey_ = claimKey_ + ":" + claim_;
    return true;
}

void RedisRanks::sendAside(Conn& conn, const std::vector<std::vector<std::string>>& commands)
{
    const std::string life = std::to_string(kClaimLife.count());
    for (const auto& c : commands)
        conn.append(c);
    conn.append({"PEXPIRE", asideKey_, life});
    conn.append({"PEXPIRE", claimKey_, life});
    for (std::size_t i = 0; i < commands.size() + 2; ++i)
        Conn::expectOk(conn.reply(), "the aside set");
}

std::int64_t RedisRanks::buildAside(BoardStore& store)
{
    Lease conn(*this);
    Conn::expectOk(conn->command({"DEL", asideKey_}), "DEL");
    std::vector<std::vector<std::string>> add{{"ZADD", asideKey_}};
    const auto flush = [&] {
        if (add[0].size() > 2) {
            sendAside(*conn, add);
            add[0].resize(2);
        }
    };
    const std::int64_t version = store.forEachKey([&](const BoardKey& k) {
        add[0].push_back(std::to_string(k.negScore));
        add[0].push_back(member(k.seq));
        if (add[0].size() >= 2 + 2 * kRebuildChunk)
            flush();
    });
    flush();
    conn.done();
    return version;
}

void RedisRanks::applyAside(const std::vector<BoardChange>& changes)
{
    Lease conn(*this);
    std::vector<std::vector<std::string>> commands;
    for (const BoardChange& c : changes) {
        if (c.removed)
            commands.push_back({"ZREM", asideKey_, member(c.removed->seq)});
        commands.push_back({"ZADD", asideKey_, std::to_string(c.added.negScore), member(c.added.seq)});
        if (commands.size() >= kRebuildChunk) {
            sendAside(*conn, commands);
            commands.clear();
        }
    }
    sendAside(*conn, commands);
    conn.done();
}

bool RedisRanks::finishRebuild(std::int64_t version)
{
    Lease conn(*this);
    const Reply r = conn->command({"EVAL", kFinish, "5", claimKey_, asideKey_, ranksKey_, versionKey_, stampKey_, claim_,
                                   std::to_string(version), std::to_string(freshStamp())});
    Conn::expectOk(r, "the rebuilt set");
    conn.done();
    claim_.clear();
    return r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

void RedisRanks::abandonRebuild()
{
    if (claim_.empty())
        return;
    Lease conn(*this);
    Conn::expectOk(conn->command({"EVAL", kAbandon, "2", claimKey_, asideKey_, claim_}), "the aside set");
    conn.done();
    claim_.clear();
}

RankIndex::Answer RedisRanks::rankOf(const BoardKey& key)
{
    Lease conn(*this);
    conn->append({"MULTI"});
    conn->append({"ZRANK", ranksKey_, member(key.seq)});
    conn->append({"GET", versionKey_});
    conn->append({"EXEC"});
    for (int i = 0; i < 3; ++i)
        Conn::expectOk(conn->reply(), "MULTI");
    const Reply r = conn->reply();
    conn.done();
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
        throw StoreError(false, "unexpected Redis reply to a rank read");
    RankIndex::Answer a;
    a.version = -1; // no version: matches no board
    if (r->element[0]->type == REDIS_REPLY_INTEGER)
        a.rank = r->element[0]->integer + 1;
    if (r->element[1]->type == REDIS_REPLY_STRING)
        a.version = toInt64(r->element[1]->str, r->element[1]->len);
    return a;
}

std::vector<BoardKey> RedisRanks::keys()
{
    Lease conn(*this);
    const Reply r = conn->command({"ZRANGE", ranksKey_, "0", "-1", "WITHSCORES"});
    conn.done();
    std::vector<BoardKey> out;
    if (r->type != REDIS_REPLY_ARRAY)
        return out;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
        const redisReply* score = r->element[i + 1];
        out.push_back(BoardKey{toInt64(score->str, score->len), memberSeq(r->element[i])});
    }
    return out;
}

} // namespace velnor::server
