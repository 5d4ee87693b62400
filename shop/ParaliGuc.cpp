#include "shop/ParaliGuc.h"

#include "ads/AdManager.h"
#include "engine/ui/Button.h"
#include "play/NesneTaban.h"
#include "play/Oyun.h"
#include "prefs/Tercihler.h"
#include "shop/ParaMenuButon.h"

namespace velnor {

namespace {
// A purchase that raised the hold and goes with its scene before its effect lowers it
// again must not leave the next game held.
struct BeklemeTutucu {
  bool tutuyor;
  ~BeklemeTutucu() {
    if (tutuyor) Oyun::oyunDuraklat = false;
  }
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
  BeklemeTutucu tutucu{Odendi()};
  if (velnor::ParaMenuButon* menu = ParaMenuButon.get()) startRoutine(menu->showHideMenu());
  co_await eng::waitSeconds(kEtkiGecikmesi);
  // Paid is paid: the effect runs whatever happened meanwhile, unless the scene is gone.
  tutucu.tutuyor = false;
  if (ParaliGuc* g = self.get()) g->Etki();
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
