#include "fx/LogoEfekt.h"

#include "common/Mesaj.h"
#include "engine/core/Engine.h"

namespace velnor {

void LogoEfekt::start() {
  img = gameObject().getComponent<eng::Image>();
  Uygula(eng::random().range(0.5f, 1.0f));
  hiz = -eng::random().range(-1.0f, 1.0f);
}

void LogoEfekt::Uygula(float alfa) {
  if (eng::Image* i = img.get()) i->color = glm::vec4(1.0f, 1.0f, 1.0f, alfa);
}

void LogoEfekt::update() {
  eng::Image* i = img.get();
  if (!i) return;
  Uygula(i->color.a + eng::deltaTime() * hiz);
  // Every frame held at a bound schedules one more turn; pending ones are never cancelled,
  // which is what makes the rests uneven.
  const float alfa = i->color.a;
  if (alfa >= 1.0f) {
    hiz = 0.0f;
    Uygula(1.0f);
    invoke("Azalt", eng::random().range(1.3f, 5.0f));
  } else if (alfa <= 0.5f) {
    hiz = 0.0f;
    Uygula(0.5f);
    invoke("Artir", eng::random().range(1.3f, 8.0f));
  }
}

bool LogoEfekt::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"Artir", &LogoEfekt::Artir}, {"Azalt", &LogoEfekt::Azalt}});
}

void LogoEfekt::Artir() { hiz = eng::random().range(minHiz, maxHiz); }
void LogoEfekt::Azalt() { hiz = -eng::random().range(minHiz, maxHiz); }

}  // namespace velnor
