/*
 * Opens the rating panel and runs the store's review flow. start() hides the panel and wires the
 * button that shows it, while update() adds up frame time and, past three seconds, raises a
 * counter held in Tercihler, so the count carries on from one showing to the next.
 * RequestReviews() uses neither of them: it is a coroutine that moves on only while a host runs
 * it.
 */
#include "ads/IARManager.h"

#include <string>

#include "common/Arayuz.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/ReviewService.h"
#include "fx/Ses.h"
#include "prefs/Tercihler.h"

namespace velnor {

void IARManager::start() {
  if (auto* p = oylaPanel.get()) p->setActive(false);
  bagla(oylaButon, [this] {
    if (auto* p = oylaPanel.get()) p->setActive(true);
    Ses::Menu();
  });
}

void IARManager::update() {
  gecenZaman += eng::deltaTime();
  // calistirildi limits this to one count per component, since the time stays above three seconds
  // afterwards.
  if (gecenZaman > 3.0f && !calistirildi) {
    calistirildi = true;
    const int32_t n = Tercihler::CalistirmaSayisi();
    Tercihler::CalistirmaSayisi(n + 1);
    eng::log("3sn işlemi çalıştırıldı, sayac: " + std::to_string(n));
    // n is the value before the increment, so the panel opens as the counter goes from 10 to 11
    // and from 20 to 21.
    if (n == 10 || n == 20)
      if (auto* p = oylaPanel.get()) p->setActive(true);
  }
}

eng::Routine IARManager::RequestReviews() {
  eng::ReviewService* servis = eng::engine().review;
  if (!servis) {
    eng::log("no review service");
    co_return;
  }
  std::shared_ptr<eng::ReviewManager> yonetici = servis->createReviewManager();
  eng::log("RequestReviews");
  eng::ReviewOperationPtr istek = yonetici->requestReviewFlow();
  auto istekBitti = eng::waitUntil([istek] { return istek->done(); });
  co_await istekBitti;
  if (istek->error() != eng::reviewerror::kNoError) {
    eng::log(std::to_string(istek->error()));
    co_return;
  }
  const std::optional<eng::ReviewInfo> bilgi = istek->info();
  eng::log("LaunchReview");
  // A request can finish without an error and still carry no information; dereferencing the empty
  // optional below would be undefined.
  if (!bilgi) {
    eng::log("The review information is absent");
    co_return;
  }
  eng::log("LaunchReview çalıştı");
  eng::ReviewOperationPtr acilis = yonetici->launchReviewFlow(*bilgi);
  auto acilisBitti = eng::waitUntil([acilis] { return acilis->done(); });
  co_await acilisBitti;
  if (acilis->error() != eng::reviewerror::kNoError) eng::log(std::to_string(acilis->error()));
}

}  // namespace velnor
