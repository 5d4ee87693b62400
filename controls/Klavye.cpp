/*
 * Polls the keys once per update and passes them to the active Nesne and Map, skipping a reference
 * that is empty. The pause check comes first, so while it holds Escape does not click the button
 * either.
 */
#include "controls/Klavye.h"

#include "common/ParmakKaydirmaYonu.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"

namespace velnor {

void Klavye::update() {
  if (Oyun* oyun = Oyun::AktifOyun.get())
    if (oyun->Duraklat()) return;
  auto& in = eng::input();
  auto degis = [] {
    if (Nesne* n = Nesne::AktifNesne.get()) n->Degis();
  };
  auto kaydir = [](ParmakKaydirmaYonu yon) {
    if (Map* m = Map::AktifMap.get()) m->Kaydir(yon);
  };
  if (in.keyDown(eng::Key::Up)) degis();
  if (in.keyDown(eng::Key::Down))
    if (Nesne* n = Nesne::AktifNesne.get()) n->Indir();
  // The arrows send the opposite direction, as the slide buttons do: Right asks for Sol.
  if (in.key(eng::Key::Right)) kaydir(ParmakKaydirmaYonu::Sol);
  if (in.key(eng::Key::Left)) kaydir(ParmakKaydirmaYonu::Sag);
  if (in.keyDown(eng::Key::Space)) degis();
  // As if the pause button had been pressed.
  if (in.keyDown(eng::Key::Escape))
    if (eng::GameObject* g = eng::find("ButonMenu"))
      if (auto* b = g->getComponent<eng::Button>()) b->click();
}

}  // namespace velnor
