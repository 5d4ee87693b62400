/*
 * Turns the server's command-line arguments into a ServerOptions, or into one error message. The
 * parser walks the list in flag and value pairs: integer flags are looked up in a table that holds
 * their range and target field, the others have a branch each. Values go into a local object that
 * is returned only when the whole list passes, so a refusal never hands back half-filled options.
 * The list must start at the first flag, without the program's name.
 */
#include "ServerOptions.h"

#include <charconv>

namespace velnor::server {

namespace {

// The whole string has to be the number: "80x", "+80" and an empty string fail, and so does a
// value too big for int. The bounds are inclusive, and out is written only on success.
bool toInt(const std::string& s, int lo, int hi, int& out)
{
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// An origin as a browser writes it in its Origin header: the scheme and host in
// lower case, a port only when it is not the scheme's own, no path.
bool toOrigin(const std::string& s, std::string& out)
{
    std::string o;
    for (char c : s)
        o.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    std::string rest;
    std::string defaultPort;
    if (o.rfind("http://", 0) == 0) {
        rest = o.substr(7);
        defaultPort = "80";
    } else if (o.rfind("https://", 0) == 0) {
        rest = o.substr(8);
        defaultPort = "443";
    } else {
        return false;
    }
    std::string host = rest, port;
    // A colon starts a port only after the closing bracket: "[::1]" has none, "[::1]:8080" has
    // 8080.
    const auto bracket = rest.rfind(']');
    const auto colon = rest.rfind(':');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        int n = 0;
        if (!toInt(port, 1, 65535, n))
            return false;
        // Printing the parsed number drops leading zeros, so "0443" compares equal to the default
        // "443" below.
        port = std::to_string(n);
    }
    const bool v6 = host.size() > 2 && host.front() == '[' && host.back() == ']';
    // The allowed characters also refuse a path, a user part or "*", since "/", "@" and "*" are
    // not among them.
    if (host.empty() || (!v6 && host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") != std::string::npos) ||
        (v6 && host.find_first_not_of("[]0123456789abcdef:.") != std::string::npos))
        return false;
    out = o.substr(0, o.size() - rest.size()) + host + (port.empty() || port == defaultPort ? "" : ":" + port);
    return true;
}

struct Number {
    const char* flag;
    int lo, hi;
    int ServerOptions::*field;
};

// A new integer option needs only a row here to be parsed; usage() lists the flags separately.
constexpr Number kNumbers[] = {
    {"--threads", 1, 256, &ServerOptions::threads},
    {"--max-connections", 1, 1000000, &ServerOptions::maxConnections},
    {"--max-per-peer", 1, 1000000, &ServerOptions::maxPerPeer},
    {"--write-wait", 1, 600000, &ServerOptions::writeWaitMs},
};

} // namespace

const char* ServerOptions::usage()
{
    return "usage: velnor-server --db FILE|postgresql://... --listen HOST:PORT [--redis redis://HOST:PORT]\n"
           "                     [--threads N] [--geoip DIR|none] [--max-connections N] [--max-per-peer N]\n"
           "                     [--write-wait MS] [--peer-header NAME] [--allow-origin ORIGIN]...";
}

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args, std::string& error)
{
    ServerOptions o;
    bool haveListen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Number* number = nullptr;
        for (const Number& n : kNumbers)
            if (a == n.flag)
                number = &n;
        // Every flag takes a value, so a known flag in last place is refused like an unknown one.
        if (i + 1 >= args.size() || (a != "--db" && a != "--listen" && a != "--geoip" && a != "--redis" &&
                                  a != "--peer-header" && a != "--allow-origin" && !number)) {
            error = "unknown or incomplete argument: " + a;
            return std::nullopt;
        }
        // Steps past the value, so the loop's own increment lands on the next flag.
        const std::string& v = args[++i];
        if (number) {
            if (!toInt(v, number->lo, number->hi, o.*(number->field))) {
                error = std::string(number->flag) + " wants " + std::to_string(number->lo) + ".." +
                        std::to_string(number->hi);
                return std::nullopt;
            }
        } else if (a == "--db") {
            o.db = v;
        } else if (a == "--redis") {
            o.redis = v;
        } else if (a == "--peer-header") {
            o.peerHeader = v;
        } else if (a == "--allow-origin") {
            std::string origin;
            if (!toOrigin(v, origin)) {
                error = "--allow-origin wants a web page's origin, http://HOST[:PORT] or https://HOST[:PORT] "
                        "(one for each; never *)";
                return std::nullopt;
            }
            // Repeats add up here; for the other flags the last one wins.
            o.allowedOrigins.push_back(origin);
        } else if (a == "--geoip") {
            o.geoipDir = v == "none" ? std::string() : v;
        } else {
            // HOST:PORT, with [v6] for IPv6 hosts.
            const auto colon = v.rfind(':');
            std::string host = colon == std::string::npos ? std::string() : v.substr(0, colon);
            if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            // Without a colon the host is empty, which refuses the value before the port is looked
            // at.
            if (host.empty() || !toInt(v.substr(colon + 1), 0, 65535, o.port)) {
                error = "--listen wants HOST:PORT";
                return std::nullopt;
            }
            o.host = host;
            haveListen = true;
        }
    }
    // Checked after the loop, so flags may come in any order; an empty --db value counts as
    // missing.
    if (o.db.empty() || !haveListen) {
        error = "--db and --listen are required";
        return std::nullopt;
    }
    return o;
}

} // namespace velnor::server
