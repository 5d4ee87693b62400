#include "GeoIpCountryLookup.h"

#include <GeoIP.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace velnor::server {

namespace {

GeoIP* openCountryFile(const std::string& file, unsigned char edition)
{
    // GeoIP_open complains on stderr about a missing file even when silenced.
    if (access(file.c_str(), R_OK) != 0)
        return nullptr;
    GeoIP* gi = GeoIP_open(file.c_str(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE);
    if (gi && GeoIP_database_edition(gi) != edition) {
        GeoIP_delete(gi);
        return nullptr;
    }
    return gi;
}

// The database also knows regions and proxies ("EU", "AP", "A1", "A2", "O1"),
// which are no country and have no flag. The game's flag table says UK where
// ISO 3166 says GB.
std::string countryCode(const char* code)
{
    if (!code)
        return {};
    const std::string_view c(code);
    if (c.size() != 2 || c == "EU" || c == "AP" || c == "A1" || c == "A2" || c == "O1" || c == "--")
        return {};
    if (c == "GB")
        return "UK";
    return std::string(c);
}

} // namespace

struct GeoIpCountryLookup::Databases {
    GeoIP* v4 = nullptr;
    GeoIP* v6 = nullptr;
    ~Databases()
    {
        if (v4)
            GeoIP_delete(v4);
        if (v6)
            GeoIP_delete(v6);
    }
};

GeoIpCountryLookup::GeoIpCountryLookup(const std::string& dir) : db_(std::make_unique<Databases>())
{
    db_->v4 = openCountryFile(dir + "/GeoIP.dat", GEOIP_COUNTRY_EDITION);
    db_->v6 = openCountryFile(dir + "/GeoIPv6.dat", GEOIP_COUNTRY_EDITION_V6);
}

GeoIpCountryLookup::~GeoIpCountryLookup() = default;

bool GeoIpCountryLookup::hasData() const
{
    return db_->v4 || db_->v6;
}

std::string GeoIpCountryLookup::countryOf(const std::string& address) const
{
    // The _gl lookups keep their scratch state on the caller's stack and only
    // read the in-memory tables, so request threads may share the databases.
    GeoIPLookup gl{};
    in_addr a4{};
    if (inet_pton(AF_INET, address.c_str(), &a4) == 1)
        return db_->v4 ? countryCode(GeoIP_country_code_by_ipnum_gl(db_->v4, ntohl(a4.s_addr), &gl)) : std::string();
    in6_addr a6{};
    if (inet_pton(AF_INET6, address.c_str(), &a6) != 1)
        return {};
    if (IN6_IS_ADDR_V4MAPPED(&a6)) {
        // A dual-stack listener sees IPv4 peers as ::ffff:a.b.c.d.
        std::uint32_t v4 = 0;
        std::memcpy(&v4, a6.s6_addr + 12, 4);
        return db_->v4 ? countryCode(GeoIP_country_code_by_ipnum_gl(db_->v4, ntohl(v4), &gl)) : std::string();
    }
    return db_->v6 ? countryCode(GeoIP_country_code_by_ipnum_v6_gl(db_->v6, a6, &gl)) : std::string();
}

} // namespace velnor::server
