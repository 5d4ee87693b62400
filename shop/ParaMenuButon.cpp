#include "shop/ParaMenuButon.h"

#include <array>

#include "engine/tween/Tween.h"
#include "fx/Ses.h"

namespace velnor {

namespace {
using eng::tween::Ease;

// One step of the animation: a slide cue at `perde` (0: none), then the power-up `islem`
// (0-3; -1: none) scaled to `olcek` or the bar moved to `cubukX` (when `cubuk`) over `sure`
// seconds, then a wait of `bekle` seconds (measured from the step's start).
struct Adim {
  float perde;
  int islem;
  float olcek;
  bool cubuk;
  float cubukX;
  Ease ease;
  float sure;
  float bekle;
};

constexpr float kBar = ParaMenuButon::kCubukAcik, kKapali = ParaMenuButon::kCubukKapali;
// The panel is made active before the opening's first step and inactive after the
// closing's last; the opening's step 2 plays no cue.
constexpr std::array<Adim, 6> kAcilis{{
    {1.5f, -1, 0.0f, true, kBar, Ease::OutQuad, 0.3f, 0.3f},
    {0.0f, 0, 1.0f, false, 0.0f, Ease::OutQuad, 0.1f, 0.1f},
    {2.0f, 1, 1.0f, false, 0.0f, Ease::OutQuad, 0.2f, 0.1f},
    {2.1f, 2, 1.0f, false, 0.0f, Ease::OutQuad, 0.3f, 0.1f},
    {2.2f, 3, 1.0f, false, 0.0f, Ease::OutQuad, 0.4f, 0.1f},
    {2.3f, -1, 0.0f, false, 0.0f, Ease::OutQuad, 0.0f, 0.0f},
}};
constexpr std::array<Adim, 5> kKapanis{{
    {2.3f, 0, 0.0f, false, 0.0f, Ease::OutQuad, 0.1f, 0.1f},
    {2.2f, 1, 0.0f, false, 0.0f, Ease::OutQuad, 0.2f, 0.1f},
    {2.21f, 2, 0.0f, false, 0.0f, Ease::OutQuad, 0.3f, 0.1f},
    {2.0f, 3, 0.0f, false, 0.0f, Ease::OutQuad, 0.4f, 0.3f},
    {1.3f, -1, 0.0f, true, kKapali, Ease::Linear, 0.3f, 0.3f},
}};
}  // namespace

void ParaMenuButon::start() {
  button = gameObject().getComponent<eng::Button>();
  eng::Ref<ParaMenuButon> self(this);
  if (eng::Button* b = button.get())
    b->addListener([self] {
      if (ParaMenuButon* p = self.get()) p->startRoutine(p->showHideMenu());
    });
  if (eng::GameObject* c = Cubuk.get()) eng::tween::setLocalX(*c, kCubukKapali);
  for (auto* islem : {&Islem1, &Islem2, &Islem3, &Islem4})
    if (eng::GameObject* g = islem->get()) g->transform().setLocalScale(glm::vec3(0.0f));
  if (eng::GameObject* m = ParaMenu.get()) m->setActive(false);
}

eng::Routine ParaMenuButon::showHideMenu() {
  // The routine may run on another component (a power-up closes the panel from its own):
  // it keeps handles, not this component.
  const eng::Ref<eng::GameObject> menu = ParaMenu, cubuk = Cubuk;
  const std::array<eng::Ref<eng::GameObject>, 4> islem{Islem1, Islem2, Islem3, Islem4};
  eng::GameObject* m = menu.get();
  if (!m) co_return;
  const bool acilis = !m->activeSelf();
  if (acilis) m->setActive(true);
  const Adim* adimlar = acilis ? kAcilis.data() : kKapanis.data();
  const size_t n = acilis ? kAcilis.size() : kKapanis.size();
  for (size_t i = 0; i < n; ++i) {
    const Adim& a = adimlar[i];
    if (a.perde > 0.0f) Ses::Kaydir(a.perde);
    if (a.islem >= 0)
      if (eng::GameObject* o = islem[static_cast<size_t>(a.islem)].get())
        eng::tween::scale(*o, glm::vec3(a.olcek), a.sure, a.ease);
    if (a.cubuk)
      if (eng::GameObject* c = cubuk.get()) eng::tween::moveLocalX(*c, a.cubukX, a.sure, a.ease);
    if (a.bekle > 0.0f) co_await eng::waitSeconds(a.bekle);
  }
  if (!acilis)
    if (eng::GameObject* g = menu.get()) g->setActive(false);
}

}  // namespace velnor
