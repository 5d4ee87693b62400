#pragma once
// The real score server (VELNOR_SERVER_BINARY) as a child process, its standard output (and
// with withStderr its standard error) read through a pipe. The output is read only when
// asked; past what the pipe holds the server drops log lines rather than block.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef VELNOR_SERVER_BINARY
#error "VELNOR_SERVER_BINARY names the score server the tests start"
#endif

extern char** environ;

namespace testsupport {

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args, bool withStderr = false) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    if (withStderr) posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    args.insert(args.begin(), VELNOR_SERVER_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, VELNOR_SERVER_BINARY, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
      close(out_);
      throw std::runtime_error("cannot start " VELNOR_SERVER_BINARY);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Reads stdout until `done` holds or the time is up.
  template <class Pred>
  bool readUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done(output_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return done(output_);
      output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The port from the first line, "velnor-server listening on 127.0.0.1:PORT"; -1 when the
  // line does not come.
  int port() {
    if (port_ > 0) return port_;
    const std::string marker = "velnor-server listening on 127.0.0.1:";
    if (!readUntil([&](const std::string& o) {
          const auto at = o.find(marker);
          return at != std::string::npos && o.find('\n', at) != std::string::npos;
        }))
      return -1;
    const auto at = output_.find(marker) + marker.size();
    port_ = std::stoi(output_.substr(at, output_.find('\n', at) - at));
    return port_;
  }

  void signal(int sig) { kill(pid_, sig); }

  // Exit status, or nullopt if the process did not end in time.
  std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        readUntil([](const std::string&) { return false; }, std::chrono::milliseconds(200));
        return status;
      }
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = -1;
  std::string output_;
};

}  // namespace testsupport
