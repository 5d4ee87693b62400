/*
 * Turns the command-line words into a ServerOptions or an error text. parse() walks the list in
 * name and value pairs, leaves options that are not given at their defaults, and lets a repeated
 * option overwrite the earlier one. Numbers go through toInt(), which holds the range checks;
 * whether --db and --listen were given is checked after the loop, so their order is free.
 */
#include "ServerOptions.h"

#include <charconv>

namespace velnor::server {

namespace {

// The end pointer must reach the end of the string, so "80x" fails although from_chars reads 80
// from it. On failure `out` keeps its old value.
bool toInt(const std::string& s, int lo, int hi, int& out)
{
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

const char* ServerOptions::usage()
{
    return "usage: velnor-server --db FILE --listen HOST:PORT [--threads N] [--geoip DIR|none]";
}

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args, std::string& error)
{
    ServerOptions o;
    bool haveListen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The last word has no value after it and fails here too, which keeps the ++i below inside
        // the list.
        if (i + 1 >= args.size() || (a != "--db" && a != "--listen" && a != "--threads" && a != "--geoip")) {
            error = "unknown or incomplete argument: " + a;
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--db") {
            o.db = v;
        } else if (a == "--geoip") {
            o.geoipDir = v == "none" ? std::string() : v;
        } else if (a == "--threads") {
            if (!toInt(v, 1, 256, o.threads)) {
                error = "--threads wants 1..256";
                return std::nullopt;
            }
        } else {
            // HOST:PORT, with [v6] for IPv6 hosts.
            const auto colon = v.rfind(':');
            // Splits at the last colon, so "[::1]:8080" gives the host "[::1]", then "::1" without
            // brackets, and port 8080. Without a colon the host stays empty and is refused below.
            std::string host = colon == std::string::npos ? std::string() : v.substr(0, colon);
            if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            if (host.empty() || !toInt(v.substr(colon + 1), 0, 65535, o.port)) {
                error = "--listen wants HOST:PORT";
                return std::nullopt;
            }
            o.host = host;
            haveListen = true;
        }
    }
    if (o.db.empty() || !haveListen) {
        error = "--db and --listen are required";
        return std::nullopt;
    }
    return o;
}

} // namespace velnor::server
