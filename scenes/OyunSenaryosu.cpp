// The play field's additions to the headless scenario language and to the state dump.
//
//   board ROW TEXT     after the first scene's set-up, before its first frame: row ROW
//                      (0 top .. 17 bottom) holds TEXT, 15 characters for the absolute
//                      columns 0 .. 14: '.' empty, 'X' a box, 'N' a box named "NOKTA".
//                      The first board line clears the whole board (the opening rows go),
//                      so a scenario with board lines starts from exactly the rows it gives.
//                      Boxes are stored as they stand: rows 0 .. 3 do not end the game.
//   platform android   the phone build's platform flag: vibrations carry their lengths.
//
// Random draws of a game, in order (script them with "random N v1 v2 ..."):
//   - the piece kinds: "random 28 ..." feeds the weighted draw (0 Cubuk, 1-2 Kare, 3-7 Z,
//     8-12 Z_Ters, 13-17 T, 18-22 L, 23-27 L_Ters). The first 25 draws announce the 25
//     opening boxes, the 26th is the first falling piece, the 27th the piece after it (shown
//     in the preview), and each later piece draws one more;
//   - every kind draw is followed by a texture draw over the number of box textures;
//   - each opening box's column is drawn over the columns still free in its row
//     (15, 14, ... for row 17; 15, 14, ... for rows 16 and 15).
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Tool.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/Engine.h"
#include "engine/core/ScenarioHooks.h"
#include "engine/render/MeshRenderer.h"
#include "online/GUI_SkorListesi.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Tercihler.h"
#include "replay/OyunKaydi.h"
#include "scenes/Builders.h"

