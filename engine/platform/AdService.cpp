/*
 * Public advert calls write a trace record through the engine, then pass to the protected virtual
 * a network implements. The record comes first, so a request is traced even when the network fails
 * it; calling a virtual directly leaves no trace.
 */
#include "engine/platform/AdService.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace eng {

namespace {
// Every request the game makes goes to the trace, whichever network answers it.
void traceAd(const char* unit, const char* action) { engine().record({{"kind", "ad"}, {"unit", unit}, {"action", action}}); }
}  // namespace

std::string AdError::toString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

void RewardedAd::load(const AdRequest& request) {
  // `unit` names the kind of advert, not unitId(), so two videos look alike in the trace.
  traceAd("video", "load");
  startLoad(request);
}

void RewardedAd::show() {
  traceAd("video", "show");
  startShow();
}

void RewardedInterstitialAd::show(std::function<void(const AdReward&)> onReward) {
  traceAd("interstitial", "show");
  startShow(std::move(onReward));
}

void AdService::setLanguage(const std::string& code) {
  engine().record({{"kind", "ad"}, {"unit", "all"}, {"action", "language"}, {"language", code}});
  languageChanged(code);
}

void AdService::loadRewardedInterstitial(const std::string& unitId, const AdRequest& request, InterstitialLoaded done) {
  traceAd("interstitial", "load");
  startInterstitialLoad(unitId, request, std::move(done));
}

}  // namespace eng
