/*
 * Simulates a review flow in two timed steps, a request and a launch. Each call queues a pending
 * entry and returns a shared operation that the caller polls; BeginFrame completes the entry once
 * its due time has passed. A successful request yields the info whose id the launch needs. The
 * outcome is settled when the call is made, so settings changed later do not affect operations
 * already queued.
 */
#include "services/review/review_service.h"

#include <utility>

#include "engine/core/world.h"

namespace services {

const char* ReviewErrorName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
    case ReviewErrorCode::NetworkError: return "NetworkError";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::InternalError: return "InternalError";
  }
  return "Unknown";
}

ReviewService::ReviewService(engine::World& world, ReviewServiceSettings settings)
    : world_(world), settings_(std::move(settings)) {}

ReviewService& ReviewService::Of(engine::World& world) {
  if (auto* found = world.GetSystem<ReviewService>()) return *found;
  return world.AddSystem<ReviewService>(world);
}

// Takes the front code out of the settings' own list, so each scripted error is used once:
// {NetworkError, NoError} fails the first call and lets the second pass.
ReviewErrorCode ReviewService::NextError(std::vector<ReviewErrorCode>& errors) {
  if (errors.empty()) return ReviewErrorCode::NoError;
  ReviewErrorCode code = errors.front();
  errors.erase(errors.begin());
  return code;
}

std::shared_ptr<ReviewOperation> ReviewService::RequestReviewFlow() {
  ++requests_;
  auto op = std::make_shared<ReviewOperation>();
  pending_.push_back({world_.time().unscaledTime + settings_.latency, op, NextError(settings_.requestErrors), false});
  return op;
}

std::shared_ptr<ReviewOperation> ReviewService::LaunchReviewFlow(const ReviewInfo& info) {
  auto op = std::make_shared<ReviewOperation>();
  ReviewErrorCode error = NextError(settings_.launchErrors);
  // Issued ids start at 1, so a default ReviewInfo with id 0 is refused. A scripted error takes
  // precedence over this one.
  if (info.id <= 0 && error == ReviewErrorCode::NoError) error = ReviewErrorCode::InvalidRequest;
  pending_.push_back({world_.time().unscaledTime + settings_.latency, op, error, true});
  return op;
}

void ReviewService::BeginFrame() {
  const double now = world_.time().unscaledTime;
  for (size_t i = 0; i < pending_.size();) {
    // The small tolerance keeps rounding in the summed time from delaying completion by a frame.
    if (pending_[i].due > now + 1e-9) {
      ++i;
      continue;
    }
    Pending p = std::move(pending_[i]);
    // The next entry slides into this slot, so the index stays put.
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    p.operation->error = p.error;
    if (p.error == ReviewErrorCode::NoError) {
      if (p.launch) ++dialogsShown_;
      else p.operation->info = std::make_shared<ReviewInfo>(ReviewInfo{nextInfo_++});
    }
    p.operation->isDone = true;
  }
}

}  // namespace services