namespace velnor {

namespace {

bool boardCleared = false;

std::string checkBoard(const std::vector<std::string>& a) {
  if (a.size() != 2) return "board needs a row (0 .. 17) and 15 characters of . X N";
  int row = -1;
  try {
    size_t used = 0;
    row = std::stoi(a[0], &used);
    if (used != a[0].size()) row = -1;
  } catch (...) {
    row = -1;
  }
  if (row < 0 || row > 17) return "board row must be 0 .. 17";
  if (a[1].size() != 15 || a[1].find_first_not_of(".XN") != std::string::npos)
    return "board row text must be 15 characters of . X N";
  return "";
}

void applyBoard(const std::vector<std::string>& a) {
  Map* map = Map::AktifMap.get();
  Oyun* oyun = Oyun::AktifOyun.get();
  if (!map || !oyun || !oyun->IlkKutu) return;
  auto& k = map->Kutular;
  if (!boardCleared) {
    boardCleared = true;
    for (int r = 0; r < k.Boy(); ++r)
      for (int c = 0; c < k.En(); ++c)
        if (eng::GameObject* g = k.getNesne(c, r)) {
          k.setNesne(c, r, nullptr);
          eng::destroy(*g);
        }
  }
  const int row = std::stoi(a[0]);
  for (int c = 0; c < k.En(); ++c) {
    if (eng::GameObject* old = k.getNesne(c, row)) {
      k.setNesne(c, row, nullptr);
      eng::destroy(*old);
    }
    const char ch = a[1][static_cast<size_t>(c)];
    if (ch == '.') continue;
    eng::GameObject& box = eng::instantiate(*oyun->IlkKutu, &map->gameObject());
    if (ch == 'N') box.name = "NOKTA";
    // A fixed texture per cell: the scripted random draws stay the game's own.
    if (!oyun->NesneKaplama.empty())
      if (auto* r = box.getComponent<eng::MeshRenderer>())
        r->material.mainTexture = oyun->NesneKaplama[static_cast<size_t>(row * k.En() + c) % oyun->NesneKaplama.size()];
    box.transform().setLocalPosition({0.0f, static_cast<float>(k.Boy() - 1 - row), 0.0f});
    k.setNesne(c, row, &box);
  }
  map->Sirala();
  if (Nesne* n = Nesne::AktifNesne.get()) n->IzdisumAyarla();
  // The game's replay starts from the same board.
  OyunKaydi::NotEt("board " + a[0] + " " + a[1]);
}

// The rows a replay lays at its first frame's set-up, and the hook they wait in front of.
struct ReplayedRows {
  std::vector<std::vector<std::string>> rows;
  std::function<void()> before;
  bool waiting = false;
};
ReplayedRows& replayedRows() {
  static ReplayedRows r;
  return r;
}

// A replay of a game that started from board lines lays them again where they were laid:
// after the first set-up of its first frame. The hook is taken over once per game and put
// back as it was found before the rows are laid.
void replayBoard(std::string_view note) {
  std::vector<std::string> words;
  for (size_t i = 0; i < note.size();) {
    const size_t end = std::min(note.find(' ', i), note.size());
    if (end > i) words.emplace_back(note.substr(i, end - i));
    i = end + 1;
  }
  if (words.size() != 3 || !checkBoard({words[1], words[2]}).empty()) return;
  // The hook runs in a run's first frame only: a game watched later has no set-up to wait for.
  auto& e = eng::engine();
  if (e.frameCount() != 0) return;
  ReplayedRows& w = replayedRows();
  if (!w.waiting) {
    w.waiting = true;
    w.before = std::move(e.onFirstFrameSetUp);
    // Captures nothing: putting the hook back ends this closure while it runs.
    e.onFirstFrameSetUp = [] {
      ReplayedRows& w = replayedRows();
      auto before = std::move(w.before);
      auto laid = std::move(w.rows);
      w.rows.clear();
      w.waiting = false;
      eng::engine().onFirstFrameSetUp = before;
      if (before) before();
      for (auto& r : laid) applyBoard(r);
    };
  }
  w.rows.push_back({words[1], words[2]});
}

nlohmann::json kindName(const std::shared_ptr<NesneTaban>& t) { return t ? nlohmann::json(t->Ad()) : nlohmann::json(); }

void writeState(nlohmann::json& st) {
  Map* map = Map::AktifMap.get();
  Oyun* oyun = Oyun::AktifOyun.get();
  if (map) {
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < map->Kutular.Boy(); ++r) {
      std::string line;
      for (int c = 0; c < map->Kutular.En(); ++c) {
        eng::GameObject* g = map->Kutular.getNesne(c, r);
        line += !g ? '.' : g->name == "NOKTA" ? 'N' : 'X';
      }
      rows.push_back(line);
    }
    st["board"] = rows;
    st["odakX"] = map->OdakX;
    st["boardAngle"] = map->transform().eulerAngles().y;
  } else {
    st["board"] = nullptr;
    st["odakX"] = nullptr;
    st["boardAngle"] = nullptr;
  }
  Nesne* n = Nesne::AktifNesne.get();
  if (n && !n->gameObject().destroyed() && n->secilenNesneTuru)
    st["piece"] = {{"kind", n->secilenNesneTuru->Ad()},
                   {"state", n->secilenHal},
                   {"height", n->Yukseklik},
                   {"fastDrop", n->HizliIndir}};
  else
    st["piece"] = nullptr;
  if (oyun) {
    st["next"] = kindName(oyun->SonrakiNesne);
    st["score"] = oyun->Puan();
    st["lines"] = oyun->YokEdilenCubukSayisi();
    st["level"] = oyun->Seviye();
    st["time"] = oyun->GecenZaman;
    st["held"] = oyun->Duraklat();
    st["gameOver"] = oyun->OyunBitti;
  } else {
    for (const char* key : {"next", "score", "lines", "level", "time", "held", "gameOver"}) st[key] = nullptr;
  }
  st["coins"] = Tercihler::Para();
  st["result"] = {{"OyunSonucu", GUI_SkorListesi::OyunSonucu},
                  {"Puan", GUI_SkorListesi::Puan},
                  {"Seviye", GUI_SkorListesi::Seviye},
                  {"Sure", GUI_SkorListesi::Sure}};
}

}  // namespace

void registerPlayFieldScenario() {
  static bool registered = false;
  if (registered) return;
  registered = true;

  eng::ScenarioDirective board;
  board.when = eng::ScenarioDirective::When::AfterFirstSetUp;
  board.check = checkBoard;
  board.apply = applyBoard;
  eng::registerScenarioDirective("board", board);

  eng::ScenarioDirective platform;
  platform.when = eng::ScenarioDirective::When::BeforeStart;
  platform.check = [](const std::vector<std::string>& a) -> std::string {
    return a.size() == 1 && a[0] == "android" ? "" : "platform takes one word: android";
  };
  platform.apply = [](const std::vector<std::string>&) { Tool::isAndroid = true; };
  eng::registerScenarioDirective("platform", platform);

  eng::registerStateWriter(writeState);
  OyunKaydi::NotOkuyucu("board", replayBoard);
  // Every run starts with the opening rows until its first board line (the platform flag
  // is put back by its own module).
  eng::registerProcessResetHook([] {
    boardCleared = false;
    replayedRows() = ReplayedRows();
  });
}

}  // namespace velnor
