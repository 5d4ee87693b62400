#include "shop/ParaMenuButon.h"

#include <array>

#include "engine/tween/Tween.h"
#include "fx/Ses.h"

namespace velnor {

namespace {
using eng::tween::Ease;

void olcekle(const eng::Ref<eng::GameObject>& g, float s, float sure) {
  if (eng::GameObject* o = g.get()) eng::tween::scale(*o, glm::vec3(s), sure, Ease::OutQuad);
}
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

  if (!m->activeSelf()) {
    m->setActive(true);
    Ses::Kaydir(1.5f);
    if (eng::GameObject* c = cubuk.get()) eng::tween::moveLocalX(*c, kCubukAcik, 0.3f, Ease::OutQuad);
    co_await eng::waitSeconds(0.3);
    olcekle(islem[0], 1.0f, 0.1f);
    co_await eng::waitSeconds(0.1);
    Ses::Kaydir(2.0f);
    olcekle(islem[1], 1.0f, 0.2f);
    co_await eng::waitSeconds(0.1);
    Ses::Kaydir(2.1f);
    olcekle(islem[2], 1.0f, 0.3f);
    co_await eng::waitSeconds(0.1);
    Ses::Kaydir(2.2f);
    olcekle(islem[3], 1.0f, 0.4f);
    co_await eng::waitSeconds(0.1);
    Ses::Kaydir(2.3f);
    co_return;
  }

  Ses::Kaydir(2.3f);
  olcekle(islem[0], 0.0f, 0.1f);
  co_await eng::waitSeconds(0.1);
  Ses::Kaydir(2.2f);
  olcekle(islem[1], 0.0f, 0.2f);
  co_await eng::waitSeconds(0.1);
  Ses::Kaydir(2.21f);
  olcekle(islem[2], 0.0f, 0.3f);
  co_await eng::waitSeconds(0.1);
  Ses::Kaydir(2.0f);
  olcekle(islem[3], 0.0f, 0.4f);
  co_await eng::waitSeconds(0.3);
  Ses::Kaydir(1.3f);
  if (eng::GameObject* c = cubuk.get()) eng::tween::moveLocalX(*c, kCubukKapali, 0.3f, Ease::Linear);
  co_await eng::waitSeconds(0.3);
  if (eng::GameObject* g = menu.get()) g->setActive(false);
}

}  // namespace velnor
