// What a player hears in the shipped Main scene: every game event plays its sound, the music loops
// while the music setting is on. The mixer is drained by the test as a sound device would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/GameEndPanel/GameEndPanel.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

namespace fs = std::filesystem;

namespace {

using Tandrel::ActionManager;
using Tandrel::PrefManager;

// ActionManager's data is static and outlives a world, so it is cleared before one is built and
// again once it is gone; no test then meets what another left behind.
class SoundTest : public ::testing::Test {
 protected:
  SoundTest() {
    ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    world = std::make_unique<engine::World>(config);
    // Listening starts before the scene loads, so a sound begun during loading has a mixer to go
    // to. Listen repeats the rate of 16000, and the two must agree for its seconds to be true.
    mixer = &engine::AudioSystem::Of(*world)->ListenWithoutDevice(16000);
    content::Register(*world);
    world->LoadSceneNow("Main");
    world->StepFrames(2);
  }
  ~SoundTest() override {
    world.reset();
    ActionManager::ClearActionManagerData();
  }
  // The loudest sample of the next `seconds`.
  float Listen(float seconds) {
    // Two floats a frame, left and right, while Mix counts frames: 0.25 s is 4000 frames and 8000
    // floats. Each call takes the next stretch of sound, so one whose result is dropped still
    // moves the mixer on.
    buffer.assign(static_cast<size_t>(seconds * 16000) * 2, 0);
    mixer->Mix(buffer.data(), static_cast<int>(buffer.size() / 2));
    float peak = 0;
    for (float v : buffer) peak = std::max(peak, std::abs(v));
    return peak;
  }
  // Plays the mixer out and lets every one-shot end on the game clock.
  void Quiet() {
    // Two clocks have to run out: 150 frames end the sources after 2.5 s of game time, and Listen
    // empties the mixer, which stepping alone does not drain. Music goes off first because a loop
    // would not end, and it stays off afterwards.
    PrefManager::SetMusicActive(false);
    world->StepFrames(150);
    Listen(3);
  }
  engine::ScriptedInput& script() { return engine::InputSystem::Of(*world)->scripted(); }

  std::unique_ptr<engine::World> world;
  engine::Mixer* mixer = nullptr;
  std::vector<float> buffer;
};

TEST_F(SoundTest, EveryGameEventIsHeard) {
  Health* health = world->FindObjectOfType<Health>(true);
  ASSERT_NE(health, nullptr) << "a pooled chibi";
  struct Case {
    const char* event;
    std::function<void()> raise;
  };
  const ObstacleData pike{ObstacleType::Pike, 0, 0, true};
  const Case cases[] = {
      {"game start", [] { Tandrel::GameManager::Instance()->GameStart(); }},
      {"hit", [&] {
         // With 1000 health a hit of 1 cannot kill, so what is heard comes from the hit and not
         // from a death.
         health->IsDamagable = true;
         health->currentHealth = 1000;
         health->TakeDamage(1, false);
       }},
      {"death", [] { ActionManager::OnChibiDeath(); }},
      {"buy", [] { ActionManager::OnObstacleSpawned(nullptr); }},
      {"unlock", [] { ActionManager::OnObstacleButtonUnlocked(ObstacleType::Spike); }},
      {"sell", [] { ActionManager::OnObstacleDeleted(); }},
      {"turn", [&] { ActionManager::OnObstacleTurned(pike, true); }},
      {"tutorial step", [] { ActionManager::OnTutorialStepCompleted(); }},
      {"win", [] { Tandrel::GameManager::Instance()->GameWin(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Quiet();
    // Without this exact zero, the tail of the case before could pass for this event's sound.
    EXPECT_EQ(Listen(0.2f), 0) << "silent before";
    c.raise();
    world->StepFrames(1);
    EXPECT_GT(Listen(0.25f), 0.02f);
  }
  // Every kind of sound has its clip, the dropped coin's among them.
  for (int type = 1; type <= static_cast<int>(Tandrel::AudioType::TutorialStep); ++type) {
    // The loop ends at TutorialStep, so a type added after it goes unchecked until the bound
    // moves.
    SCOPED_TRACE(ToString(static_cast<Tandrel::AudioType>(type)));
    Quiet();
    ASSERT_NE(ActionManager::PlayAudio(static_cast<Tandrel::AudioType>(type), true, nullptr), nullptr);
    world->StepFrames(1);
    EXPECT_GT(Listen(0.25f), 0.02f);
  }
  // With sound effects off nothing is heard.
  Quiet();
  // The same death was heard above, so silence here comes from the setting.
  PrefManager::SetSoundFXActive(false);
  ActionManager::OnChibiDeath();
  world->StepFrames(1);
  EXPECT_EQ(Listen(0.25f), 0);
}

TEST_F(SoundTest, TheEndPanelsButtonsClickEvenAsTheSceneGoes) {
  Quiet();
  Tandrel::GameManager::Instance()->GameStart();
  Tandrel::GameManager::Instance()->GameWin();
  world->StepFrames(2);
  Listen(3);  // the start and the fanfare
  Tandrel::GameEndButtonController* retry = nullptr;
  for (auto* b : world->FindObjectsOfType<Tandrel::GameEndButtonController>())
    if (b->type == Tandrel::ButtonType::RetryButton) retry = b;
  ASSERT_NE(retry, nullptr);
  // The button belongs to the scene about to be replaced, so the pointer must not be used once the
  // frames below have run.
  script().TapNow(engine::ScreenCenter(*retry->gameObject().GetComponent<engine::RectTransform>()), 2);
  world->StepFrames(4);
  // One load by the fixture and one by the button; a tap that missed would leave the count at 1.
  ASSERT_EQ(world->sceneLoadCount(), 2) << "the level was loaded again";
  EXPECT_GT(Listen(0.1f), 0.02f) << "the click, after the reload";
}

TEST_F(SoundTest, MusicLoopsWhileTheSettingIsOnAndFollowsItsVolume) {
  struct Step {
    const char* what;
    std::function<void()> act;
    bool heard;
  };
  // Each step starts from the state the last one left, so their order matters: volume 0 is tried
  // with the music on, and the level changes only after the volume is back up.
  const Step steps[] = {
      {"at the start", [] {}, true},
      {"music switched off", [] { PrefManager::SetMusicActive(false); }, false},
      {"back on", [] { PrefManager::SetMusicActive(true); }, true},
      {"volume 0", [] { PrefManager::SetMusicVolume(0); }, false},
      {"volume up again", [] { PrefManager::SetMusicVolume(1); }, true},
      {"after a level change", [] { Tandrel::GameManager::Instance()->RestartLevel(); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    world->StepFrames(3);
    Listen(engine::Mixer::kFadeSeconds * 1.5f);  // what stops fades out, it is not cut
    EXPECT_EQ(Listen(2) > 0.01f, step.heard);
  }
  // Twenty seconds on: a loop, still playing.
  world->StepFrames(60 * 20);
  // This peak could come from the start of the twenty seconds alone; the single second after it
  // shows that the music is still going.
  EXPECT_GT(Listen(20), 0.01f);
  EXPECT_GT(Listen(1), 0.01f);
}

}  // namespace
