#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace velnor {

// A bar chart of the recent games' scores, drawn in the object's own rectangle: one bar per
// game, oldest on the left, the newest in gold, each as tall as its score against the best
// of them (a score of 0 or less keeps a thin stub, so every game shows). Room for the 50
// that the statistics keep.
class IstatistikGrafik : public eng::ComponentOf<IstatistikGrafik> {
 public:
  static constexpr int kEnFazla = 50;
  static constexpr float kUstPay = 10.0f;  // reference pixels above the tallest bar

  glm::vec4 Renk{0.30f, 0.55f, 0.95f, 1.0f};
  glm::vec4 SonRenk{1.0f, 0.82f, 0.30f, 1.0f};

  // The scores drawn, oldest first.
  const std::vector<int32_t>& Puanlar() const { return puanlar_; }
  // Draws these scores (the last kEnFazla of them) in place of what was drawn.
  void Ciz(const std::vector<int32_t>& puanlar);

 private:
  std::vector<int32_t> puanlar_;
};

}  // namespace velnor
