/*
 * Hooks a poll of the engine's current HTTP service into its frame, once, however many services
 * are made.
 */
#include "engine/platform/HttpService.h"

#include "engine/core/Engine.h"

namespace eng {

HttpService::HttpService() {
  static const bool wired = [] {
    engine().setStep(Engine::Step::Services, [] {
      if (HttpService* h = engine().http) h->poll();
    });
    return true;
  }();
  (void)wired;
}

}  // namespace eng
