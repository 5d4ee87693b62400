#include "engine/backend/sdl/gl/TextCache.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/backend/sdl/gl/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/platform/Utf8Text.h"
#include "engine/platform/AssetFolder.h"
#include "engine/render/Texture.h"

namespace eng::gl {

namespace {
constexpr uint64_t kKeepFrames = 120;
constexpr size_t kMaxEntries = 600;
constexpr size_t kMaxSpares = 8;

// Puts `key` and `value` into `map` in a node taken from `spares` when there is one.
template <class Map, class Key, class Value>
typename Map::mapped_type& insertReusing(Map& map, std::vector<typename Map::node_type>& spares, Key&& key, Value&& value) {
  if (spares.empty()) return map[std::forward<Key>(key)] = std::forward<Value>(value);
  typename Map::node_type node = std::move(spares.back());
  spares.pop_back();
  node.key() = std::forward<Key>(key);
  node.mapped() = std::forward<Value>(value);
  auto result = map.insert(std::move(node));
  if (!result.inserted) result.position->second = std::move(result.node.mapped());
  return result.position->second;
}

// Takes the node at `it` out of `map`, kept in `spares` while there are few; the next one.
template <class Map>
typename Map::iterator eraseKeeping(Map& map, std::vector<typename Map::node_type>& spares, typename Map::iterator it) {
  auto next = std::next(it);
  auto node = map.extract(it);
  if (spares.size() < kMaxSpares) spares.push_back(std::move(node));
  return next;
}

}  // namespace

// The game's font is the one the build puts into the assets (DejaVu Sans has every Turkish
// letter): a bold face file when there is one, else the regular face emboldened. SDL_ttf reads
// the face from memory for as long as the font is open, so the face stays mapped here.
const MappedAsset* TextCache::fontFace(bool bold, bool& synthesiseBold) {
  for (const char* file : {bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf", "fonts/DejaVuSans.ttf"}) {
    auto it = fontFiles_.find(std::string_view(file));  // no copy of the name: a font reopens in a steady game
    if (it == fontFiles_.end()) it = fontFiles_.emplace(file, mapAsset(file)).first;
    if (it->second) {
      synthesiseBold = bold && it->first == "fonts/DejaVuSans.ttf";
      return it->second.get();
    }
  }
  return nullptr;
}

TextCache::~TextCache() { release(); }

void TextCache::begin() {
  entries_.clear();  // textures of an old context are gone with it
  // A few spare nodes made up front: the first texts of a game come before any old one is
  // evicted to give its node back.
  spareEntries_.reserve(kMaxSpares);
  spareFits_.reserve(kMaxSpares);
  spareFonts_.reserve(kMaxSpares);  // closed fonts' nodes, for when they open again
  while (spareEntries_.size() < kMaxSpares)
    spareEntries_.push_back(entries_.extract(entries_.emplace(Key{}, Entry{}).first));
  while (spareFits_.size() < kMaxSpares) spareFits_.push_back(fits_.extract(fits_.emplace(FitKey{}, Fitted{}).first));
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.font;
  }
  bool synth = false;
  const MappedAsset* face = fontFace(bold, synth);
  SDL_RWops* rw = face ? SDL_RWFromConstMem(face->bytes().data(), static_cast<int>(face->bytes().size())) : nullptr;
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
  if (!f) {
    if (!warned_) log("font not found: fonts/DejaVuSans.ttf (looked in the assets)");
    warned_ = true;
  } else {
    if (synth) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  insertReusing(fonts_, spareFonts_, key, OpenFont{f, frame_});
  return f;
}

int TextCache::lineHeight(int pixelSize, bool bold) {
  TTF_Font* f = font(pixelSize, bold);
  return f ? TTF_FontLineSkip(f) : 0;
}

int TextCache::width(const std::string& text, int pixelSize, bool bold) {
  TTF_Font* f = font(pixelSize, bold);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

const TextCache::Fitted& TextCache::fitLine(const std::string& text, int pixelSize, int minPixelSize, bool bold,
                                            int boxW, int boxH, bool keepEnd) {
  pixelSize = std::clamp(pixelSize, 4, 400);
  minPixelSize = std::clamp(minPixelSize, 4, pixelSize);
  FitKey key{text, pixelSize, minPixelSize, bold, boxW, boxH, keepEnd};
  auto it = fits_.find(key);
  if (it != fits_.end()) {
    it->second.lastUsed = frame_;
    return it->second;
  }
  Fitted out;
  out.text = text;
  out.pixelSize = pixelSize;
  auto fits = [&](const std::string& s, int px) { return width(s, px, bold) <= boxW && lineHeight(px, bold) <= boxH; };
  if (!fits(text, out.pixelSize)) {
    // Glyphs scale with the size: start from the proportional guess, so that only a size or
    // two more get opened and measured.
    const double w = std::max(width(text, pixelSize, bold), 1), h = std::max(lineHeight(pixelSize, bold), 1);
    const double f = std::min(boxW / w, boxH / h);
    out.pixelSize = std::clamp(static_cast<int>(pixelSize * f), minPixelSize, std::max(pixelSize - 1, minPixelSize));
    while (out.pixelSize > minPixelSize && !fits(text, out.pixelSize)) --out.pixelSize;
    while (out.pixelSize + 1 < pixelSize && fits(text, out.pixelSize + 1)) ++out.pixelSize;
  }
  if (!fits(text, out.pixelSize)) {
    // The most whole characters that fit beside the ellipsis.
    const std::string ellipsis = "\xE2\x80\xA6";  // …
    auto cut = [&](std::size_t n) {
      return keepEnd ? ellipsis + std::string(utf8::suffix(text, n)) : std::string(utf8::prefix(text, n)) + ellipsis;
    };
    std::size_t lo = 0, hi = utf8::codePoints(text);
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (fits(cut(mid), out.pixelSize))
        lo = mid;
      else
        hi = mid - 1;
    }
    out.text = cut(lo);
  }
  out.lastUsed = frame_;
  return insertReusing(fits_, spareFits_, std::move(key), std::move(out));
}

const TextCache::Entry* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto it = entries_.find(KeyView(text, pixelSize, bold, wrapWidth, static_cast<int>(align)));
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return nullptr;
  // Line breaks may come as "\r\n" (or a lone '\r'); SDL_ttf breaks only at '\n' and would
  // draw the '\r' as a missing glyph.
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      shown += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      shown += '\n';
    }
  }
  if (shown.empty()) return nullptr;
  SDL_Color white{255, 255, 255, 255};
  bool multiline = wrapWidth > 0 || shown.find('\n') != std::string::npos;
  SDL_Surface* s = nullptr;
  if (multiline) {
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    s = TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)));
  } else {
    s = TTF_RenderUTF8_Blended(f, shown.c_str(), white);
  }
  if (!s) return nullptr;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!(s = argb)) return nullptr;
  }
  Entry e;
  e.w = s->w;
  e.h = s->h;
  e.lineHeight = TTF_FontLineSkip(f);
  e.lines = std::max(1, static_cast<int>(std::lround(static_cast<double>(e.h) / std::max(1, e.lineHeight))));
  // The glyphs are drawn white: their coverage (the alpha) is all the texture needs to hold.
  coverage_.resize(static_cast<size_t>(e.w) * static_cast<size_t>(e.h));
  SDL_LockSurface(s);
  for (int y = 0; y < e.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
    uint8_t* out = coverage_.data() + static_cast<size_t>(y) * static_cast<size_t>(e.w);
    for (int x = 0; x < e.w; ++x) out[x] = static_cast<uint8_t>(row[x] >> 24);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  e.id = uploadCoverage(coverage_.data(), e.w, e.h);
  e.lastUsed = frame_;
  if (entries_.size() >= kMaxEntries) evict(true);
  return &insertReusing(entries_, spareEntries_, Key{text, pixelSize, bold, wrapWidth, static_cast<int>(align)}, e);
}

