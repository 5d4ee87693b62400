/*
 * Turns the pointer's press, movement and release into calls on the active Map and Nesne. Each
 * frame update stores the press position or the latest one and, unless the press began on a
 * button, lets HareketEttir choose by the distance between the two.
 */
#include "controls/FareKaydirma.h"

#include <cmath>

#include "common/ParmakKaydirmaYonu.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Button.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Tercihler.h"

namespace velnor {

void FareKaydirma::update() {
  if (Tercihler::Kontrol() != Kontroller::Dokunmatik) return;
  auto& in = eng::input();
  const glm::vec2 p = in.pointerPosition();
  if (in.pointerDown()) {
    ilkTikKonum = glm::vec3(p, 0.0f);
    butondaBasladi = ButonAltinda(p);
  }
  const bool birakildi = in.pointerUp();
  if (!birakildi && !in.pointerHeld()) return;
  // The flag lasts until the release, so dragging off the button starts no gesture.
  if (butondaBasladi) {
    if (birakildi) butondaBasladi = false;
    return;
  }
  sonTikKonum = glm::vec3(p, 0.0f);
  HareketEttir(birakildi);
}

bool FareKaydirma::ButonAltinda(glm::vec2 p) {
  // The nearest Button up the parents decides, so a hit on its caption counts too.
  for (eng::GameObject* g = eng::pointerHitTest(p); g; g = g->parent())
    if (auto* b = g->getComponent<eng::Button>()) return b->interactable;
  return false;
}

void FareKaydirma::HareketEttir(bool ParmakCekme) {
  if (Oyun* oyun = Oyun::AktifOyun.get())
    if (oyun->Duraklat()) return;
  const float dx = sonTikKonum.x - ilkTikKonum.x;
  const float dy = sonTikKonum.y - ilkTikKonum.y;
  Nesne* nesne = Nesne::AktifNesne.get();
  // Equal distances count as vertical: dx 40 with dy -40 drops on release.
  if (std::fabs(dx) > std::fabs(dy)) {
    if (std::fabs(dx) >= kEsik) {
      if (Map* m = Map::AktifMap.get()) m->Kaydir(dx < 0.0f ? ParmakKaydirmaYonu::Sol : ParmakKaydirmaYonu::Sag);
    } else if (ParmakCekme && nesne) {
      nesne->Degis();
    }
    return;
  }
  if (!ParmakCekme || !nesne) return;
  if (std::fabs(dy) >= kEsik && dy < 0.0f)
    nesne->Indir();
  else
    nesne->Degis();
}

}  // namespace velnor
