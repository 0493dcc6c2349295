/*
 * Plays the waves of a LevelController without real chibis: a handler on the object pool notes
 * where each one was asked for, and Deaths raises the death event by hand. Level builds and wakes
 * the level object, a first frame lets it start, and GameStart sets off the releases. The tests
 * then compare the recorded spawns, health changes and wins with the wave data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/Scripts/GameManager.h"
#include "game/Scripts/LevelController.h"
#include "game_test_util.h"

using Tandrel::ActionManager;
using Tandrel::GameManager;

namespace {

class WavesTest : public ::testing::Test, public gametest::WorldFixture {
 protected:
  // The handler answers null for each request, so the level has to keep its count without getting
  // an object back.
  void SetUp() override {
    ActionManager::GetItemFromPool.Add([this](Tandrel::PoolType type, engine::Vec3 at, engine::Transform*) {
      if (type == Tandrel::PoolType::Chibi) spawns.push_back(at);
      return static_cast<engine::GameObject*>(nullptr);
    });
  }
  // The fixture owns the waves. Each sits behind its own unique_ptr, so the raw pointers given out
  // stay valid when the vector grows.
  LevelDataSO* Wave(int health, int count) {
    auto& w = waves.emplace_back(std::make_unique<LevelDataSO>());
    w->chibiHealth = health;
    w->chibiCount = count;
    return w.get();
  }
  // Builds the level object as its template does: configured first, woken after.
  LevelController& Level(std::vector<LevelDataSO*> list, bool waveLogic = true, LevelDataSO* single = nullptr) {
    // Waking is held back so that the controller finds its waves and spawn point already set. The
    // listeners below join after waking, yet they still hear the first wave's health, because that
    // is announced in the first frame.
    world->SuspendAwake();
    engine::GameObject& go = world->CreateGameObject("Level");
    engine::GameObject& spawn = world->CreateGameObject("Spawn", &go.transform());
    spawn.transform().SetPosition({-8, -6.63f, 0});
    auto& level = go.AddComponent<LevelController>();
    level.isWaveLogicActive = waveLogic;
    level.wavelevelDatas = std::move(list);
    level.levelData = single;
    level.spawnPos = &spawn.transform();
    world->ResumeAwake();
    GameManager::Instance()->GameWin.Add([this] { ++wins; });
    ActionManager::OnChibiHealthChanged.Add([this](int h) { healthChanges.push_back(h); });
    return level;
  }
  void Deaths(int n) {
    for (int i = 0; i < n; ++i) ActionManager::OnChibiDeath();
  }

  std::vector<std::unique_ptr<LevelDataSO>> waves;
  std::vector<engine::Vec3> spawns;
  std::vector<int> healthChanges;
  int wins = 0;
};

TEST_F(WavesTest, ChibiHealthAnswersTheCurrentWaveAndGameInitComesBeforeTheFirstFrame) {
  int inits = 0;
  GameManager::Instance()->GameInit.Add([&] { ++inits; });
  Level({Wave(30, 2), Wave(60, 3)});
  EXPECT_EQ(ActionManager::ChibiHealth(), 30);
  world->StepFrames(1);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(healthChanges, std::vector<int>{30});
}

TEST_F(WavesTest, SpawnSequenceReleasesOneChibiEveryThirdOfASecondAtTheSpawnPoint) {
  Level({Wave(10, 3)});
  world->StepFrames(1);
  GameManager::Instance()->GameStart();
  EXPECT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0], (engine::Vec3{-8, -6.63f, 0}));
  // The first chibi leaves inside GameStart. After 17 frames the second is still held, and after
  // 19 frames (0.317 s) it is out.
  world->StepFrames(17);  // 0.283 s
  EXPECT_EQ(spawns.size(), 1u);
  world->StepFrames(2);
  EXPECT_EQ(spawns.size(), 2u);
  // Two seconds would leave time for more releases, so staying at 3 shows that the wave's count is
  // the limit.
  Seconds(2);
  EXPECT_EQ(spawns.size(), 3u);
}

TEST_F(WavesTest, ThreeWavesWinAfterTheTwentyThirdDeathAndNotBefore) {
  // The spawn total grows from 5 to 13 (5 + 8) and then to 23 (13 + 10). Five seconds are enough
  // for the largest wave: ten chibis need nine gaps, under 3 s together.
  LevelController& level = Level({Wave(10, 5), Wave(20, 8), Wave(40, 10)});
  world->StepFrames(1);
  GameManager::Instance()->GameStart();
  Seconds(5);
  EXPECT_EQ(spawns.size(), 5u);
  Deaths(4);
  EXPECT_EQ(level.currentWaveIndex, 0);
  // The fifth death moves the level on within the event call itself, so index and health are
  // already those of the second wave without another frame.
  Deaths(1);
  EXPECT_EQ(level.currentWaveIndex, 1);
  EXPECT_EQ(ActionManager::ChibiHealth(), 20);
  EXPECT_EQ(healthChanges, (std::vector<int>{10, 20}));
  Seconds(5);
  EXPECT_EQ(spawns.size(), 13u);
  Deaths(8);
  EXPECT_EQ(level.currentWaveIndex, 2);
  Seconds(5);
  EXPECT_EQ(spawns.size(), 23u);
  Deaths(9);
  EXPECT_EQ(wins, 0);
  Deaths(1);
  EXPECT_EQ(wins, 1);
  Deaths(3);  // stragglers after the win change nothing
  EXPECT_EQ(wins, 1);
}

TEST_F(WavesTest, WithoutWaveLogicTheSingleWaveIsPlayedOnce) {
  // The list holds a wave with health 1 and the single wave has health 50, so the answer 50 shows
  // which one is played.
  LevelDataSO* single = Wave(50, 2);
  Level({Wave(1, 1)}, false, single);
  EXPECT_EQ(ActionManager::ChibiHealth(), 50);
  world->StepFrames(1);
  GameManager::Instance()->GameStart();
  Seconds(1);
  EXPECT_EQ(spawns.size(), 2u);
  Deaths(1);
  EXPECT_EQ(wins, 0);
  Deaths(1);
  EXPECT_EQ(wins, 1);
}

TEST_F(WavesTest, AWaveOfNoChibisReleasesNothingAndNeverEnds) {
  // With no chibi there is no death to end the first wave, so the one chibi of the second wave is
  // not released either.
  Level({Wave(10, 0), Wave(10, 1)});
  world->StepFrames(1);
  GameManager::Instance()->GameStart();
  Seconds(3);
  EXPECT_TRUE(spawns.empty());
  EXPECT_EQ(wins, 0);
}

TEST_F(WavesTest, ALevelWithoutWavesIsReportedAndReleasesNothing) {
  Level({});
  // Checked before any frame has run, so the error must come from waking. The death raised later
  // must do no harm although there is no current wave.
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Error, "no wave"));
  world->StepFrames(1);
  GameManager::Instance()->GameStart();
  Deaths(1);
  Seconds(1);
  EXPECT_TRUE(spawns.empty());
  EXPECT_EQ(wins, 0);
}

// Zero is the lowest count that loads; -1 gives a null asset and an error in the log.
TEST_F(WavesTest, WaveAssetWithNegativeCountIsRefusedWithALogLine) {
  res.Write("Waves/Bad", R"({"type":"LevelDataSO","chibiHealth":10,"chibiCount":-1})");
  res.Write("Waves/Good", R"({"type":"LevelDataSO","chibiHealth":10,"chibiCount":0})");
  EXPECT_EQ(world->resources().Load<LevelDataSO>("Waves/Bad"), nullptr);
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Error, "chibiCount is negative"));
  ASSERT_NE(world->resources().Load<LevelDataSO>("Waves/Good"), nullptr);
}

}  // namespace
