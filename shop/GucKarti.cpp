/*
 * Compares the coins held with the power-up's price every frame, but repaints the card only when
 * the answer changes.
 */
#include "shop/GucKarti.h"

#include "prefs/Tercihler.h"

namespace velnor {

void GucKarti::start() {
  turkce_ = Tercihler::Dil() == Diller::Turkce;
  if (eng::Text* t = AdYazi.get()) t->text = turkce_ ? Ad.tr : Ad.en;
  update();
}

void GucKarti::update() {
  const ParaliGuc* g = Guc.get();
  if (!g) return;
  const bool alinabilir = Tercihler::Para() >= g->Bedel;
  // alinabilir_ starts at -1, which matches neither 0 nor 1, so the first comparison always paints
  // the card.
  if (static_cast<int>(alinabilir) != alinabilir_) Goster(alinabilir);
}

void GucKarti::Goster(bool alinabilir) {
  alinabilir_ = alinabilir;
  if (eng::Image* y = Yuz.get()) y->color = alinabilir ? YuzRengi : YetersizYuzRengi;
  if (eng::Text* f = FiyatYazi.get()) f->color = alinabilir ? FiyatRengi : YetersizFiyatRengi;
  const Metin& m = alinabilir ? Aciklama : Yetersiz;
  if (eng::Text* a = AciklamaYazi.get()) a->text = turkce_ ? m.tr : m.en;
}

}  // namespace velnor
