#pragma once

#include "GeoIpCountryLookup.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velnor::server {

// velnor-server --db FILE|postgresql://... --listen HOST:PORT [--redis redis://HOST:PORT]
//   [--threads N] [--geoip DIR|none] [--max-connections N] [--max-per-peer N]
//   [--write-wait MS] [--peer-header NAME] [--allow-origin ORIGIN]...
struct ServerOptions {
    std::string db;    // a SQLite file, or a PostgreSQL connection URI
    std::string redis; // the ranks of a PostgreSQL board
    std::string host;
    int port = 0;    // 0: any free port
    int threads = 0; // 0: one per CPU the process may run on
    std::string geoipDir = GeoIpCountryLookup::kDebianDir; // "" for none
    int maxConnections = 10000;
    int maxPerPeer = 5000;
    int writeWaitMs = 5000; // a write that can't get the database this long is answered 503
    // Behind a reverse proxy: the request header that carries the client's
    // address. "" (the default): only the connection's own peer counts.
    std::string peerHeader;
    // Web pages (by origin, "https://host[:port]") whose scripts may read the
    // answers; none by default. Never "*": a page of anyone's could then read them.
    std::vector<std::string> allowedOrigins;

    // nullopt with `error` set when the arguments are not usable.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

} // namespace velnor::server
