#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velnor {

// The controls over a replay being watched: hold and go on, 1x, 2x, 4x and leave. They act
// on the player's own input at once, outside the frames (a held replay runs none), and take
// no pointer events from the game: a recorded touch where they stand reaches the game.
// Authored in English; Turkish captions are written over them.
class KayitIzleyici : public eng::ComponentOf<KayitIzleyici> {
 public:
  static eng::Ref<KayitIzleyici> Aktif;

  eng::Ref<eng::GameObject> DuraklatButon, Hiz1Buton, Hiz2Buton, Hiz4Buton, CikButon;
  eng::Ref<eng::Text> DuraklatYazi, DurumYazi, CikYazi, Hiz1Yazi, Hiz2Yazi, Hiz4Yazi;
  // The speed buttons' faces: the chosen one lit, with dark digits.
  glm::vec4 HizRengi{0.16f, 0.22f, 0.38f, 1.0f}, SeciliHizRengi{1.0f, 0.82f, 0.30f, 1.0f};

  void Duraklat_Click();
  void Hiz_Click(int hiz);
  void Cik_Click();
  int Hiz() const { return hiz_; }
  void Tut(bool tut);
  // The app sent away and back: held meanwhile whatever the player does, then on as it was.
  void UygulamaDurdu(bool durdu);
  // A release of the player's pointer, and a click by name (scripts).
  void Dokun(glm::vec2 px);
  void Tikla(eng::GameObject& go);

  void awake() override;
  void start() override;

 private:
  void Yaz();
  void HiziVer();
  bool tutuluyor_ = false, uygulamaDurdu_ = false;
  int hiz_ = 1;
};

}  // namespace velnor
