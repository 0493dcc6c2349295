// The game going to the background and coming back, with the window library's own events pushed
// through the window's route: game time held in the counted freeze, sound silent, everything on
// disk while away (what a game killed there keeps), and all of it given back once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>

#include "content/content.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/window/event_router.h"
#include "engine/window/window_system.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"

namespace fs = std::filesystem;

namespace {

SDL_Event App(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

SDL_Event WindowChange(Uint8 change) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = change;
  return e;
}

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() {
    Tandrel::ActionManager::ClearActionManagerData();
    data = fs::temp_directory_path() / ("trapfall-lifecycle-" + std::to_string(::getpid()));
    fs::remove_all(data);
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    config.dataDir = data;
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    world->LoadSceneNow("Main");
    CountFreezes();
    world->StepFrames(3);
  }
  ~LifecycleTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
    fs::remove_all(data);
  }
  // Listens beside the scene's time-scale controller (again after a level change empties the hub).
  void CountFreezes() {
    Tandrel::ActionManager::ChangeTimeScaleStatus.Add([this](bool stop) { (stop ? freezes : releases) += 1; });
  }
  void Push(const SDL_Event& e) {
    engine::RouteWindowEvent(e, world->screen(), {540, 960}, engine::WindowSystem::Of(*world)->window().events(),
                             *world);
  }
  void GoAway() {
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}) Push(App(type));
    Push(WindowChange(SDL_WINDOWEVENT_MINIMIZED));
  }
  void ComeBack() {
    for (Uint32 type : {SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}) Push(App(type));
    Push(WindowChange(SDL_WINDOWEVENT_RESTORED));
  }
  // The preferences as a process killed now would leave them.
  std::vector<engine::PrefEntry> OnDisk() const {
    engine::PrefsStore disk;
    disk.OpenReadOnly(data / "prefs.sqlite");
    return disk.Entries();
  }
  double GameTimeAfter(int frames) {
    const double before = world->time().time;
    world->StepFrames(frames);
    return world->time().time - before;
  }

  fs::path data;
  std::unique_ptr<engine::World> world;
  int freezes = 0, releases = 0;
};

TEST_F(LifecycleTest, AwayTheGameStandsSilentWithEverythingOnDiskAndComesBackOnce) {
  auto* audio = engine::AudioSystem::Of(*world);
  ASSERT_GT(GameTimeAfter(10), 0);
  Tandrel::PrefManager::SetMoney(4321);  // a hit just before: not yet due for the disk
  ASSERT_NE(OnDisk(), world->prefs().Entries());

  GoAway();
  EXPECT_EQ(freezes, 1);
  EXPECT_EQ(releases, 0);
  EXPECT_TRUE(world->inBackground());
  EXPECT_TRUE(audio->silenced());
  EXPECT_EQ(OnDisk(), world->prefs().Entries());
  EXPECT_EQ(GameTimeAfter(60), 0);
  GoAway();  // said again: nothing more
  EXPECT_EQ(freezes, 1);

  ComeBack();
  EXPECT_EQ(freezes, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_FALSE(audio->silenced());
  EXPECT_GT(GameTimeAfter(10), 0);
  ComeBack();
  EXPECT_EQ(releases, 1);
  // A restore after a maximise, with the game never away, is no return either.
  Push(WindowChange(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(releases, 1);
}

TEST_F(LifecycleTest, AnOverlayFrozenMeanwhileStaysFrozenAfterTheReturn) {
  GoAway();
  Tandrel::ActionManager::ChangeTimeScaleStatus(true);  // the settings panel opened behind
  ComeBack();
  EXPECT_EQ(GameTimeAfter(10), 0);
  Tandrel::ActionManager::ChangeTimeScaleStatus(false);
  EXPECT_GT(GameTimeAfter(10), 0);
}

TEST_F(LifecycleTest, ALevelChangedWhileAwayStandsFromItsStartUntilTheReturn) {
  GoAway();
  Tandrel::GameManager::Instance()->RestartLevel();
  world->Step();  // the new scene is built at the end of the frame
  CountFreezes();
  freezes = releases = 0;
  EXPECT_EQ(GameTimeAfter(30), 0);
  ComeBack();
  EXPECT_EQ(releases, 1);
  EXPECT_GT(GameTimeAfter(10), 0);
}

}  // namespace
