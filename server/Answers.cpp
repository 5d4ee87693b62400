#include "Answers.h"

#include <nlohmann/json.hpp>

namespace velnor::server {

namespace {

using Json = nlohmann::ordered_json;

Json rowsToJson(const std::vector<Skor>& rows)
{
    Json list = Json::array();
    for (const Skor& s : rows) {
        Json row{{"sira", s.sira}, {"puan", s.puan}, {"isim", s.isim}, {"ulke", s.ulke}};
        if (s.sen)
            row["sen"] = true;
        list.push_back(std::move(row));
    }
    return list;
}

std::string dump(const Json& j)
{
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::string toJson(const std::vector<Skor>& rows)
{
    return dump(rowsToJson(rows));
}

std::string toJson(const GirisCevap& answer)
{
    return dump(Json{{"isim", answer.isim}, {"enIyiler", rowsToJson(answer.enIyiler)}});
}

} // namespace velnor::server
