// The score list's additions to the headless scenario language and to the state dump.
//
//   game-result PUAN SEVIYE SURE   opens the score list as if a game had just ended
//
// The dump lists the rows shown, with their flags and which one is marked as the player's
// own ("sen"), and whether the star is up.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/ScenarioHooks.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "online/GUI_SkorListesi.h"
#include "scenes/Builders.h"

namespace velnor {

namespace {

template <class T>
T* cocukBileseni(eng::GameObject& satir, int cocuk) {
  return cocuk < satir.childCount() ? satir.child(cocuk).getComponent<T>() : nullptr;
}

bool sayiOku(const std::string& metin, int32_t& deger) {
  const char* son = metin.data() + metin.size();
  const auto [p, ec] = std::from_chars(metin.data(), son, deger);
  return !metin.empty() && ec == std::errc() && p == son;
}

nlohmann::json satirlariYaz() {
  nlohmann::json satirlar = nlohmann::json::array();
  GUI_SkorListesi* ekran = eng::findFirst<GUI_SkorListesi>();
  if (!ekran) return satirlar;
  for (const auto& ref : ekran->paneller) {
    eng::GameObject* p = ref.get();
    if (!p || !p->activeInHierarchy()) continue;
    nlohmann::json satir;
    const char* alanlar[] = {"sira", "isim", "puan"};
    for (int c = 0; c < 3; ++c) {
      auto* t = cocukBileseni<eng::Text>(*p, c);
      satir[alanlar[c]] = t ? t->text : std::string();
    }
    auto* resim = cocukBileseni<eng::Image>(*p, 3);
    satir["bayrak"] = resim && resim->sprite ? nlohmann::json(resim->sprite->name()) : nlohmann::json();
    satir["sen"] = p->childCount() > 4 && p->child(4).activeSelf();
    satirlar.push_back(std::move(satir));
  }
  return satirlar;
}

}  // namespace

void registerScoreListScenario() {
  static bool registered = false;
  if (registered) return;
  registered = true;

  eng::registerScenarioDirective(
      "game-result",
      {eng::ScenarioDirective::When::BeforeStart,
       [](const std::vector<std::string>& a) -> std::string {
         int32_t v = 0;
         if (a.size() != 3 || !sayiOku(a[0], v) || !sayiOku(a[1], v) || !sayiOku(a[2], v))
           return "game-result needs score, level and time (32-bit integers)";
         return "";
       },
       [](const std::vector<std::string>& a) {
         GUI_SkorListesi::OyunSonucu = true;
         sayiOku(a[0], GUI_SkorListesi::Puan);
         sayiOku(a[1], GUI_SkorListesi::Seviye);
         sayiOku(a[2], GUI_SkorListesi::Sure);
       }});
  eng::registerStateWriter([](nlohmann::json& st) {
    GUI_SkorListesi* ekran = eng::findFirst<GUI_SkorListesi>();
    if (!ekran) return;
    eng::GameObject* yildiz = ekran->Yildiz.get();
    st["skorListesi"] = {{"satirlar", satirlariYaz()},
                         {"yildiz", yildiz != nullptr && yildiz->activeInHierarchy()}};
  });
}

}  // namespace velnor
