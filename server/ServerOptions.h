#pragma once

#include "GeoIpCountryLookup.h"

#include <optional>
#include <string>
#include <vector>

namespace velnor::server {

// velnor-server --db FILE --listen HOST:PORT [--threads N] [--geoip DIR|none]
struct ServerOptions {
    std::string db;
    std::string host;
    int port = 0; // 0: any free port
    int threads = 8;
    std::string geoipDir = GeoIpCountryLookup::kDebianDir; // "" for none


    // nullopt with `error` set when the arguments are not usable.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

} // namespace velnor::server
