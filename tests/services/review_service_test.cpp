/*
 * Steps the simulated review service through failed and successful requests and launches. An
 * operation is handed back at once and ends after the configured 0.5 s, so each result is read
 * only after stepping past that.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "services/review/review_service.h"

using services::ReviewErrorCode;
using services::ReviewService;

TEST(ReviewServiceTest, RequestAndLaunchEndWithTheConfiguredErrorsInOrder) {
  engine::World world;
  ReviewService& review = ReviewService::Of(world);
  // Each list is used up one entry per call: the first request fails and the second succeeds, and
  // the launches follow the same pattern.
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
  auto launchFailed = review.LaunchReviewFlow(*granted->info);
  auto launched = review.LaunchReviewFlow(*granted->info);
  world.StepSeconds(0.6f);
  EXPECT_EQ(launchFailed->error, ReviewErrorCode::InternalError);
  EXPECT_EQ(launched->error, ReviewErrorCode::NoError);
  // The failed request counts too, whereas a dialog counts only for the launch that succeeded.
  EXPECT_EQ(review.requests(), 2);
  EXPECT_EQ(review.dialogsShown(), 1);
  auto invalid = review.LaunchReviewFlow({});
  world.StepSeconds(0.6f);
  EXPECT_EQ(invalid->error, ReviewErrorCode::InvalidRequest) << "a launch needs the information of a request";
}
