#include "engine/input/Replay.h"

#include <cmath>
#include <cstring>

#include <zlib.h>

namespace eng {

// Layout of the compressed part, integers as LEB128 varints (signed ones zigzagged), floats
// as 4 little-endian bytes, texts as a length and the bytes:
//   seed, raw draws taken, scripted ranges (count; each: range, count, values)
//   screen width, height; held keys mask, pointer held (0/1), pointer x, y
//   notes (count; each: name, value)
//   frame times: distinct values (count; each a float), frame count, then per frame the
//     index of its value (left out when there is one value)
//   events (count; each: frame step from the event before, kind, then key | x, y | text)
//   checks (count; each: frame step from the check before, digest byte)
namespace {

constexpr char kMagic[4] = {'V', 'R', 'P', 'L'};
// Far beyond any game (six hours at 60 frames a second); a bigger claim is damage, and is
// never made room for.
constexpr size_t kMaxBody = 16u << 20;
constexpr uint64_t kMaxFrames = 60ull * 60 * 60 * 6;

class Writer {
 public:
  void u(uint64_t v) {
    do {
      uint8_t b = v & 0x7f;
      v >>= 7;
      out.push_back(static_cast<char>(v ? b | 0x80 : b));
    } while (v);
  }
  void s(int64_t v) { u((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void f(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((b >> (8 * i)) & 0xff));
  }
  void t(std::string_view v) {
    u(v.size());
    out.append(v);
  }
  std::string out;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool u(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= in_.size()) return false;
      const auto b = static_cast<uint8_t>(in_[pos_++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  // An unsigned value no larger than `max`.
  template <class T>
  bool u(T& v, uint64_t max) {
    uint64_t x;
    if (!u(x) || x > max) return false;
    v = static_cast<T>(x);
    return true;
  }
  bool s(int64_t& v) {
    uint64_t x;
    if (!u(x)) return false;
    v = static_cast<int64_t>(x >> 1) ^ -static_cast<int64_t>(x & 1);
    return true;
  }
  bool f(float& v) {
    if (in_.size() - pos_ < 4) return false;
    uint32_t b = 0;
    for (int i = 0; i < 4; ++i) b |= static_cast<uint32_t>(static_cast<uint8_t>(in_[pos_++])) << (8 * i);
    std::memcpy(&v, &b, 4);
    return true;
  }
  bool t(std::string& v) {
    size_t n;
    if (!u(n, in_.size() - pos_)) return false;
    v.assign(in_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  size_t left() const { return in_.size() - pos_; }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

bool keyEvent(ReplayEvent::Kind k) { return k <= ReplayEvent::Kind::KeyRepeat; }
bool pointerEvent(ReplayEvent::Kind k) { return k >= ReplayEvent::Kind::PointerDown && k <= ReplayEvent::Kind::PointerUp; }
bool textEvent(ReplayEvent::Kind k) {
  return k == ReplayEvent::Kind::Text || k == ReplayEvent::Kind::Click || k == ReplayEvent::Kind::Game;
}

std::string body(const Replay& r) {
  Writer w;
  w.u(r.random.seed);
  w.u(r.random.drawn);
  w.u(r.random.scripted.size());
  for (auto& [n, vals] : r.random.scripted) {
    w.u(static_cast<uint64_t>(n));
    w.u(vals.size());
    for (int v : vals) w.u(static_cast<uint64_t>(v));
  }
  w.u(static_cast<uint64_t>(r.screenWidth));
  w.u(static_cast<uint64_t>(r.screenHeight));
  w.u(r.heldAtStart.keys);
  w.u(r.heldAtStart.pointer ? 1 : 0);
  w.f(r.heldAtStart.position.x);
  w.f(r.heldAtStart.position.y);
  w.u(r.notes.size());
  for (auto& [k, v] : r.notes) {
    w.t(k);
    w.t(v);
  }
  // Frame times: a window's are whole milliseconds, a headless run's one value, so a small
  // table and an index per frame compress to a few bits a frame.
  std::vector<float> table;
  std::vector<uint32_t> index;
  index.reserve(r.frameTimes.size());
  for (float dt : r.frameTimes) {
    size_t i = 0;
    while (i < table.size() && std::memcmp(&table[i], &dt, 4) != 0) ++i;
    if (i == table.size()) table.push_back(dt);
    index.push_back(static_cast<uint32_t>(i));
  }
  w.u(table.size());
  for (float v : table) w.f(v);
  w.u(r.frameTimes.size());
  if (table.size() > 1)
    for (uint32_t i : index) w.u(i);
  w.u(r.events.size());
  int32_t last = 0;
  for (auto& e : r.events) {
    w.u(static_cast<uint64_t>(e.frame - last));
    last = e.frame;
    w.u(static_cast<uint64_t>(e.kind));
    if (keyEvent(e.kind)) w.u(static_cast<uint64_t>(e.key));
    else if (pointerEvent(e.kind) || e.kind == ReplayEvent::Kind::Screen) {
      w.f(e.x);
      w.f(e.y);
    } else if (textEvent(e.kind)) w.t(r.textOf(e));
  }
  w.u(r.checks.size());
  last = 0;
  for (auto& c : r.checks) {
    w.u(static_cast<uint64_t>(c.frame - last));
    last = c.frame;
    w.u(c.digest);
  }
  return w.out;
}

bool parseBody(std::string_view in, Replay& r, std::string& error) {
  Reader rd(in);
  auto bad = [&](const char* what) {
    error = std::string("damaged: ") + what;
    return false;
  };
  uint64_t n;
  if (!rd.u(r.random.seed, 0xffffffffu) || !rd.u(r.random.drawn, Random::kMaxDrawn)) return bad("random state");
  if (!rd.u(n, rd.left())) return bad("scripted draws");
  for (uint64_t i = 0; i < n; ++i) {
    int range;
    size_t count;
    if (!rd.u(range, 1u << 30) || range <= 0 || !rd.u(count, rd.left())) return bad("scripted draws");
    std::vector<int> vals(count);
    for (auto& v : vals)
      if (!rd.u(v, static_cast<uint64_t>(range - 1))) return bad("scripted draws");
    r.random.scripted.push_back({range, std::move(vals)});
  }
  if (!rd.u(r.screenWidth, 1u << 16) || !rd.u(r.screenHeight, 1u << 16) || r.screenWidth == 0 || r.screenHeight == 0)
    return bad("screen size");
  int pointer;
  if (!rd.u(r.heldAtStart.keys, (1u << static_cast<int>(Key::Count)) - 1) || !rd.u(pointer, 1) ||
      !rd.f(r.heldAtStart.position.x) || !rd.f(r.heldAtStart.position.y))
    return bad("input at the start");
  r.heldAtStart.pointer = pointer == 1;
  if (!rd.u(n, rd.left())) return bad("notes");
  for (uint64_t i = 0; i < n; ++i) {
    std::string k, v;
    if (!rd.t(k) || !rd.t(v)) return bad("notes");
    r.notes[k] = v;
  }
  size_t tableSize, frames;
  // A game of no frames has no frame times at all: an empty table, and nothing else.
  if (!rd.u(tableSize, rd.left() / 4)) return bad("frame times");
  std::vector<float> table(tableSize);
  for (auto& v : table)
    if (!rd.f(v) || !(v >= 0.0f && v <= 10.0f)) return bad("frame times");
  if (!rd.u(frames, kMaxFrames) || (tableSize == 0) != (frames == 0)) return bad("frame times");
  if (tableSize > 1 && frames > rd.left()) return bad("frame times");
  r.frameTimes.resize(frames, frames ? table[0] : 0.0f);
  if (tableSize > 1)
    for (auto& dt : r.frameTimes) {
      size_t i;
      if (!rd.u(i, tableSize - 1)) return bad("frame times");
      dt = table[i];
    }
  if (!rd.u(n, rd.left())) return bad("events");
  r.events.reserve(n);
  int64_t frame = 0;
  for (uint64_t i = 0; i < n; ++i) {
    ReplayEvent e;
    uint64_t step;
    int kind;
    if (!rd.u(step, frames) || !rd.u(kind, static_cast<uint64_t>(ReplayEvent::Kind::Count) - 1)) return bad("events");
    frame += static_cast<int64_t>(step);
    if (frame >= static_cast<int64_t>(frames)) return bad("an event after the last frame");
    e.frame = static_cast<int32_t>(frame);
    e.kind = static_cast<ReplayEvent::Kind>(kind);
    if (keyEvent(e.kind)) {
      int key;
      if (!rd.u(key, static_cast<uint64_t>(Key::Count) - 1)) return bad("events");
      e.key = static_cast<Key>(key);
    } else if (pointerEvent(e.kind)) {
      if (!rd.f(e.x) || !rd.f(e.y)) return bad("events");
    } else if (e.kind == ReplayEvent::Kind::Screen) {
      // Whole pixels within the start's bounds: the player makes an int of them.
      auto pixels = [](float v) { return v >= 1.0f && v <= 65536.0f && v == std::floor(v); };
      if (!rd.f(e.x) || !rd.f(e.y) || !pixels(e.x) || !pixels(e.y)) return bad("screen size");
    } else if (textEvent(e.kind)) {
      std::string t;
      if (!rd.t(t)) return bad("events");
      e.textAt = static_cast<uint32_t>(r.texts.size());
      e.textLength = static_cast<uint32_t>(t.size());
      r.texts += t;
    }
    r.events.push_back(e);
  }
  if (!rd.u(n, rd.left())) return bad("checks");
  r.checks.reserve(n);
  frame = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t step;
    ReplayCheck c;
    if (!rd.u(step, frames) || !rd.u(c.digest, 255)) return bad("checks");
    frame += static_cast<int64_t>(step);
    if (frame >= static_cast<int64_t>(frames)) return bad("a check after the last frame");
    c.frame = static_cast<int32_t>(frame);
    r.checks.push_back(c);
  }
  if (rd.left() != 0) return bad("bytes after the end");
  return true;
}

}  // namespace

std::string_view Replay::textOf(const ReplayEvent& e) const {
  if (e.textAt > texts.size() || e.textLength > texts.size() - e.textAt) return {};
  return std::string_view(texts).substr(e.textAt, e.textLength);
}

std::string Replay::note(const std::string& name, const std::string& def) const {
  auto it = notes.find(name);
  return it == notes.end() ? def : it->second;
}

std::string encodeReplay(const Replay& r) {
  const std::string raw = body(r);
  uLongf size = compressBound(raw.size());
  std::string out(sizeof kMagic + 1 + 4 + size, '\0');
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  out[4] = static_cast<char>(Replay::kVersion);
  // The length of the uncompressed part, so that the reader knows what to make room for.
  for (int i = 0; i < 4; ++i) out[5 + i] = static_cast<char>((raw.size() >> (8 * i)) & 0xff);
  auto* dst = reinterpret_cast<Bytef*>(out.data() + 9);
  compress2(dst, &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  out.resize(9 + size);
  return out;
}

bool decodeReplay(std::string_view bytes, Replay& out, std::string& error) {
  out = Replay();
  if (bytes.size() > Replay::kMaxFileBytes) {
    error = "too large for a replay";
    return false;
  }
  if (bytes.size() < 9 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a replay file";
    return false;
  }
  const auto version = static_cast<uint8_t>(bytes[4]);
  if (version != Replay::kVersion) {
    error = "unknown version " + std::to_string(version);
    return false;
  }
  size_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<size_t>(static_cast<uint8_t>(bytes[5 + i])) << (8 * i);
  if (size > kMaxBody) {
    error = "damaged: length";
    return false;
  }
  std::string raw(size, '\0');
  uLongf got = size;
  uLong used = bytes.size() - 9;
  if (uncompress2(reinterpret_cast<Bytef*>(raw.data()), &got, reinterpret_cast<const Bytef*>(bytes.data() + 9),
                  &used) != Z_OK ||
      got != size) {
    error = "damaged: compressed data";
    return false;
  }
  // The compressed stream ends where the file does: bytes after it are damage too.
  if (used != bytes.size() - 9) {
    error = "damaged: bytes after the end";
    return false;
  }
  if (!parseBody(raw, out, error)) {
    out = Replay();
    return false;
  }
  return true;
}

}  // namespace eng
