#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace velnor {

class NesneTaban;
class ParaMenuButon;

// A power-up of the shop: a press pays its price in coins, closes the shop panel and, 0.8 s
// later, changes the game. A player who cannot pay is offered the coins video instead.
// The four power-ups differ only in their effect.
class ParaliGuc : public eng::Component {
 public:
  static constexpr float kEtkiGecikmesi = 0.8f;

  int32_t Bedel = 0;  // price in coins
  eng::Ref<velnor::ParaMenuButon> ParaMenuButon;

  // The purchase; started by the button on its own object.
  eng::Routine Islem();

  void start() override;

 protected:
  explicit ParaliGuc(int32_t bedel) : Bedel(bedel) {}
  // Right after paying; true when it raised the game's hold, which the effect lowers (the
  // earthquake holds the game from here).
  virtual bool Odendi() { return false; }
  virtual void Etki() = 0;
  // The piece in play is thrown away and a new one starts, of the queued kind `tur` or
  // (without one) a newly drawn kind.
  static void YeniParca(std::shared_ptr<NesneTaban> tur);
};

}  // namespace velnor
