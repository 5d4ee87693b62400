#pragma once
// A throwaway PostgreSQL cluster and a redis-server for the tests of the shared board, each on
// an ephemeral loopback port, in a temporary folder, stopped (and the folder removed) at the
// end. PostgreSQL refuses to run as root, so under root (CI) both run as an unprivileged user:
// "nobody", or a system user made for it when there is none. Children die with the test.
#include "TempDir.h"
#include "LoopbackSockets.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Whom the servers run as: this process's user, or under root an unprivileged one.
struct RunAs {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();

  static RunAs unprivileged() {
    RunAs r;
    if (r.uid != 0) return r;
    passwd* pw = ::getpwnam("nobody");
    if (!pw) {
      std::system("useradd --system --no-create-home velnor-test >/dev/null 2>&1");
      pw = ::getpwnam("velnor-test");
    }
    if (!pw) throw std::runtime_error("no unprivileged user to run the database as");
    r.uid = pw->pw_uid;
    r.gid = pw->pw_gid;
    return r;
  }
};

// A child process, output to a log file; killed (SIGKILL) if still running at the end.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& log, RunAs as) {
    // Everything the child needs is made before fork: after it, only system calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const bool switchUser = as.uid != ::geteuid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      const int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, 0);
      if (switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) ::_exit(126);
      // After the change of user, which clears it: the child dies with the test.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (running()) kill(SIGKILL);
    wait(std::chrono::seconds(10));
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void kill(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = status;
      return false;
    }
    return true;
  }
  // Exit status, nullopt if still running after `limit`.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running()) {
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command to its end as `as`; its exit status (-1 when it did not end in `limit`).
inline int runToEnd(const std::vector<std::string>& argv, const std::string& log, RunAs as,
                    std::chrono::seconds limit = std::chrono::seconds(120)) {
  Child c(argv, log, as);
  const auto status = c.wait(limit);
  if (!status) return -1;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// The newest PostgreSQL of Debian's layout (/usr/lib/postgresql/N/bin).
inline std::string postgresBinDir() {
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string name = e.path().filename().string();
    const int v = std::atoi(name.c_str());
    if (v > bestVersion && std::filesystem::exists(e.path() / "bin" / "initdb")) {
      bestVersion = v;
      best = (e.path() / "bin").string();
    }
  }
  if (best.empty()) throw std::runtime_error("no PostgreSQL server installed (scripts/deps.sh installs it)");
  return best;
}

// A PostgreSQL cluster made with initdb, trust logins for the user "velnor" on 127.0.0.1 only.
class PostgresCluster {
 public:
  PostgresCluster() : as_(RunAs::unprivileged()) {
    if (::chown(dir_.path().c_str(), as_.uid, as_.gid) != 0) throw std::runtime_error("chown " + dir_.path());
    const std::string bin = postgresBinDir();
    const std::string data = dir_ / "data";
    if (runToEnd({bin + "/initdb", "-D", data, "-U", "velnor", "--auth=trust", "-E", "UTF8", "--locale=C",
                  "--no-sync", "--no-instructions"},
                 log(), as_) != 0)
      throw std::runtime_error("initdb failed:\n" + readFile(log()));
    // A port that was free a moment ago may be taken by the time the server binds: try again.
    for (int attempt = 0; attempt < 5 && !server_; ++attempt) {
      port_ = closedPort();
      server_.emplace(std::vector<std::string>{bin + "/postgres", "-D", data, "-p", std::to_string(port_), "-c",
                                               "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=", "-c",
                                               "fsync=off", "-c", "full_page_writes=off", "-c", "max_connections=400",
                                               "-c", "shared_buffers=32MB"},
                      log(), as_);
      if (!waitReady()) server_.reset();
    }
    if (!server_) throw std::runtime_error("postgres did not start:\n" + readFile(log()));
  }
  ~PostgresCluster() {
    if (server_) {
      server_->kill(SIGINT);  // fast shutdown
      if (!server_->wait(std::chrono::seconds(10))) server_->kill(SIGKILL);
    }
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  int port() const { return port_; }
  std::string uri(const std::string& db) const {
    return "postgresql://velnor@127.0.0.1:" + std::to_string(port_) + "/" + db;
  }
  // A fresh, empty database; its URI.
  std::string createDatabase() {
    const std::string name = "board_" + std::to_string(++databases_);
    exec("postgres", "CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0");
    return uri(name);
  }
  // Runs SQL (written by the test) on the database at `uri`; the rows, each value as text ("" for
  // null). Throws with the server's message.
  static std::vector<std::vector<std::string>> query(const std::string& uri, const std::string& sql) {
    PGconn* c = PQconnectdb(uri.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const auto status = PQresultStatus(r);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; status == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
      rows.emplace_back();
      for (int j = 0; j < PQnfields(r); ++j) rows.back().emplace_back(PQgetvalue(r, i, j));
    }
    const std::string err = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + err);
    return rows;
  }
  void exec(const std::string& db, const std::string& sql) const { query(uri(db), sql); }
  const std::string& log() const { return log_; }

