/*
 * Drives two separate clocks from update: one steps the cell pattern, the other fades the
 * interface group. Degistir stores the target and starts a fade-out, whose end schedules the Yukle
 * message that loads the scene. A fade-in ends with the same message, which does nothing while no
 * target is stored.
 */
#include "screens/EkranDegistir.h"

#include <algorithm>

#include "common/Mesaj.h"
#include "common/Sifirlama.h"
#include "engine/core/Engine.h"

namespace velnor {

eng::Ref<EkranDegistir> EkranDegistir::aktifEkran;

const std::array<std::string, 3> EkranDegistir::GecisDesenler{
    " * | * |   | * | * |  *|** |   |   |   |  *| * |*  |   |   |   |   |   |   |** | * |* *|",
    "***| **|***|** | * |***| * |***| * |  *|   |   |   |*  |   |   |   |  *| * | **|** | * |",
    "   | * | * | * | **|   | * |*  |   |   |   |   |   |   |*  | * |  *|   |   |   |*  |* *|",
};

// The value is unused; initialising it registers the callback that clears the static reference.
const bool EkranDegistir::sifirlamaKayitli_ = sifirlamaKaydet([] { aktifEkran.reset(); });

void EkranDegistir::awake() {
  aktifEkran = this;
  // Only a group on an active object: an inactive interface has nothing to fade.
  canvasGrup = eng::findFirst<eng::CanvasGroup>();
}

void EkranDegistir::Degistir(const std::string& Ekran) {
  // Stored first, because Yukle takes its target from this field.
  YuklenecekEkran = Ekran;
  if (!canvasGrup)
    Yukle();
  else
    Gizle();
}

void EkranDegistir::Gizle() {
  gecenZaman = 0.0f;
  if (auto* g = canvasGrup.get()) g->alpha = 1.0f;
  efekt = EkranEfekti::Gizle;
}

void EkranDegistir::Goster() {
  // At 4 per second, climbing from -1 to 0 holds the interface invisible for 0.25 s before the
  // 0.25 s fade.
  gecenZaman = -1.0f;
  if (auto* g = canvasGrup.get()) g->alpha = 0.0f;
  efekt = EkranEfekti::Goster;
}

void EkranDegistir::Yukle() {
  if (YuklenecekEkran.empty()) return;
  // A copy: outside a frame the load runs at once and unloads this component with its field.
  const std::string ad = YuklenecekEkran;
  eng::loadScene(ad);
}

void EkranDegistir::DeseniUygula() {
  const int kareSayisi = static_cast<int>(GecisDesenler[0].size() / 4);
  // Advances before drawing: from index 0 the first frame shown is 1, and frame 0 follows the
  // wrap.
  desenIndex = (desenIndex + 1) % kareSayisi;
  eng::GameObject& go = gameObject();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int i = 3 * r + c;
      if (i >= go.childCount()) return;
      eng::GameObject& hucre = go.child(i);
      if (hucre.destroyed()) continue;
      const size_t k = static_cast<size_t>(4 * desenIndex + c);
      // The length check hides a cell if its row string is shorter than the first, which sets the
      // frame count.
      hucre.setActive(k < GecisDesenler[r].size() && GecisDesenler[r][k] == '*');
    }
}

void EkranDegistir::update() {
  const float dt = eng::deltaTime();
  gecenZaman2 += dt;
  if (gecenZaman2 > kAdimSuresi) {
    gecenZaman2 = 0.0f;  // reset, not reduced: a step comes on the first frame after the pause
    DeseniUygula();
  }

  if (efekt == EkranEfekti::Yok) return;
  gecenZaman = std::min(gecenZaman + kSolmaHizi * dt, 1.0f);
  if (gecenZaman < 0.0f) return;
  if (auto* g = canvasGrup.get()) g->alpha = efekt == EkranEfekti::Gizle ? 1.0f - gecenZaman : gecenZaman;
  if (gecenZaman >= 1.0f) {
    // Cleared so that the message is scheduled once per fade. A fade-out therefore loads about
    // 0.25 + 0.5 = 0.75 s after it began.
    efekt = EkranEfekti::Yok;
    invoke("Yukle", kYuklemeGecikmesi);
  }
}

bool EkranDegistir::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"Yukle", &EkranDegistir::Yukle}});
}

}  // namespace velnor
