#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velnor::server {

// velnor-server --db FILE --listen HOST:PORT [--threads N]
struct ServerOptions {
    std::string db;
    std::string host;
    int port = 0; // 0: any free port
    int threads = 8;

    // nullopt with `error` set when the arguments are not usable.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

} // namespace velnor::server
