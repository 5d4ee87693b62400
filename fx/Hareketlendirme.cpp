#include "fx/Hareketlendirme.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

namespace velnor {

namespace {

using GoRef = eng::Ref<eng::GameObject>;

// Pause between the last value of a move or turn and its end notice.
constexpr double kBitisBekleme = 0.075;
constexpr float kIkiPi = 6.2831855f;

// A routine's target is gone once deleted or marked for destruction.
eng::GameObject* hedef(const GoRef& g) {
  eng::GameObject* go = g.get();
  return (go && !go->destroyed()) ? go : nullptr;
}

enum class Dogrusal { Konum, Aci, Boyut };

// Linear routines: `i` advances by dt / zaman from the first step, the value stops exactly
// at the end, then the end phase of each kind follows.
eng::Routine dogrusal(GoRef g, Dogrusal tur, glm::vec3 baslangic, glm::vec3 bitis, float zaman, bool hareketBildir,
                      bool hareketBittiBildir) {
  float i = 0.0f;
  const float rate = 1.0f / zaman;
  for (;;) {
    eng::GameObject* go = hedef(g);
    if (!go) co_return;
    if (i >= 1.0f) break;
    i += eng::deltaTime() * rate;
    const float t = std::clamp(i, 0.0f, 1.0f);
    const glm::vec3 deger = baslangic + (bitis - baslangic) * t;
    switch (tur) {
      case Dogrusal::Konum: go->transform().setPosition(deger); break;
      case Dogrusal::Aci: go->transform().setEulerAngles(deger); break;  // plain numbers, no wrapping
      case Dogrusal::Boyut: go->transform().setLocalScale(deger); break;
    }
    if (hareketBildir) go->sendMessage("Hareket");
    co_await eng::nextFrame();
  }
  if (tur == Dogrusal::Boyut) {
    if (eng::GameObject* go = hedef(g)) go->sendMessage("HareketBitti");
    co_return;
  }
  co_await eng::waitSeconds(kBitisBekleme);
  eng::GameObject* go = hedef(g);
  if (go && hareketBittiBildir) go->sendMessage("HareketBitti");
}

// A sine of period 0.3 * zaman whose amplitude halves every tenth of the duration.
float salinim(float gecenZaman, float zaman) {
  const float t = gecenZaman / zaman;
  return std::pow(2.0f, -10.0f * t) * std::sin(kIkiPi * zaman * t / (0.3f * zaman));
}

eng::Routine oynak(GoRef g, bool boyut, glm::vec3 konum, float zaman, glm::vec3 oran) {
  float gecenZaman = 0.0f;
  for (;;) {
    eng::GameObject* go = hedef(g);
    if (!go) co_return;
    if (gecenZaman > zaman) co_return;  // no final placement: it stays within 2^-10 of rest
    gecenZaman += eng::deltaTime();
    const float w = salinim(gecenZaman, zaman);
    if (boyut)
      go->transform().setLocalScale(glm::vec3(1.0f) + w * oran);
    else
      go->transform().setLocalPosition(konum + w * oran);
    co_await eng::nextFrame();
  }
}

float saydamlik(float baslangic, float bitis, float gecenZaman, float zaman) {
  return baslangic + (bitis - baslangic) * gecenZaman / zaman;  // unclamped on purpose
}

// Fades the alpha of a colour, keeping its first RGB. `renk()` finds the colour each step
// (null once the target is gone: the fade ends quietly); `bitti()` runs once it is over.
template <class RenkBul, class Bitti>
eng::Routine solan(RenkBul renk, Bitti bitti, float baslangic, float bitis, float zaman) {
  glm::vec4* c = renk();
  if (!c) co_return;
  const glm::vec4 ilkRenk = *c;
  float gecenZaman = 0.0f;
  for (;;) {
    c = renk();
    if (!c) co_return;
    if (!(gecenZaman < zaman)) break;
    gecenZaman += eng::deltaTime();
    *c = glm::vec4(glm::vec3(ilkRenk), saydamlik(baslangic, bitis, gecenZaman, zaman));
    co_await eng::nextFrame();
  }
  bitti();
}

}  // namespace

eng::Routine Hareketlendirme::Hareket(eng::GameObject& g, glm::vec3 bitis, float zaman) {
  return dogrusal(GoRef(&g), Dogrusal::Konum, g.transform().position(), bitis, zaman, false, true);
}

eng::Routine Hareketlendirme::Hareket(eng::GameObject& g, glm::vec3 baslangic, glm::vec3 bitis, float zaman) {
  return dogrusal(GoRef(&g), Dogrusal::Konum, baslangic, bitis, zaman, false, true);
}

eng::Routine Hareketlendirme::Hareket(eng::GameObject& g, glm::vec3 baslangic, glm::vec3 bitis, float zaman,
                                      bool hareketBildir, bool hareketBittiBildir) {
  return dogrusal(GoRef(&g), Dogrusal::Konum, baslangic, bitis, zaman, hareketBildir, hareketBittiBildir);
}

eng::Routine Hareketlendirme::AciDegistir(eng::GameObject& g, glm::vec3 ilkAci, glm::vec3 sonAci, float zaman) {
  return dogrusal(GoRef(&g), Dogrusal::Aci, ilkAci, sonAci, zaman, false, true);
}

eng::Routine Hareketlendirme::BoyutDegistir(eng::GameObject& g, glm::vec3 baslangic, glm::vec3 bitis, float zaman) {
  return dogrusal(GoRef(&g), Dogrusal::Boyut, baslangic, bitis, zaman, false, true);
}

eng::Routine Hareketlendirme::OynakHareket(eng::GameObject& g, glm::vec3 konum, float zaman, float Xoran, float Yoran,
                                           float Zoran) {
  return oynak(GoRef(&g), false, konum, zaman, glm::vec3(Xoran, Yoran, Zoran));
}

eng::Routine Hareketlendirme::OynakHareketScale(eng::GameObject& g, float zaman, float Xoran, float Yoran, float Zoran) {
  return oynak(GoRef(&g), true, glm::vec3(0.0f), zaman, glm::vec3(Xoran, Yoran, Zoran));
}

eng::Routine Hareketlendirme::SaydamlikDegistir(eng::GameObject& g, float baslangic, float bitis, float zaman) {
  auto renk = [ref = GoRef(&g)]() -> glm::vec4* {
    eng::GameObject* go = hedef(ref);
    auto* r = go ? go->getComponent<eng::MeshRenderer>() : nullptr;
    return r ? &r->material.color : nullptr;
  };
  auto bitti = [ref = GoRef(&g)] {
    if (eng::GameObject* go = hedef(ref)) go->sendMessage("HareketBitti");
  };
  return solan(renk, bitti, baslangic, bitis, zaman);
}

eng::Routine Hareketlendirme::SaydamlikDegistir(eng::Image& g, float baslangic, float bitis, float zaman) {
  auto renk = [ref = eng::Ref<eng::Image>(&g)]() -> glm::vec4* {
    eng::Image* i = ref.get();
    return (i && !i->gameObject().destroyed()) ? &i->color : nullptr;
  };
  return solan(renk, [] {}, baslangic, bitis, zaman);
}

}  // namespace velnor
