#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "play/Dizi2D.h"
#include "play/NesneTaban.h"

namespace velnor {

// The falling piece: a clone of the piece template with 16 child boxes (child k is column
// k % 4, row k / 4), of which the cells of the current state are visible. It only steps
// down, rotates by switching cells and drops fast; when it can fall no further it hands its
// boxes to the board and destroys itself.
class Nesne : public eng::ComponentOf<Nesne> {
 public:
  static eng::Ref<Nesne> AktifNesne;
  static float kalanZamanMax;                               // 1
  static constexpr float hizliInmeSonrasiKalanZaman = 0.1f;  // grace after a fast drop lands
  // The look of the single box bought in the shop (over its texture).
  static constexpr glm::vec4 kNoktaRengi{1.0f, 0.86f, 0.42f, 1.0f};
  static constexpr float kNoktaIsiltisi = 0.85f;

  float kalanZaman = 0.0f;  // until the next step
  int Yukseklik = 0;        // board row under the grid's row 0
  Dizi2D NesneKutulari{4, 4};
  std::shared_ptr<NesneTaban> secilenNesneTuru;
  int secilenHal = 0;
  bool HizliIndir = false;
  eng::TexturePtr Kaplama;
  float hiz = 1.0f;  // seconds between steps

  void Degis();
  void Indir();
  void Ilerle();
  bool BirakKontrol() const;
  void Birak(bool hizliIndir);
  void HaliKutularaYansit();
  void IzdisumAyarla();

  // The current state's shape (all empty before the piece has set itself up).
  Sekil SuAnkiHal() const;

  void awake() override;
  void start() override;
  void update() override;

 private:
  // A piece that has locked (or not set itself up yet) takes no more commands.
  bool Hazir() const;
  int indirKaresi_ = -1;  // the frame of the last fast-drop request
};

}  // namespace velnor
