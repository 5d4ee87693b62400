#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace velnor {

enum class EkranEfekti : int32_t { Yok = 0, Goster = 1, Gizle = 2 };

// Scene transition overlay. Its first nine children are the 3x3 cells of the pattern
// animation; a canvas group fades the whole overlay.
class EkranDegistir : public eng::ComponentOf<EkranDegistir> {
 public:
  static eng::Ref<EkranDegistir> aktifEkran;
  static const std::array<std::string, 3> GecisDesenler;

  void Degistir(const std::string& Ekran);
  void Goster();
  void Gizle();
  void Yukle();

  void awake() override;
  void update() override;
  bool onMessage(std::string_view name) override;
};

}  // namespace velnor
