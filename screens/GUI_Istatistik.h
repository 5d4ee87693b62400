#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace velnor {

class IstatistikGrafik;

// The statistics screen ("Istatistik"): what the device has kept of the games played, and a
// chart of the recent scores. Reached from the main menu; its back button and Escape lead
// back there.
class GUI_Istatistik : public eng::ComponentOf<GUI_Istatistik> {
 public:
  eng::Ref<eng::Text> IstatistikOyun, IstatistikSure, IstatistikCubuk, IstatistikEnIyiPuan, IstatistikEnIyiSeviye,
      IstatistikOrtalama, IstatistikEnUzun, IstatistikParca, IstatistikTemizleme, IstatistikKazanilan,
      IstatistikHarcanan, IstatistikGuclar;
  eng::Ref<IstatistikGrafik> Grafik;
  eng::Ref<eng::Text> GrafikEnYuksek;  // the score the tallest bar stands for
  eng::Ref<eng::GameObject> BosYazi;  // "no games yet", over the empty chart
  eng::Ref<eng::Button> GeriButon;
  // The captions of the Turkish layout with their English texts.
  std::vector<std::pair<eng::Ref<eng::Text>, std::string>> Ingilizce;

  void start() override;
  void update() override;
  void Geri_Click();
};

}  // namespace velnor
