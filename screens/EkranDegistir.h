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

// Scene transition overlay. Its first nine children are the 3x3 cells of a looping pattern
// animation (row-major); the scene's interface group is faded out before a scene change and
// faded in when a screen asks for it.
class EkranDegistir : public eng::ComponentOf<EkranDegistir> {
 public:
  static eng::Ref<EkranDegistir> aktifEkran;
  // One string per grid row; frame f of row r is characters 4f .. 4f+2 ('*' = cell shown).
  static const std::array<std::string, 3> GecisDesenler;

  static constexpr float kAdimSuresi = 0.075f;  // seconds between animation frames
  static constexpr float kSolmaHizi = 4.0f;     // fade progress per second (0.25 s a fade)
  static constexpr float kYuklemeGecikmesi = 0.5f;

  eng::Ref<eng::CanvasGroup> canvasGrup;  // may be absent
  EkranEfekti efekt = EkranEfekti::Yok;
  float gecenZaman = 0.0f;   // fade progress 0..1; below 0 holds before a fade-in
  float gecenZaman2 = 1.0f;  // since the last animation step, so the first frame steps at once
  std::string YuklenecekEkran;
  int32_t desenIndex = 0;

  void Degistir(const std::string& Ekran);
  void Goster();
  void Gizle();
  void Yukle();

  // Registers as the active overlay and finds the interface group, before the screens'
  // own set-up asks for a fade-in.
  void awake() override;
  void update() override;
  bool onMessage(std::string_view name) override;

 private:
  void DeseniUygula();
  static const bool sifirlamaKayitli_;
};

}  // namespace velnor
