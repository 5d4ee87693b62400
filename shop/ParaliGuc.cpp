#include "shop/ParaliGuc.h"

#include "ads/AdManager.h"
#include "engine/ui/Button.h"
#include "play/NesneTaban.h"
#include "play/Oyun.h"
#include "prefs/Istatistikler.h"
#include "prefs/Tercihler.h"
#include "shop/ParaMenuButon.h"

namespace velnor {

namespace {
// A purchase that raised the hold counts as an effect still to come until its effect runs,
// so that nothing else lowers the hold meanwhile (a second earthquake bought while the first
// one's effect runs). One that goes with its scene before its effect must not leave the next
// game held.
struct BeklemeTutucu {
  bool tutuyor;
  explicit BeklemeTutucu(bool t) : tutuyor(t) {
    if (tutuyor) ++Oyun::bekleyenEtkiler;
  }
  void birak() {
    if (!tutuyor) return;
    tutuyor = false;
    if (Oyun::bekleyenEtkiler > 0) --Oyun::bekleyenEtkiler;
  }
  ~BeklemeTutucu() {
    if (!tutuyor) return;
    birak();
    Oyun::BeklemeyiIndir();
  }
  BeklemeTutucu(const BeklemeTutucu&) = delete;
  BeklemeTutucu& operator=(const BeklemeTutucu&) = delete;
};
}  // namespace

void ParaliGuc::start() {
  eng::Ref<ParaliGuc> self(this);
  if (auto* b = gameObject().getComponent<eng::Button>())
    b->addListener([self] {
      ParaliGuc* g = self.get();
      if (!g) return;
      // The purchase outlives the panel it was bought in: it runs on the shop button, which
      // stays up when the panel hides (a second purchase can hide it before the first one's
      // effect is due).
      velnor::ParaMenuButon* sahip = g->ParaMenuButon.get();
      if (sahip)
        sahip->startRoutine(g->Islem());
      else
        g->startRoutine(g->Islem());
    });
}

eng::Routine ParaliGuc::Islem() {
  const eng::Ref<ParaliGuc> self(this);
  if (Tercihler::Para() < Bedel) {
    AdManager::videoIzleParaKazan();
    co_return;
  }
  Tercihler::Para(Tercihler::Para() - Bedel);
  Istatistikler::GucAlindi(gameObject().name, Bedel);
  BeklemeTutucu tutucu{Odendi()};
  if (velnor::ParaMenuButon* menu = ParaMenuButon.get()) startRoutine(menu->showHideMenu());
  co_await eng::waitSeconds(kEtkiGecikmesi);
  // Paid is paid: the effect runs whatever happened meanwhile, unless the scene is gone.
  ParaliGuc* g = self.get();
  if (!g) co_return;
  tutucu.birak();  // the effect lowers the hold itself
  g->Etki();
}

void ParaliGuc::YeniParca(std::shared_ptr<NesneTaban> tur) {
  Oyun* oyun = Oyun::AktifOyun.get();
  if (!oyun) return;
  if (eng::GameObject* eski = oyun->SimdikiNesne.get())
    if (!eski->destroyed()) eng::destroy(*eski);
  oyun->NesneAl(std::move(tur));
  oyun->YeniNesne();
}

}  // namespace velnor
