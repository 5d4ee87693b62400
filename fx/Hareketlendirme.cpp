#include "fx/Hareketlendirme.h"

namespace velnor {
namespace {
eng::Routine bos() { co_return; }
}  // namespace
eng::Routine Hareketlendirme::Hareket(eng::GameObject&, glm::vec3, float) { return bos(); }
eng::Routine Hareketlendirme::Hareket(eng::GameObject&, glm::vec3, glm::vec3, float) { return bos(); }
eng::Routine Hareketlendirme::Hareket(eng::GameObject&, glm::vec3, glm::vec3, float, bool, bool) { return bos(); }
eng::Routine Hareketlendirme::AciDegistir(eng::GameObject&, glm::vec3, glm::vec3, float) { return bos(); }
eng::Routine Hareketlendirme::BoyutDegistir(eng::GameObject&, glm::vec3, glm::vec3, float) { return bos(); }
eng::Routine Hareketlendirme::OynakHareket(eng::GameObject&, glm::vec3, float, float, float, float) { return bos(); }
eng::Routine Hareketlendirme::OynakHareketScale(eng::GameObject&, float, float, float, float) { return bos(); }
eng::Routine Hareketlendirme::SaydamlikDegistir(eng::GameObject&, float, float, float) { return bos(); }
eng::Routine Hareketlendirme::SaydamlikDegistir(eng::Image&, float, float, float) { return bos(); }
}  // namespace velnor
