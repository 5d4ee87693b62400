#pragma once
// Pieces every scene builder uses: interface placement, texts, panels, the transition
// overlay and the sound player with one source per cue.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace eng {
class Image;
}

namespace velnor::sahne {

// The game's interface palette.
inline const glm::vec4 kArkaPlan{0.07f, 0.09f, 0.16f, 1.0f};
inline const glm::vec4 kPanel{1.0f, 1.0f, 1.0f, 0.07f};
inline const glm::vec4 kSatir{1.0f, 1.0f, 1.0f, 0.10f};
inline const glm::vec4 kAltin{1.0f, 0.82f, 0.30f, 1.0f};
inline const glm::vec4 kBeyaz{1.0f, 1.0f, 1.0f, 1.0f};
inline const glm::vec4 kSoluk{0.75f, 0.80f, 0.92f, 1.0f};
inline const glm::vec4 kButon{0.20f, 0.45f, 0.85f, 1.0f};
inline const glm::vec4 kIkinciButon{0.16f, 0.22f, 0.38f, 1.0f};

eng::UiRect& yerlestir(eng::GameObject& go, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size,
                       bool raycast = false);
// Fills the parent's rectangle; `kenar` is the margin (negative shrinks).
eng::UiRect& tamEkran(eng::GameObject& go, bool raycast = false, glm::vec2 kenar = {0.0f, 0.0f});
eng::Text& yazi(eng::GameObject& go, const std::string& metin, float boy, eng::TextAlign hiza, bool kalin = false,
                glm::vec4 renk = kBeyaz);
eng::Image& resim(eng::GameObject& go, glm::vec4 renk, float kose = 0.0f);
// A text of a list row (names and scores from the server, the typed name): it stays on one
// line inside its cell, smaller down to a size still easy to read, then cut with "…".
eng::Text& tekSatir(eng::Text& t);

// The interface root: a full-screen rectangle with the group opacity that transitions fade,
// and a backdrop unless `arkaPlan` is fully transparent.
eng::GameObject& kanvasKur(glm::vec4 arkaPlan = kArkaPlan);
// The transition overlay: a small 3x3 grid in the lower right corner, cells in row-major
// order as its first nine children.
eng::GameObject& gecisKur(eng::GameObject& kanvas);
// A rounded box centred at `position` from its anchor, with a caption over the whole of it
// (its object named `yaziAdi`): what a button shows. `dokunulur` makes it take the pointer.
struct KutuBicimi {
  glm::vec4 renk = kButon;
  float kose = 30.0f;
  float yaziBoyu = 0.0f;  // 0: four tenths of the box's height
};
struct EtiketliKutu {
  eng::GameObject& kutu;
  eng::Text& yazi;
};
EtiketliKutu etiketliKutuKur(eng::GameObject& ebeveyn, const std::string& ad, const std::string& yaziAdi,
                             const std::string& metin, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                             const KutuBicimi& bicim, bool dokunulur = false);
// A button: such a box that takes the pointer, with an eng::Button; returns its object.
eng::GameObject& butonKur(eng::GameObject& ebeveyn, const std::string& ad, const std::string& yaziAdi,
                          const std::string& metin, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                          glm::vec4 renk = kButon);
// The sound player: one audio source per clip of the "sounds" folder (its manifest order),
// the music clip as a looping source wired to Ses::ArkaPlanMuzik1 when `muzikli`.
eng::GameObject& sesOyuncusuKur(bool muzikli);

}  // namespace velnor::sahne
