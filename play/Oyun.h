#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "play/Dizi2D.h"
#include "play/NesneTaban.h"

namespace velnor {

class Nesne;

// One game: the draw of the pieces and their textures, the opening rows, spawning, the
// collision test, score, lines, level, playing time and the hold (pause panel, coin-shop
// panel, or a routine rearranging the board).
class Oyun : public eng::ComponentOf<Oyun> {
 public:
  static eng::Ref<Oyun> AktifOyun;

  eng::Ref<velnor::Nesne> Nesne;        // the piece template every falling piece is cloned from
  eng::Ref<eng::GameObject> IlkKutu;    // template of one opening box
  eng::Ref<eng::GameObject> SimdikiNesne;
  std::vector<eng::TexturePtr> NesneKaplama;
  std::vector<eng::SpritePtr> NesneSprite;  // entry k goes with texture k
  bool OyunBitti = false;
  float GecenZaman = 0.0f;
  std::shared_ptr<NesneTaban> SonrakiNesne;
  eng::TexturePtr SonrakiKaplama;
  std::vector<std::shared_ptr<NesneTaban>> NesneTurleri;
  int ToplamSans = 0;
  eng::Ref<eng::Text> PuanText;
  eng::Ref<eng::Text> SeviyeText;
  eng::Ref<eng::GameObject> BekleMenu;
  eng::Ref<eng::GameObject> ParaMenu;
  int fPuan = 0;
  int fYokEdilenCubukSayisi = 0;
  static bool oyunDuraklat;  // raised while a routine rearranges the board
  // Paid power-up effects still to come that hold the game until they run (the earthquake).
  static int bekleyenEtkiler;
  // Lowers the hold, unless a clearing pass under way or an effect still to come keeps it:
  // whoever raised it lowers it.
  static void BeklemeyiIndir();

  int Puan() const { return fPuan; }
  void Puan(int v);
  int YokEdilenCubukSayisi() const { return fYokEdilenCubukSayisi; }
  void YokEdilenCubukSayisi(int v);
  int Seviye() const;
  bool BekleMenuGoster() const;
  void BekleMenuGoster(bool v);
  bool Duraklat() const;

  // Returns the kind announced so far and announces the next (secilenTur, or a weighted draw).
  std::shared_ptr<NesneTaban> NesneAl(std::shared_ptr<NesneTaban> secilenTur);
  std::shared_ptr<NesneTaban> nesneSec();
  void YeniNesne();
  // True when a visible box of the grid, placed at absolute column X and row Y, would stand
  // below the bottom row or on a settled box.
  bool CarpmaKontrol(const Dizi2D& nesne, int NesneKonumuX, int NesneKonumuY) const;
  void IlkKutulariOlustur(int Sira, int Adet);
  void SeviyeAtlandi();

  void awake() override;
  void start() override;
  void update() override;
  void onAppPause(bool paused) override;
  bool onMessage(std::string_view name) override;
};

}  // namespace velnor
