#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"

namespace velnor {

// The shop button: opens and closes the shop panel, in which the four power-up buttons pop
// up one after another while the bar slides in. Closed: panel inactive, bar at local X 36,
// buttons at scale 0. Open: panel active, bar at local X 3, buttons at scale 1.
class ParaMenuButon : public eng::ComponentOf<ParaMenuButon> {
 public:
  static constexpr float kCubukKapali = 36.0f;
  static constexpr float kCubukAcik = 3.0f;

  eng::Ref<eng::GameObject> ParaMenu;
  eng::Ref<eng::GameObject> Cubuk;
  eng::Ref<eng::GameObject> Islem1, Islem2, Islem3, Islem4;  // in the order they pop up
  eng::Ref<eng::Button> button;  // found on this object at set-up

  // Opens the panel when it is inactive, closes it when it is active; start it on a
  // component. It looks at the panel once, at its first step, and then plays to the end.
  eng::Routine showHideMenu();

  void start() override;
};

}  // namespace velnor
