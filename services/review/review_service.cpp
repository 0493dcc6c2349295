/*
 * Plays the part of a review facility with operations that the caller holds and polls. Requests
 * and launches only queue an entry whose error is settled at the call, and BeginFrame completes it
 * once the latency has passed. A successful request yields a ReviewInfo with an id, which the
 * launch needs to open the dialog. Answer then closes the dialog and ends that launch.
 */
#include "services/review/review_service.h"

#include <algorithm>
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
  ReviewServiceSettings settings;
  // On the wall clock a person is playing: the dialog waits for an answer.
  settings.waitForPlayer = !world.time().manualClock;
  return world.AddSystem<ReviewService>(world, settings);
}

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
  // Ids start at 1, so a default ReviewInfo is refused. A configured error takes precedence, and
  // is used up even when the id is bad.
  if (info.id <= 0 && error == ReviewErrorCode::NoError) error = ReviewErrorCode::InvalidRequest;
  pending_.push_back({world_.time().unscaledTime + settings_.latency, op, error, true});
  return op;
}

void ReviewService::Answer(int stars) {
  if (!dialog_) return;
  // An answer of 7 is stored as 5 and one of -2 as 0.
  lastAnswer_ = std::clamp(stars, 0, 5);
  dialog_->error = ReviewErrorCode::NoError;
  dialog_->isDone = true;
  dialog_.reset();
}

void ReviewService::BeginFrame() {
  const double now = world_.time().unscaledTime;
  // Done before the queue, so a launch due in this frame can open its own dialog. The 1e-9 absorbs
  // rounding when the time lands on the limit.
  if (dialog_ && !settings_.waitForPlayer && now + 1e-9 >= dialogSince_ + settings_.unattendedSeconds) Answer(0);
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].due > now + 1e-9) {
      ++i;
      continue;
    }
    // Moved out first because erase destroys the entry. The index then stays put, as the next
    // entry slides into its place.
    Pending p = std::move(pending_[i]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    p.operation->error = p.error;
    if (p.error == ReviewErrorCode::NoError && p.launch) {
      // The dialog comes up; the launch ends with the answer. One dialog at a time: a second
      // launch while one is up ends at once, as the platform lets only one show.
      if (dialog_) {
        p.operation->isDone = true;
        continue;
      }
      ++dialogsShown_;
      dialog_ = std::move(p.operation);
      dialogSince_ = now;
      continue;
    }
    if (p.error == ReviewErrorCode::NoError) p.operation->info = std::make_shared<ReviewInfo>(ReviewInfo{nextInfo_++});
    p.operation->isDone = true;
  }
}

}  // namespace services
