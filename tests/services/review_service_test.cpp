/*
 * Drives a world's review service through its two steps, a request that yields information and a
 * launch that needs it. Both return a handle at once, whose fields are read again after the world
 * has been stepped past the latency. Errors, latency and waiting are set with Configure
 * beforehand.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "services/review/review_service.h"

using services::ReviewErrorCode;
using services::ReviewService;

TEST(ReviewServiceTest, RequestAndLaunchEndWithTheConfiguredErrorsInOrder) {
  engine::World world;
  ReviewService& review = ReviewService::Of(world);
  // Each list is used up in order, one entry per call: the first request and the first launch
  // fail, and the next of each find their list empty and succeed.
  review.Configure({.latency = 0.5f,
                    .requestErrors = {ReviewErrorCode::NetworkError},
                    .launchErrors = {ReviewErrorCode::InternalError}});
  auto failed = review.RequestReviewFlow();
  world.StepSeconds(0.4f);
  EXPECT_FALSE(failed->isDone) << "ends after its latency";
  world.StepSeconds(0.2f);
  ASSERT_TRUE(failed->isDone);
  EXPECT_EQ(failed->error, ReviewErrorCode::NetworkError);
  EXPECT_EQ(failed->info, nullptr);

  auto granted = review.RequestReviewFlow();
  world.StepSeconds(0.6f);
  ASSERT_TRUE(granted->isDone && granted->info);
  // Both launches use the same information. The first takes the configured error and shows
  // nothing, which is why two launches count as one dialog below.
  auto launchFailed = review.LaunchReviewFlow(*granted->info);
  auto launched = review.LaunchReviewFlow(*granted->info);
  world.StepSeconds(0.6f);
  EXPECT_EQ(launchFailed->error, ReviewErrorCode::InternalError);
  EXPECT_EQ(launched->error, ReviewErrorCode::NoError);
  EXPECT_EQ(review.requests(), 2);
  EXPECT_EQ(review.dialogsShown(), 1);
  auto invalid = review.LaunchReviewFlow({});
  world.StepSeconds(0.6f);
  EXPECT_EQ(invalid->error, ReviewErrorCode::InvalidRequest) << "a launch needs the information of a request";
}

// A launched flow shows the rating dialog until the player answers it; left alone on the manual
// clock it answers "not now" by itself after a while, and a second launch while it is up ends at once.
TEST(ReviewServiceTest, TheDialogWaitsForTheAnswerOrClosesItselfWhenNobodyPlays) {
  for (bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "a person plays" : "nobody plays");
    engine::World world;
    ReviewService& review = ReviewService::Of(world);
    review.Configure({.latency = 0.1f, .waitForPlayer = waits, .unattendedSeconds = 2});
    auto request = review.RequestReviewFlow();
    world.StepSeconds(0.2f);
    ASSERT_TRUE(request->info);
    auto launch = review.LaunchReviewFlow(*request->info);
    auto second = review.LaunchReviewFlow(*request->info);
    world.StepSeconds(0.2f);
    EXPECT_TRUE(review.dialogOpen());
    EXPECT_EQ(review.dialogsShown(), 1);
    EXPECT_TRUE(second->isDone) << "one dialog at a time";
    EXPECT_FALSE(launch->isDone) << "the launch ends with the answer";
    // Runs past the 2 seconds of unattendedSeconds: with nobody playing the dialog closes and
    // leaves the answer 0, while the waiting one stays open until Answer is called.
    world.StepSeconds(2.5f);
    EXPECT_EQ(review.dialogOpen(), waits);
    if (waits) review.Answer(4);
    world.StepFrames(1);
    EXPECT_TRUE(launch->isDone);
    EXPECT_EQ(launch->error, ReviewErrorCode::NoError);
    EXPECT_EQ(review.lastAnswer(), waits ? 4 : 0);
    EXPECT_FALSE(review.dialogOpen());
  }
}
