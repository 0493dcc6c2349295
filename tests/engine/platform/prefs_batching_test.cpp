// How a running world takes its preferences to disk: play's writes batched to at most twice a
// second of real time, a level change, going to the background and quitting at once.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "platform_test_util.h"

namespace engine {
namespace {

// Earns a coin every frame, as a busy level does.
class Earner : public Component {
 public:
  void Update() override { World::Current().prefs().SetInt("Money", World::Current().prefs().GetInt("Money") + 1); }
};

struct PrefsBatchingTest : ::testing::Test {
  PrefsBatchingTest() {
    WorldConfig config;
    config.dataDir = dir.path();
    world = std::make_unique<World>(config);
    world->scenes().Register("Level", 1, [](World& w) { w.CreateGameObject("earner").AddComponent<Earner>(); });
    world->LoadSceneNow("Level");
  }
  // What a process killed now would leave.
  int MoneyOnDisk() const {
    PrefsStore disk;
    disk.OpenReadOnly(dir / "prefs.sqlite");
    return disk.GetInt("Money", 0);
  }

  test::TempDir dir;
  std::unique_ptr<World> world;
};

TEST_F(PrefsBatchingTest, AKillLosesAtMostTheLastHalfSecondAndTheDiskIsWrittenAtMostTwiceASecond) {
  const int rate = world->time().targetFrameRate;  // the manual clock: 1/rate s of real time a frame
  int commits = 0, lastOnDisk = MoneyOnDisk(), worstLag = 0;
  const int frames = 10 * rate;
  for (int i = 0; i < frames; ++i) {
    world->Step();
    const int onDisk = MoneyOnDisk();
    if (onDisk != lastOnDisk) ++commits;
    lastOnDisk = onDisk;
    worstLag = std::max(worstLag, world->prefs().GetInt("Money") - onDisk);
  }
  EXPECT_LE(worstLag, rate / 2);  // coins of at most half a second
  EXPECT_GE(worstLag, rate / 2 - 1);  // and batched, not a write per coin
  EXPECT_LE(commits, 2 * 10 + 1);
}

TEST_F(PrefsBatchingTest, ALevelChangeGoingToTheBackgroundAndQuittingCommitAtOnce) {
  struct Case {
    const char* what;
    std::function<void(World&)> act;
  };
  const Case cases[] = {
      {"a level change", [](World& w) { w.LoadScene("Level"); }},
      {"going to the background", [](World& w) { w.SetInBackground(true); }},
      {"a quit", [](World& w) { w.Quit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world->SetInBackground(false);
    world->StepFrames(7);  // inside a batch: the last coins wait
    ASSERT_LT(MoneyOnDisk(), world->prefs().GetInt("Money"));
    world->Step();
    c.act(*world);
    if (!world->inBackground()) world->Step();  // a load and a quit happen at the frame's end
    EXPECT_EQ(MoneyOnDisk(), world->prefs().GetInt("Money"));
  }
}

}  // namespace
}  // namespace engine
