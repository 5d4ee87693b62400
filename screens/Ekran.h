#pragma once
#include <string>

namespace velnor {

class Ekran {
 public:
  // Goes to another scene, through the transition overlay when there is one.
  static void Yukle(const std::string& sceneAdi);
};

}  // namespace velnor
