#include "online/Bayrak.h"

#include "engine/backend/headless/HeadlessRunner.h"

namespace velnor {

// The flag pictures are drawn from the tool's code table; when the build hands us that table
// (target velnor_generated) we compile it in, otherwise the same table written out here.
const std::array<std::string, Bayrak::KodSayisi> Bayrak::UlkeKodlari{
#if __has_include("bayrak_kodlari.inc")
#include "bayrak_kodlari.inc"
#else
    "",  // 0: no country known
    "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR",  // 1-10
    "AS", "AT", "AU", "AW", "AX", "AZ", "BA", "BB", "BD", "BE",  // 11-20
    "BF", "BG", "BJ", "BL", "BM", "BN", "BO", "BR", "BS", "BT",  // 21-30
    "BV", "BW", "BX", "BY", "BZ", "BI", "CA", "CC", "CD", "CF",  // 31-40
    "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "CR", "CU",  // 41-50
    "CV", "CW", "CX", "CY", "CZ", "DE", "DJ", "DK", "DM", "DO",  // 51-60
    "DZ", "EC", "EE", "EG", "EH", "ER", "ES", "ET", "EU", "FI",  // 61-70
    "FJ", "FK", "FM", "FO", "FR", "GA", "GD", "GE", "GF", "GG",  // 71-80
    "GH", "GI", "GL", "GM", "GN", "GQ", "GR", "GS", "GT", "GU",  // 81-90
    "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE",  // 91-100
    "IL", "IM", "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM",  // 101-110
    "JO", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR",  // 111-120
    "KW", "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR", "LS",  // 121-130
    "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG",  // 131-140
    "MH", "MK", "ML", "MM", "MN", "MO", "MP", "MR", "MS", "MT",  // 141-150
    "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE", "NF",  // 151-160
    "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA",  // 161-170
    "PE", "PF", "PG", "PH", "PK", "PL", "PM", "PN", "PR", "PS",  // 171-180
    "PT", "PW", "PY", "QA", "RO", "RS", "RU", "RW", "SA", "SB",  // 181-190
    "SC", "SD", "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM",  // 191-200
    "SN", "SO", "SR", "SS", "ST", "SU", "SV", "SX", "SY", "SZ",  // 201-210
    "TC", "TD", "TF", "TG", "TH", "TJ", "TK", "TL", "TM", "TN",  // 211-220
    "TO", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UK", "US",  // 221-230
    "UY", "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF",  // 231-240
    "WS", "YE", "YT", "ZA", "ZM", "ZV",  // 241-246
#endif
};

std::vector<eng::SpritePtr> Bayrak::sprites;

namespace {

bool yuklendi = false;

const bool kSifirlamaKayitli = [] {
  eng::registerProcessResetHook([] {
    Bayrak::sprites.clear();
    yuklendi = false;
  });
  return true;
}();

}  // namespace

int Bayrak::KodSirasi(const std::string& UlkeKodu) {
  for (std::size_t i = 0; i < UlkeKodlari.size(); ++i)
    if (UlkeKodlari[i] == UlkeKodu) return static_cast<int>(i);
  return -1;
}

eng::SpritePtr Bayrak::getBayrak(const std::optional<std::string>& UlkeKodu) {
  // Loaded once, on the first lookup: the menu and the score list share the pictures.
  if (!yuklendi) {
    sprites = eng::loadSpriteFolder("zBayraklar");
    yuklendi = true;
  }
  if (!UlkeKodu) return nullptr;
  const int i = KodSirasi(*UlkeKodu);
  // A folder with fewer pictures than codes gives no picture rather than a bad index.
  if (i < 0 || static_cast<std::size_t>(i) >= sprites.size()) return nullptr;
  return sprites[static_cast<std::size_t>(i)];
}

}  // namespace velnor
