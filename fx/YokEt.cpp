#include "fx/YokEt.h"

#include "common/Mesaj.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace velnor {

void YokEt::start() {
  eng::GameObject& kutu = gameObject();
  auto* govde = kutu.getComponent<eng::MeshRenderer>();
  if (auto* ps = kutu.getComponentInChildren<eng::ParticleSystem>()) {
    // The particles wear the box's own material so that the box seems to fall apart.
    if (govde) ps->material = govde->material;
    ps->emit(parcacikSayisi);
  }
  if (govde) govde->enabled = false;
  eng::destroy(kutu, kOmur);
}

bool YokEt::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"HareketBitti", &YokEt::HareketBitti}});
}

void YokEt::HareketBitti() { eng::destroy(gameObject()); }

}  // namespace velnor
