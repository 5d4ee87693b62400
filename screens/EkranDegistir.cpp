#include "screens/EkranDegistir.h"

namespace velnor {
eng::Ref<EkranDegistir> EkranDegistir::aktifEkran;
const std::array<std::string, 3> EkranDegistir::GecisDesenler{};
void EkranDegistir::Degistir(const std::string&) {}
void EkranDegistir::Goster() {}
void EkranDegistir::Gizle() {}
void EkranDegistir::Yukle() {}
void EkranDegistir::awake() {}
void EkranDegistir::update() {}
bool EkranDegistir::onMessage(std::string_view) { return false; }
}  // namespace velnor