void TextCache::endFrame() {
  ++frame_;
  evict(false);
}

void TextCache::evict(bool full) {
  for (auto it = fits_.begin(); it != fits_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames)
      it = eraseKeeping(fits_, spareFits_, it);
    else
      ++it;
  }
  // A font holds its face's tables, shaping caches and glyphs (about 270 KB at the game's
  // sizes) and is needed only for texts not drawn before: one left unused is closed, and
  // opened again from the mapped face file when a new text needs it.
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.font) TTF_CloseFont(it->second.font);
      it = eraseKeeping(fonts_, spareFonts_, it);
    } else {
      ++it;
    }
  }
  // Over the cap (a text that changes every frame): drop everything not used this frame.
  for (auto it = entries_.begin(); it != entries_.end();) {
    uint64_t age = frame_ - it->second.lastUsed;
    if (age > kKeepFrames || (full && age > 0)) {
      glDeleteTextures(1, &it->second.id);
      it = eraseKeeping(entries_, spareEntries_, it);
    } else {
      ++it;
    }
  }
}

void TextCache::release() {
  for (auto& [k, e] : entries_) glDeleteTextures(1, &e.id);
  entries_.clear();
  fits_.clear();
  spareEntries_.clear();
  spareFits_.clear();
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  fonts_.clear();
  spareFonts_.clear();
}

}  // namespace eng::gl
