#pragma once

#include <string>

namespace velnor::server {

// Where a request comes from, as the two-letter country code the game's flag
// table uses; "" when it cannot be known (loopback, private ranges, no data).
class CountryLookup {
public:
    virtual ~CountryLookup() = default;
    // address: the peer's numeric IPv4 or IPv6 address. Called from many
    // request threads at once.
    virtual std::string countryOf(const std::string& address) const = 0;
};

} // namespace velnor::server
