#pragma once

#include "CountryLookup.h"

#include <memory>
#include <string>

namespace velnor::server {

// Country of an address from the GeoIP country databases (Debian's
// geoip-database: GeoIP.dat for IPv4, GeoIPv6.dat for IPv6), held in memory.
// Only numeric addresses are looked up; nothing here ever resolves a name.
class GeoIpCountryLookup : public CountryLookup {
public:
    // Opens whichever of dir/GeoIP.dat and dir/GeoIPv6.dat exist; with neither,
    // every lookup finds nothing.
    explicit GeoIpCountryLookup(const std::string& dir);
    ~GeoIpCountryLookup() override;

    bool hasData() const;
    std::string countryOf(const std::string& address) const override;

    // Where Debian's geoip-database installs them.
    static constexpr const char* kDebianDir = "/usr/share/GeoIP";

private:
    struct Databases;
    std::unique_ptr<Databases> db_;
};

} // namespace velnor::server
