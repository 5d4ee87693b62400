/*
 * Shows the controls card until the first finished touch or game key, then records that it was
 * seen. start either hides the card and disables the component, or builds the text from language,
 * control scheme and platform. update waits for the first input and calls Kapat, which writes the
 * file that Goruldu looks for at the next start.
 */
#include "screens/KontrolIpucu.h"

#include <filesystem>
#include <system_error>

#include "common/Tool.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/AtomicFile.h"
#include "prefs/Tercihler.h"
#include "replay/OyunKaydi.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

std::string dosya() {
  const std::string klasor = eng::app::dataDirectory();
  return klasor.empty() ? std::string() : (fs::path(klasor) / KontrolIpucu::kDosyaAdi).string();
}

bool oyunTusu() {
  const auto& in = eng::input();
  for (eng::Key k : {eng::Key::Up, eng::Key::Down, eng::Key::Left, eng::Key::Right, eng::Key::Space})
    if (in.keyDown(k)) return true;
  return false;
}

}  // namespace

// With no data folder this answers true and the card stays hidden, since the mark could not be
// kept. A failed lookup gives false, so the card is shown.
bool KontrolIpucu::Goruldu() {
  const std::string d = dosya();
  std::error_code ec;
  return d.empty() || fs::exists(d, ec);
}

void KontrolIpucu::start() {
  if (OyunKaydi::Izleniyor() || Goruldu()) {
    if (eng::GameObject* k = Kart.get()) k->setActive(false);
    enabled = false;
    return;
  }
  const bool tr = Tercihler::Dil() == Diller::Turkce;
  if (eng::Text* t = BaslikYazi.get()) t->text = tr ? "Nasıl oynanır" : "How to play";
  // Swipes work under the touch scheme only; the button scheme has its buttons.
  std::string metin;
  if (Tercihler::Kontrol() == Kontroller::Buton)
    metin = tr ? "Alttaki düğmeler halkayı çevirir,\nparçayı döndürür ve bırakır"
               : "The buttons below turn the ring,\nrotate the piece and drop it";
  else
    metin = tr ? "Dokun: parçayı döndür\nSola ya da sağa kaydır: halkayı çevir\nAşağı kaydır: parçayı bırak"
               : "Tap: rotate the piece\nSwipe left or right: turn the ring\nSwipe down: drop the piece";
  // The keys are added under both schemes: on the desktop the button text has three lines, the
  // touch text four.
  if (!Tool::isAndroid)
    metin += tr ? "\nTuşlar: ← → çevir, ↑ ya da boşluk döndür, ↓ bırak" : "\nKeys: ← → turn, ↑ or space rotate, ↓ drop";
  if (eng::Text* t = MetinYazi.get()) t->text = metin;
  if (eng::Text* t = AltYazi.get()) t->text = tr ? "İlk dokunuşunla kapanır" : "Your first move closes this";
  if (eng::GameObject* k = Kart.get()) k->setActive(true);
}

void KontrolIpucu::update() {
  // Release, not press, so a swipe keeps the card until the finger lifts.
  if (eng::input().pointerUp() || oyunTusu()) Kapat();
}

void KontrolIpucu::Kapat() {
  // Hidden before the disk is touched, so a failed write cannot keep the card open.
  if (eng::GameObject* k = Kart.get()) k->setActive(false);
  enabled = false;
  const std::string d = dosya();
  if (d.empty()) return;
  std::string hata;
  // Not written: shown again next time, which is all that is lost.
  if (!eng::writeFileAtomically(d, "seen\n", &hata)) eng::log("the controls hint could not be marked as seen: " + hata);
}

}  // namespace velnor
