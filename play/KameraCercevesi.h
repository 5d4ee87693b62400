#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace velnor {

// Frames the ring for the screen it is drawn on. The camera stands under this component's
// object (its stand, turned to face the piece's columns) at the local height the board's bump
// works with; whenever the screen's size changes, the stand's height, the camera's distance
// and downward tilt and its field of view are chosen so that the whole well (and the crown
// over it) lies between the top bar and the control buttons, and the ring, at its widest,
// takes at least `EnAzGenislik` of the screen's width where the screen's shape allows it.
// A tall screen looks at the ring nearly level; a wider one looks down into it, from nearer
// on the widest, which brings the ring's top closer without leaving out the bottom rows.
class KameraCercevesi : public eng::ComponentOf<KameraCercevesi> {
 public:
  // What must stay in view, in the world: a ring round the vertical axis.
  float HalkaYaricapi = 2.85f;
  float Alt = -0.5f, Ust = 17.5f;  // bottom of the lowest row, top of the highest
  float TepeUst = 18.5f;           // the crown on the axis
  // The camera's local height on its stand (the board's bump moves it from there).
  float KameraYuksekligi = 7.0f;
  // From the point looked at: the first of these that can frame the ring wide enough (a
  // nearer camera makes the ring's top wider than its bottom).
  float Uzakliklar[3] = {18.0f, 15.0f, 12.0f};
  // Free bands at the screen's top and bottom, in reference pixels of the interface canvas.
  float UstBant = 235.0f, AltBant = 215.0f;
  float EnAzGenislik = 0.64f;
  // The play time, a world object carried by the camera so that it keeps one place on the
  // screen (its middle `SaatEkranX` reference pixels from the left edge and `SaatEkranY`
  // from the top, a unit of it `SaatBirimi` reference pixels high) whatever the framing and
  // the bump do.
  eng::Ref<eng::GameObject> Saat;
  float SaatEkranX = 150.0f, SaatEkranY = 430.0f, SaatBirimi = 64.0f;

  struct Cerceve {
    float egim = 0;      // degrees down
    float gorus = 0;     // vertical field of view, degrees
    float bakis = 0;     // height looked at
    float genislik = 0;  // the ring's widest extent, share of the screen's width
    float uzaklik = 0;
  };
  // The framing for a screen of w x h pixels (pure: for the tests and the picture checks).
  Cerceve Hesapla(int w, int h) const;

  void start() override;
  void update() override;

 private:
  void Uygula();
  Cerceve hesapla(float uzaklik, float egim, float aspect, float ustPay, float altPay) const;
  int w_ = 0, h_ = 0;
};

}  // namespace velnor
