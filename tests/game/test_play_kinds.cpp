// The piece catalogue and the weighted draw of the session.
#include <functional>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "play/Cubuk.h"
#include "play/Kare.h"
#include "play/L.h"
#include "play/L_Ters.h"
#include "play/Nokta.h"
#include "play/T.h"
#include "play/Z.h"
#include "play/Z_Ters.h"
#include "test_play_support.h"

using velnor::NesneTaban;
using velnor::Sekil;

namespace {

// "XX../.X.." style, rows top down.
std::string draw(const Sekil& s) {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    if (r) out += '/';
    // Sekil is indexed row first, then column, the other way round from getNesne(column, row) on
    // the board.
    for (int c = 0; c < 4; ++c) out += s[r][c] ? 'X' : '.';
  }
  return out;
}

// One catalogue entry. It carries a factory, not a finished piece, because the test needs two
// separate constructions of the same kind to compare.
struct KindCase {
  std::function<std::shared_ptr<NesneTaban>()> make;
  std::string name;
  int weight;
  std::string preview;
  std::vector<std::string> states;
};

// GoogleTest picks this overload up by argument-dependent lookup, so it has to stay in the same
// namespace as KindCase.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class NesneKatalog : public ::testing::TestWithParam<KindCase> {};

TEST_P(NesneKatalog, WeightPreviewAndStatesInRotationOrder) {
  const KindCase& c = GetParam();
  auto k = c.make();
  EXPECT_EQ(k->Ad(), c.name);
  EXPECT_EQ(k->Sans, c.weight);
  EXPECT_EQ(draw(k->GorunenHal), c.preview);
  std::vector<std::string> states;
  for (auto& h : k->Haller) states.push_back(draw(h));
  // Comparing whole vectors also checks the number of states, so a missing, extra or reordered
  // rotation fails here.
  EXPECT_EQ(states, c.states);
  // Every state rests on row 3: a piece at height 0 reaches down to board row 3 whatever
  // its state, so turning never lifts it and a fast drop scores the same in every state.
  for (size_t i = 0; i < k->Haller.size(); ++i) {
    const auto& last = k->Haller[i][3];
    EXPECT_TRUE(last[0] || last[1] || last[2] || last[3]) << "state " << i;
  }
  // Every construction has grids of its own.
  auto other = c.make();
  // The top left cell is empty in the first state of every kind, so the flip fills it. If the two
  // constructions shared a grid, k's drawing would begin with "X..." and the next check would
  // fail.
  other->Haller[0][0][0] = !other->Haller[0][0][0];
  EXPECT_EQ(draw(k->Haller[0]), c.states[0]);
}

// Defers construction until the test calls it. The lambda's shared_ptr<K> converts to
// shared_ptr<NesneTaban>, so K must derive from NesneTaban.
template <class K>
std::function<std::shared_ptr<NesneTaban>()> maker() {
  return [] { return std::make_shared<K>(); };
}

// In each entry the preview is the first state drawn one row higher: Kare fills rows 1 and 2 in
// the preview, rows 2 and 3 in play. The kind's name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Nesne, NesneKatalog,
    ::testing::Values(
        KindCase{maker<velnor::Cubuk>(), "Cubuk", 1, "..../..../XXXX/....", {"..../..../..../XXXX", ".X../.X../.X../.X.."}},
        KindCase{maker<velnor::Kare>(), "Kare", 2, "..../.XX./.XX./....", {"..../..../.XX./.XX."}},
        KindCase{maker<velnor::Z>(), "Z", 5, "..../XX../.XX./....", {"..../..../XX../.XX.", "..../..X./.XX./.X.."}},
        KindCase{maker<velnor::Z_Ters>(), "Z_Ters", 5, "..../.XX./XX../....",
                 {"..../..../.XX./XX..", "..../.X../.XX./..X."}},
        KindCase{maker<velnor::T>(), "T", 5, "..../XXX./.X../....",
                 {"..../..../XXX./.X..", "..../.X../.XX./.X..", "..../..../.X../XXX.", "..../.X../XX../.X.."}},
        KindCase{maker<velnor::L>(), "L", 5, "..../XXX./..X./....",
                 {"..../..../XXX./..X.", "..../.XX./.X../.X..", "..../..../X.../XXX.", "..../.X../.X../XX.."}},
        KindCase{maker<velnor::L_Ters>(), "L_Ters", 5, "..../XXX./X.../....",
                 {"..../..../XXX./X...", "..../.X../.X../.XX.", "..../..../..X./XXX.", "..../XX../.X../.X.."}},
        KindCase{maker<velnor::Nokta>(), "Nokta", 1, "..../..../.X../....", {"..../..../..../.X.."}}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return i.param.name; });

class NesneCekilis : public playtest::PlayTest {};

TEST_F(NesneCekilis, WeightedDrawWalksTheListInOrder) {
  start({"T"});
  velnor::Oyun& o = oyun();
  std::vector<std::string> order;
  for (auto& k : o.NesneTurleri) order.push_back(k->Ad());
  EXPECT_THAT(order, ::testing::ElementsAre("Cubuk", "Kare", "Z", "Z_Ters", "T", "L", "L_Ters"));
  // 1 + 2 + 5 * 5 = 28. Nokta has a weight too but is not in this list, so it adds nothing.
  EXPECT_EQ(o.ToplamSans, 28);
  // Both ends of each kind's range. The weights add up in list order: Cubuk owns 0, Kare 1 and 2,
  // Z 3 to 7, and so on to L_Ters with 23 to 27. Changing a weight or the order shifts every range
  // after it.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "Cubuk"}, {1, "Kare"},    {2, "Kare"}, {3, "Z"},  {7, "Z"},  {8, "Z_Ters"}, {12, "Z_Ters"},
      {13, "T"},    {17, "T"},      {18, "L"},   {22, "L"}, {23, "L_Ters"}, {27, "L_Ters"}};
  for (auto& [r, kind] : cases) {
    eng::random().script(28, {r});
    EXPECT_EQ(o.nesneSec()->Ad(), kind) << "r = " << r;
  }
  // Draws from 0 to 27 must all find their kind by weight, without the message the fallback logs.
  EXPECT_FALSE(rec.logged("nesneSec"));
}

TEST_F(NesneCekilis, DrawBeyondTheListsWeightIsLoggedAndFallsBackByPosition) {
  start({"T"});
  oyun().ToplamSans = 40;  // a list that disagrees with its total
  // 37 lies past the 28 the weights really cover, so no kind's range holds it. Positions count
  // from 0, which makes Z the third entry.
  eng::random().script(40, {37});
  EXPECT_EQ(oyun().nesneSec()->Ad(), "Z");  // position 37 mod 7 = 2
  EXPECT_THAT(events().logs(), ::testing::Contains("nesneSec fonksiyonunda beklenmeyen bir durum oluştu!"));
}

}  // namespace
