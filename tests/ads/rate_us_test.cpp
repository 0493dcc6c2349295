/*
 * Checks that the review request comes once, after 45 s of unfrozen play, and is not repeated in
 * later levels. The fixture loads a scene holding only the request component; tests start play,
 * advance time and count what reached the review service. A stored flag carries the fact of having
 * asked from one scene to the next.
 */
#include <gtest/gtest.h>

#include "ads/Scripts/RateUsRequest.h"
#include "ads_fixture.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "services/review/review_service.h"

using Tandrel::GameManager;
using Tandrel::PrefManager;
using services::ReviewErrorCode;
using services::ReviewService;

namespace {

class RateUsTest : public ::testing::Test {
 protected:
  RateUsTest() {
    ads.world->scenes().Register("Main", 1, [](engine::World& w) {
      w.CreateGameObject("RateUsRequest").AddComponent<Tandrel::RateUsRequest>();
    });
    ads.world->LoadSceneNow("Main");
    ads.world->StepFrames(1);
  }
  ReviewService& review() { return ReviewService::Of(*ads.world); }
  void Play() { GameManager::Instance()->GameStart(); }
  void NextLevel() {
    // Cleared before the load, so that the new scene's component subscribes to an empty hub;
    // clearing afterwards would drop its subscription.
    Tandrel::ActionManager::ClearActionManagerData();
    ads.world->LoadScene("Main");
    ads.world->StepFrames(2);
  }

  adstest::AdsWorld ads;
};

TEST_F(RateUsTest, TheReviewFlowStartsFortyFiveSecondsOfPlayAfterTheFirstLevelStart) {
  Play();
  ads.Seconds(44.9f);
  EXPECT_EQ(review().requests(), 0);
  EXPECT_FALSE(PrefManager::IsRateUsRequested());
  ads.Seconds(0.2f);
  EXPECT_EQ(review().requests(), 1);
  EXPECT_TRUE(PrefManager::IsRateUsRequested()) << "marked before the facility is called";
  ads.Seconds(1);
  EXPECT_EQ(review().dialogsShown(), 1);
}

TEST_F(RateUsTest, APauseLengthensTheWaitByThePausedTime) {
  Play();
  ads.Seconds(20);
  engine::Time::SetTimeScale(0);  // a coffee break, or any panel that freezes the game
  ads.Seconds(10);
  engine::Time::SetTimeScale(1);
  // 20 s and 24.9 s make 44.9 s of play, though 54.9 s have really passed.
  ads.Seconds(24.9f);
  EXPECT_EQ(review().requests(), 0);
  ads.Seconds(0.2f);
  EXPECT_EQ(review().requests(), 1);
}

TEST_F(RateUsTest, OnceAskedNeverAskedAgainEvenAfterAFailedFlow) {
  // The flag is set before the request, so this failure leaves it set.
  review().Configure({.latency = 0.3f, .requestErrors = {ReviewErrorCode::NetworkError}});
  Play();
  Play();  // a second start of the same scene arms nothing more
  ads.Seconds(46);
  EXPECT_EQ(review().requests(), 1);
  EXPECT_EQ(review().dialogsShown(), 0);
  EXPECT_TRUE(ads.world->log().Contains("NetworkError"));
  for (int level = 0; level < 2; ++level) {
    NextLevel();
    Play();
    // Longer than the 45 s wait, so a request armed again would show.
    ads.Seconds(50);
  }
  EXPECT_EQ(review().requests(), 1);
}

TEST_F(RateUsTest, AWaitCutShortByALevelChangeIsArmedAgainByTheNextStart) {
  Play();
  ads.Seconds(30);
  NextLevel();
  // A wait that survived the level change would have ended 15 s into this stretch. No request was
  // made, so the flag is still unset and the next start can arm a new wait.
  ads.Seconds(30);
  EXPECT_EQ(review().requests(), 0) << "the pending request went with its scene";
  Play();
  ads.Seconds(45.1f);
  EXPECT_EQ(review().requests(), 1);
}

}  // namespace
