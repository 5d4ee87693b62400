#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/backend/sdl/gl/Gl.h"
#include "engine/platform/AssetFolder.h"
#include "engine/ui/Text.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::gl {

// Text rendered by SDL2_ttf into textures, cached by (text, pixel size, bold, wrap width,
// alignment). Glyphs are drawn white and kept as their coverage alone, one byte a pixel; the
// colour is applied when drawing, so a colour change costs nothing. Entries not used for a
// while are dropped.
class TextCache {
 public:
  struct Entry {
    GLuint id = 0;
    int w = 0, h = 0;    // texture size in pixels
    int lineHeight = 0;  // pixels from one line to the next
    int lines = 1;
    uint64_t lastUsed = 0;
  };

  ~TextCache();
  // Opens nothing yet; fonts are opened at the sizes asked for (SDL_ttf must be initialised).
  void begin();
  // Null when the text is empty or no font could be opened. wrapWidth 0: break only at '\n'.
  const Entry* get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align);
  // Called once per frame: forgets textures unused for some frames.
  void endFrame();
  void release();
  // Pixels from one line to the next at this size (0 without a font).
  int lineHeight(int pixelSize, bool bold);

  // A text fitted to one line of boxW x boxH pixels: drawn at the largest size from
  // pixelSize down to minPixelSize at which it fits, else at minPixelSize cut with an
  // ellipsis, at its end, or at its start when keepEnd (a field being typed in).
  struct Fitted {
    std::string text;
    int pixelSize = 0;
    uint64_t lastUsed = 0;
  };
  const Fitted& fitLine(const std::string& text, int pixelSize, int minPixelSize, bool bold, int boxW, int boxH,
                        bool keepEnd);

 private:
  TTF_Font* font(int pixelSize, bool bold);
  int width(const std::string& text, int pixelSize, bool bold);
  const MappedAsset* fontFace(bool bold, bool& synthesiseBold);
  void evict(bool full);
  using Key = std::tuple<std::string, int, bool, int, int>;
  using KeyView = std::tuple<std::string_view, int, bool, int, int>;
  // Transparent: a lookup by KeyView copies the text only when it adds an entry. Both sides
  // compare as views (clang rejects comparing a tuple of string with one of string_view).
  struct KeyLess {
    using is_transparent = void;
    static KeyView view(const Key& k) {
      return {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k)};
    }
    static const KeyView& view(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return view(a) < view(b); }
  };
  std::map<Key, Entry, KeyLess> entries_;
  struct OpenFont {
    TTF_Font* font = nullptr;  // null: the face could not be opened
    uint64_t lastUsed = 0;
  };
  std::map<std::pair<int, bool>, OpenFont> fonts_;
  using FitKey = std::tuple<std::string, int, int, bool, int, int, bool>;
  std::map<FitKey, Fitted> fits_;
  // Face files as mapped from the assets (null: not there), alive while their fonts are open.
  std::map<std::string, std::shared_ptr<const MappedAsset>, std::less<>> fontFiles_;
  // Nodes of evicted entries, reused for new ones: a text that changes now and then (the
  // clock) then takes nothing from the heap in a steady game.
  std::vector<decltype(entries_)::node_type> spareEntries_;
  std::vector<decltype(fits_)::node_type> spareFits_;
  std::vector<decltype(fonts_)::node_type> spareFonts_;
  std::vector<uint8_t> coverage_;  // a text's alpha on its way to the GPU, kept for the next
  uint64_t frame_ = 0;
  bool warned_ = false;
};

}  // namespace eng::gl
