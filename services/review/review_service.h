#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace engine {
class World;
}

namespace services {

// Error codes of the in-app review facility; NoError on success.
enum class ReviewErrorCode { NoError, PlayStoreNotFound, NetworkError, InvalidRequest, InternalError };
const char* ReviewErrorName(ReviewErrorCode code);

// Proof that a review flow may be launched; handed from the request to the launch.
struct ReviewInfo {
  int id = 0;
};

// An operation that ends a little later, on the main thread at the start of a frame.
struct ReviewOperation {
  bool isDone = false;
  ReviewErrorCode error = ReviewErrorCode::NoError;
  // the request's result (success only)
  std::shared_ptr<ReviewInfo> info;
};

struct ReviewServiceSettings {
  // real seconds each step takes
  float latency = 0.3f;
  // A launched flow shows the rating dialog (stars, "not now") and ends when the player answers;
  // when nobody plays (the manual clock of tests and tools) it answers itself after a while.
  bool waitForPlayer = false;
  float unattendedSeconds = 2.5f;
  // errors the next requests and launches end with, in order; NoError once they run out
  std::vector<ReviewErrorCode> requestErrors;
  std::vector<ReviewErrorCode> launchErrors;
};

// Stand-in for the platform's in-app review facility: a review manager asks for a review flow,
// then launches it with the information it got, which shows the rating dialog until the player
// answers it. Whether the player rated is never told to the game.
class ReviewService : public engine::System {
 public:
  explicit ReviewService(engine::World& world, ReviewServiceSettings settings = {});
  static ReviewService& Of(engine::World& world);
  void Configure(ReviewServiceSettings settings) { settings_ = std::move(settings); }

  std::shared_ptr<ReviewOperation> RequestReviewFlow();
  std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info);

  // What happened, for tests: requests asked, dialogs shown.
  int requests() const { return requests_; }
  int dialogsShown() const { return dialogsShown_; }

  // The rating dialog, as the screen shows it: whether it is up, and the player's answer (1..5
  // stars, 0 for "not now"), which closes it and ends its launch.
  bool dialogOpen() const { return dialog_ != nullptr; }
  void Answer(int stars);
  // The last answer given, -1 before any.
  int lastAnswer() const { return lastAnswer_; }

  void BeginFrame() override;

 private:
  struct Pending {
    double due = 0;
    std::shared_ptr<ReviewOperation> operation;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    bool launch = false;
  };
  ReviewErrorCode NextError(std::vector<ReviewErrorCode>& errors);

  engine::World& world_;
  ReviewServiceSettings settings_;
  std::vector<Pending> pending_;
  int requests_ = 0;
  int dialogsShown_ = 0;
  int nextInfo_ = 1;
  // the launch the open dialog ends, and when it came up
  std::shared_ptr<ReviewOperation> dialog_;
  double dialogSince_ = 0;
  int lastAnswer_ = -1;
};

}  // namespace services
