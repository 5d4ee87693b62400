#pragma once
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

namespace velnor {

// Builders of timed routines (moves, turns, scaling, wobbles, fades). Start one with
// component.startRoutine(Hareketlendirme::Hareket(...)). A routine whose target is gone
// ends quietly.
class Hareketlendirme {
 public:
  static eng::Routine Hareket(eng::GameObject& g, glm::vec3 bitis, float zaman);  // from g's world position now
  static eng::Routine Hareket(eng::GameObject& g, glm::vec3 baslangic, glm::vec3 bitis, float zaman);
  static eng::Routine Hareket(eng::GameObject& g, glm::vec3 baslangic, glm::vec3 bitis, float zaman,
                              bool hareketBildir, bool hareketBittiBildir);
  static eng::Routine AciDegistir(eng::GameObject& g, glm::vec3 ilkAci, glm::vec3 sonAci, float zaman);
  static eng::Routine BoyutDegistir(eng::GameObject& g, glm::vec3 baslangic, glm::vec3 bitis, float zaman);
  static eng::Routine OynakHareket(eng::GameObject& g, glm::vec3 konum, float zaman, float Xoran,
                                   float Yoran, float Zoran);
  static eng::Routine OynakHareketScale(eng::GameObject& g, float zaman, float Xoran, float Yoran,
                                        float Zoran);
  static eng::Routine SaydamlikDegistir(eng::GameObject& g, float baslangic, float bitis, float zaman);  // renderer material
  static eng::Routine SaydamlikDegistir(eng::Image& g, float baslangic, float bitis, float zaman);  // image widget
};

}  // namespace velnor
