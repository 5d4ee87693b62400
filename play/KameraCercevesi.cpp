#include "play/KameraCercevesi.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"

namespace velnor {

namespace {

constexpr int kCevre = 32;  // points round each rim
constexpr float kEnAzEgim = 10.0f, kEnCokEgim = 55.0f, kEgimAdimi = 2.5f;
// Where no tilt makes the ring wide enough (a landscape screen), a moderate look down.
constexpr float kYedekEgim = 20.0f;
// The clock's distance in front of the camera: nearer than anything of the board.
constexpr float kSaatUzakligi = 6.0f;

struct Nokta {
  float x, y, z;
  bool halka;  // counts for the width
};

}  // namespace

KameraCercevesi::Cerceve KameraCercevesi::hesapla(float uzaklik, float egimDerece, float aspect, float ustPay,
                                                   float altPay) const {
  std::array<Nokta, 2 * kCevre + 1> noktalar{};
  for (int k = 0; k < kCevre; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / kCevre;
    const float x = HalkaYaricapi * std::sin(a), z = HalkaYaricapi * std::cos(a);
    noktalar[2 * k] = {x, Alt, z, true};
    noktalar[2 * k + 1] = {x, Ust, z, true};
  }
  noktalar.back() = {0.0f, TepeUst, 0.0f, false};

  const float e = egimDerece * 3.14159265f / 180.0f;
  const float se = std::sin(e), ce = std::cos(e);
  // Looking at (0, bakis, 0) from `uzaklik` away, tilted down by e: each point's place on a
  // screen one unit away (before the field of view scales it).
  struct Iz {
    float xMin, xMax, yMin, yMax;
  };
  auto iz = [&](float bakis) {
    const float cy = bakis + uzaklik * se, cz = uzaklik * ce;
    Iz out{1e9f, -1e9f, 1e9f, -1e9f};
    for (const Nokta& p : noktalar) {
      const float dy = p.y - cy, dz = p.z - cz;
      const float derinlik = std::max(-dy * se - dz * ce, 0.01f);
      const float ux = p.x / derinlik, uy = (dy * ce - dz * se) / derinlik;
      out.yMin = std::min(out.yMin, uy);
      out.yMax = std::max(out.yMax, uy);
      if (p.halka) {
        out.xMin = std::min(out.xMin, ux);
        out.xMax = std::max(out.xMax, ux);
      }
    }
    return out;
  };
  // The top of the well at the top band's edge and its bottom at the bottom band's: the
  // height looked at decides how the screen's free height splits, the field of view its scale.
  const float ustKenar = 1.0f - 2.0f * ustPay, altKenar = 1.0f - 2.0f * altPay;  // in NDC, from the top
  auto fark = [&](float bakis) {
    const Iz i = iz(bakis);
    return i.yMax / ustKenar + i.yMin / altKenar;
  };
  float lo = Alt - 30.0f, hi = Ust + 30.0f;
  for (int n = 0; n < 48; ++n) {
    const float orta = 0.5f * (lo + hi);
    (fark(orta) > 0.0f ? lo : hi) = orta;
  }
  Cerceve c;
  c.egim = egimDerece;
  c.uzaklik = uzaklik;
  c.bakis = 0.5f * (lo + hi);
  const Iz i = iz(c.bakis);
  const float t = std::max(i.yMax / ustKenar, 1e-3f);
  c.gorus = 2.0f * std::atan(t) * 180.0f / 3.14159265f;
  c.genislik = (i.xMax - i.xMin) / (2.0f * t * aspect);
  return c;
}

KameraCercevesi::Cerceve KameraCercevesi::Hesapla(int w, int h) const {
  const float fw = static_cast<float>(std::max(w, 1)), fh = static_cast<float>(std::max(h, 1));
  const float s = std::min(fw / eng::UiRect::kReferenceWidth, fh / eng::UiRect::kReferenceHeight);
  const float aspect = fw / fh;
  const float ustPay = UstBant * s / fh, altPay = AltBant * s / fh;
  for (float d : Uzakliklar)
    for (float e = kEnAzEgim; e <= kEnCokEgim + 0.01f; e += kEgimAdimi) {
      const Cerceve c = hesapla(d, e, aspect, ustPay, altPay);
      if (c.genislik >= EnAzGenislik) return c;
    }
  return hesapla(Uzakliklar[0], kYedekEgim, aspect, ustPay, altPay);
}

void KameraCercevesi::start() { Uygula(); }

void KameraCercevesi::update() {
  const auto& e = eng::engine();
  if (e.screenWidth != w_ || e.screenHeight != h_) Uygula();
}

void KameraCercevesi::Uygula() {
  const auto& e = eng::engine();
  w_ = e.screenWidth;
  h_ = e.screenHeight;
  const Cerceve c = Hesapla(w_, h_);
  const float r = c.egim * 3.14159265f / 180.0f;
  auto& ayak = transform();
  glm::vec3 p = ayak.localPosition();
  p.y = c.bakis + c.uzaklik * std::sin(r) - KameraYuksekligi;
  ayak.setLocalPosition(p);
  for (int k = 0; k < ayak.childCount(); ++k) {
    eng::Transform& t = ayak.child(k);
    auto* kamera = t.gameObject().getComponent<eng::Camera>();
    if (!kamera) continue;
    glm::vec3 lp = t.localPosition();  // its height belongs to the board's bump
    lp.x = 0.0f;
    lp.z = c.uzaklik * std::cos(r);
    t.setLocalPosition(lp);
    t.setLocalEulerAngles({-c.egim, 0.0f, 0.0f});
    kamera->fieldOfView = c.gorus;
    if (eng::GameObject* saat = Saat.get()) {
      const float s = eng::UiRect::canvasScale();
      const float fw = static_cast<float>(std::max(w_, 1)), fh = static_cast<float>(std::max(h_, 1));
      const float yariYukseklik = kSaatUzakligi * std::tan(c.gorus * 3.14159265f / 360.0f);
      const float ndcX = 2.0f * SaatEkranX * s / fw - 1.0f, ndcY = 1.0f - 2.0f * SaatEkranY * s / fh;
      // The camera's -x runs to the screen's right.
      saat->transform().setLocalPosition(
          {-ndcX * yariYukseklik * fw / fh, ndcY * yariYukseklik, -kSaatUzakligi});
      const float k = SaatBirimi * s / fh * 2.0f * yariYukseklik;
      saat->transform().setLocalScale({k, k, k});
    }
  }
}

}  // namespace velnor
