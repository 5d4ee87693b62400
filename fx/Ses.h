#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace velnor {

// The scene's sound player and the game's sound cues. Its audio sources sit on the same
// object; a cue plays the first source whose clip name contains the cue's name.
class Ses : public eng::ComponentOf<Ses> {
 public:
  static eng::Ref<Ses> AktifSes;
  eng::Ref<eng::AudioSource> ArkaPlanMuzik1;  // the music source, set by the scene builder

  static void Olmadi();
  static void Kaydir(float sesTonu);
  static void Donder();
  static void Hizli();
  static void Indir();
  static void YokEt(float sesTonu);
  static void Seviye();
  static void Menu();
  static void MenuKapat();
  static void ButonTik();
  static void Can();
  static void Temizle();
  static void OyunBitti();
  static void ArkalanSesAc();
  static void ArkalanSesKapat();

  void SesCal(const std::string& sesDosyasi, float sesTonu);

  void awake() override;
  void update() override;

 private:
  // The first source on this object whose clip name contains `ad`, or null. Cues play many
  // times a game: each one's source is kept, and looked up again once it is gone.
  eng::AudioSource* KaynakBul(std::string_view ad) const;
  mutable std::map<std::string, eng::Ref<eng::AudioSource>, std::less<>> kaynaklar_;
  static const bool sifirlamaKayitli_;
};

}  // namespace velnor
