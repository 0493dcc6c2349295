/*
 * Arms a delayed request at level start, then asks the review service for its dialog in two steps,
 * each polled once a frame: first the review info, then the launch, which needs that info. The
 * saved flag and the pending handle together keep a further level start from arming a second
 * request.
 */
#include "ads/Scripts/RateUsRequest.h"

#include <nlohmann/json.hpp>

#include "ads/Scripts/PublishingLink.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "services/review/review_service.h"

namespace Tandrel {

void RateUsRequest::Start() { GameManager::Instance()->GameStart.Add(this, &RateUsRequest::OnGameStart); }

void RateUsRequest::OnGameStart() {
  if (PrefManager::IsRateUsRequested() || pendingRequest.IsPending()) return;
  // Game time: a pause lengthens the wait.
  pendingRequest = engine::DelayedCall(
      static_cast<float>(AdsRemote::RateUsRequestDelay()),
      [this] {
        PrefManager::SetRateUsRequested(true);
        AndroidRequestRate();
      },
      this);
}

// Does nothing while the object is inactive in the hierarchy.
void RateUsRequest::AndroidRequestRate() {
  if (gameObject().activeInHierarchy()) StartSequence(RequestAndroid());
}

engine::Sequence RateUsRequest::RequestAndroid() {
  engine::Trace::Emit("rate_us", {{"phase", "requested"}});
  services::ReviewService& reviewManager = services::ReviewService::Of(engine::World::Current());
  auto request = reviewManager.RequestReviewFlow();
  while (!request->isDone) co_await engine::NextFrame{};
  // The launch dereferences info, so a request that ends without it stops here even when its error
  // code reads NoError.
  if (request->error != services::ReviewErrorCode::NoError || !request->info) {
    engine::LogWarning(std::string("Rate us request failed: ") + services::ReviewErrorName(request->error));
    co_return;
  }
  auto launch = reviewManager.LaunchReviewFlow(*request->info);
  while (!launch->isDone) co_await engine::NextFrame{};
  if (launch->error != services::ReviewErrorCode::NoError)
    engine::LogWarning(std::string("Rate us launch failed: ") + services::ReviewErrorName(launch->error));
}

}  // namespace Tandrel