 private:
  bool waitReady() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string conninfo = uri("postgres") + "?connect_timeout=2";
    while (std::chrono::steady_clock::now() < end) {
      if (!server_->running()) return false;
      if (PQping(conninfo.c_str()) == PQPING_OK) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  RunAs as_;
  TempDir dir_;
  std::string log_ = dir_ / "postgres.log";
  int port_ = -1;
  int databases_ = 0;
  std::optional<Child> server_;
};

// A redis-server without persistence; it can be stopped and started again on its port.
class RedisServer {
 public:
  RedisServer() : as_(RunAs::unprivileged()) {
    if (::chown(dir_.path().c_str(), as_.uid, as_.gid) != 0) throw std::runtime_error("chown " + dir_.path());
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) {
      port_ = closedPort();
      start();
    }
    if (!running()) throw std::runtime_error("redis-server did not start:\n" + readFile(dir_ / "redis.log"));
  }

  void start() {
    server_.emplace(std::vector<std::string>{redisBinary(), "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                             "--save", "", "--appendonly", "no", "--dir", dir_.path(),
                                             "--daemonize", "no"},
                    dir_ / "redis.log", as_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && server_->running()) {
      if (ping()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server_.reset();
  }
  void stop() {
    if (!server_) return;
    server_->kill(SIGKILL);
    server_->wait(std::chrono::seconds(10));
    server_.reset();
  }
  bool running() const { return server_.has_value(); }
  // SIGSTOP: a Redis that holds every connection and answers nothing; SIGCONT lets it go on.
  void signal(int sig) {
    if (server_) server_->kill(sig);
  }
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  // Runs one command; its reply as text ("" for nil, the number for an integer).
  std::string command(const std::vector<std::string>& args) const {
    redisContext* c = redisConnect("127.0.0.1", port_);
    if (!c || c->err) {
      redisFree(c);
      throw std::runtime_error("cannot reach redis-server");
    }
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
      argv.push_back(a.c_str());
      lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lens.data()));
    std::string out;
    if (r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR))
      out.assign(r->str, r->len);
    else if (r && r->type == REDIS_REPLY_INTEGER)
      out = std::to_string(r->integer);
    freeReplyObject(r);
    redisFree(c);
    return out;
  }

 private:
  static std::string redisBinary() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
      if (std::filesystem::exists(p)) return p;
    throw std::runtime_error("no redis-server installed (scripts/deps.sh installs it)");
  }
  bool ping() const {
    redisContext* c = redisConnect("127.0.0.1", port_);
    bool ok = false;
    if (c && !c->err) {
      auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
      ok = r && r->type == REDIS_REPLY_STATUS;
      freeReplyObject(r);
    }
    redisFree(c);
    return ok;
  }

  RunAs as_;
  TempDir dir_;
  int port_ = -1;
  std::optional<Child> server_;
};

}  // namespace testsupport
