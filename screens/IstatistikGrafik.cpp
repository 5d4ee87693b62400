/*
 * Replaces the chart's bars with new ones for the latest scores. Ciz first stores the scores and
 * removes the old bars, then lays out new ones from the left. Without a rectangle or scores it
 * stops in between, which leaves the chart empty.
 */
#include "screens/IstatistikGrafik.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace velnor {

void IstatistikGrafik::Ciz(const std::vector<int32_t>& puanlar) {
  // 53 scores give 3, so the three oldest are skipped.
  const size_t ilk = puanlar.size() > static_cast<size_t>(kEnFazla) ? puanlar.size() - kEnFazla : 0;
  puanlar_.assign(puanlar.begin() + static_cast<std::ptrdiff_t>(ilk), puanlar.end());
  // Backwards, because removing a child shifts those after it; the name prefix spares other
  // children.
  for (int i = gameObject().childCount() - 1; i >= 0; --i)
    if (gameObject().child(i).name.rfind("Sutun", 0) == 0) eng::destroyImmediate(gameObject().child(i));

  const auto* alan = gameObject().getComponent<eng::UiRect>();
  if (!alan || puanlar_.empty()) return;
  const float genislik = alan->size.x, yukseklik = alan->size.y - kUstPay;
  // Divided by the limit, not the count, so bars keep their width: 500 across gives a step of 10
  // and bars of 7.
  const float aralik = genislik / static_cast<float>(kEnFazla);
  const int32_t enYuksek = std::max<int32_t>(1, *std::max_element(puanlar_.begin(), puanlar_.end()));
  for (size_t i = 0; i < puanlar_.size(); ++i) {
    const float oran = puanlar_[i] > 0 ? static_cast<float>(puanlar_[i]) / static_cast<float>(enYuksek) : 0.0f;
    auto& sutun = eng::createObject("Sutun" + std::to_string(i + 1), &gameObject());
    auto& r = sutun.addComponent<eng::UiRect>();
    r.anchor = {0.0f, 0.0f};
    r.pivot = {0.0f, 0.0f};
    r.raycastTarget = false;
    r.position = {aralik * (static_cast<float>(i) + 0.15f), 0.0f};
    r.size = {aralik * 0.7f, std::max(4.0f, oran * yukseklik)};
    sutun.addComponent<eng::Image>().color = i + 1 == puanlar_.size() ? SonRenk : Renk;
  }
}

}  // namespace velnor
