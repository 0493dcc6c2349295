/*
 * Runs the framework's managers in an engine world over a temporary resources folder and checks
 * level choice, level changes, manager lookup, game state, device classes and the singleton rule.
 * The fixture constructor writes the assets, Start builds the world with level templates and a
 * "Main" scene, and loading that scene initializes the managers. Tests therefore change asset
 * files before Start. The level in play is read back through a controller that remembers the level
 * data it was handed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/Singleton.h"
#include "framework/Scripts/TandrelManagers.h"

using namespace Tandrel;
namespace fs = std::filesystem;

namespace {

// Stands in for the game's level controller: remembers the level data it was handed.
class TestLevelController : public LevelControllerBase {
 public:
  void SetActiveLevelScriptable(LevelScriptable* level) override { active = level; }
  LevelScriptable* active = nullptr;
};

// A resources folder made for one test.
class ResourcesFolder {
 public:
  ResourcesFolder() {
    // The process id separates test runs going on side by side, and the counter separates the
    // folders made within one process.
    static int counter = 0;
    root = fs::temp_directory_path() / ("trapfall-res-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root);
  }
  ~ResourcesFolder() { fs::remove_all(root); }
  // The path is relative to the root and has no extension. Folders in it are created as needed.
  void Write(const std::string& path, const std::string& json) {
    fs::path file = root / (path + ".json");
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // world reads it.
    std::ofstream(file) << json;
  }
  // Levels count from 1. The levelPrefab value, such as "level-3", has to match a template name
  // registered in Start.
  void Levels(int count) {
    for (int i = 1; i <= count; ++i)
      Write("Levels/Level " + std::to_string(i),
            R"({"type":"LevelScriptable","levelPrefab":"level-)" + std::to_string(i) + "\"}");
  }
  fs::path root;
};

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() {
    res.Write("ScriptableManagers/LevelManager", R"({"type":"LevelManager"})");
    res.Write("ScriptableManagers/SystemControlManager", R"({"type":"SystemControlManager"})");
    res.Levels(20);
  }
  // Kept apart from the constructor so that a test can add or remove asset files before the world
  // sees the folder.
  void Start() {
    engine::WorldConfig config;
    config.resourcesDir = res.root;
    world = std::make_unique<engine::World>(config);
    RegisterFrameworkAssets(world->assetTypes());
    for (int i = 1; i <= 20; ++i) {
      // The number is captured by value because the template runs later, when the loop variable no
      // longer exists.
      world->templates().Register("level-" + std::to_string(i), [i](engine::World& w) -> engine::GameObject& {
        engine::GameObject& go = w.CreateGameObject("Level " + std::to_string(i));
        go.AddComponent<TestLevelController>();
        return go;
      });
    }
    // Init runs on every load of the scene, so a reload sets up the managers and the level again.
    world->scenes().Register("Main", 1, [](engine::World&) { TandrelManagers::Instance()->Init(); });
  }
  // The ActionManager slots are static and outlive the world. Emptying them keeps lambdas that
  // refer to one test's locals from being called in the next.
  void TearDown() override { ActionManager::ClearActionManagerData(); }
  // Returns "none" when there is no controller or it has no level data, so a failed comparison
  // prints a name and does not crash.
  std::string PlayedLevelName() {
    auto* controller = world->FindObjectOfType<TestLevelController>();
    return controller && controller->active ? controller->active->name : "none";
  }

  // Declared before the world, so the folder is deleted only after the world is gone.
  ResourcesFolder res;
  std::unique_ptr<engine::World> world;
};

TEST_F(RegistryTest, LevelNumberWrapsAroundTheLevelAssets) {
  Start();
  // With 20 assets the level played is (stored - 1) % 20 + 1. For 45 that is 44 % 20 + 1 = 5, and
  // for 2147483647 it is 6 + 1 = 7. The stored number itself stays unwrapped.
  const std::pair<int, const char*> cases[] = {{1, "Level 1"}, {20, "Level 20"}, {21, "Level 1"}, {40, "Level 20"},
                                               {45, "Level 5"}, {std::numeric_limits<int>::max(), "Level 7"}};
  for (auto [stored, expected] : cases) {
    PrefManager::SetLevel(stored);
    world->LoadSceneNow("Main");
    EXPECT_EQ(PlayedLevelName(), expected) << "stored level " << stored;
    EXPECT_EQ(PrefManager::GetLevel(), stored);
  }
}

TEST_F(RegistryTest, WakeUpSetsFrameRateAndFindsManagersByName) {
  res.Write("ScriptableManagers/A MaterialManager", R"({"type":"MaterialManager"})");
  res.Write("ScriptableManagers/B MaterialManager", R"({"type":"MaterialManager"})");
  Start();
  // Set to another value first, so that the 60 below can only come from the managers waking up.
  world->time().targetFrameRate = 30;
  world->LoadSceneNow("Main");
  TandrelManagers* registry = TandrelManagers::Instance();
  EXPECT_EQ(world->time().targetFrameRate, 60);
  ASSERT_NE(registry->MaterialManager(), nullptr);
  // Two assets fit the manager's name, and the one that sorts first is taken.
  EXPECT_EQ(registry->MaterialManager()->name, "A MaterialManager");
  EXPECT_EQ(ActionManager::MaterialManager(), registry->MaterialManager());
  EXPECT_NE(registry->SystemControlManager(), nullptr);
  // No asset was written for this manager, so the lookup yields null.
  EXPECT_EQ(registry->AudioManager(), nullptr);
  EXPECT_EQ(registry->gameManager.Get(), GameManager::Instance());
}

TEST_F(RegistryTest, LevelDataIsCopiedUnlessTold) {
  Start();
  world->LoadSceneNow("Main");
  LevelManager* levels = TandrelManagers::Instance()->LevelManager();
  auto* asset = world->resources().Load<LevelScriptable>("Levels/Level 1");
  ASSERT_NE(levels->activeLevel, nullptr);
  EXPECT_NE(levels->activeLevel, asset);
  EXPECT_EQ(levels->totalLevelCount, 20);
  // Without cloning, SetLevel makes the loaded asset itself active, so changes to the active level
  // would then reach the shared asset.
  levels->cloneLevelData = false;
  levels->SetLevel();
  EXPECT_EQ(levels->activeLevel, asset);
}

TEST_F(RegistryTest, LevelsLeftInTheSceneNeverRun) {
  Start();
  // Registers "Main" again, now with a level already in the scene before Init runs. Just the level
  // created by Init may remain.
  world->scenes().Register("Main", 1, [](engine::World& w) {
    w.CreateGameObject("designer level").AddComponent<TestLevelController>();
    TandrelManagers::Instance()->Init();
  });
  world->LoadSceneNow("Main");
  auto controllers = world->FindObjectsOfType<TestLevelController>();
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0]->gameObject().name(), "Level 1");
}

TEST_F(RegistryTest, MissingLevelManagerOrLevelAssetInstantiatesNothing) {
  fs::remove(res.root / "ScriptableManagers/LevelManager.json");
  Start();
  // The sink is a global switch, so it is on only around the load whose message is checked below.
  Log::SetDevelopmentSink(true);
  world->LoadSceneNow("Main");
  Log::SetDevelopmentSink(false);
  EXPECT_EQ(world->FindObjectOfType<TestLevelController>(), nullptr);
  EXPECT_TRUE(world->log().Contains("Level Manager Scriptable not found!"));
  EXPECT_NE(TandrelManagers::Instance()->SystemControlManager(), nullptr);
}

TEST_F(RegistryTest, AStoredLevelBelowOnePlaysLevelOneAndKeepsTheNumberUntilThePlayerMovesOn) {
  Start();
  world->LoadSceneNow("Main");
  // Goes from stored level 1 to 0. The reload happens in the following Step.
  GameManager::Instance()->PreviousLevel();
  world->Step();
  EXPECT_EQ(PrefManager::GetLevel(), 0);
  EXPECT_EQ(PlayedLevelName(), "Level 1");
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Warning, "The stored level 0 is below 1"));

  // Subtracting 1 from the smallest int would overflow, so this value shows that numbers below 1
  // are handled before any wrapping.
  PrefManager::SetLevel(std::numeric_limits<int>::min());
  GameManager::Instance()->RestartLevel();
  world->Step();
  EXPECT_EQ(PlayedLevelName(), "Level 1");
  GameManager::Instance()->NextLevel();
  world->Step();
  EXPECT_EQ(PrefManager::GetLevel(), std::numeric_limits<int>::min() + 1);
}

TEST_F(RegistryTest, NextLevelStoresTheNumberResetsMoneyEmptiesTheHubAndReloads) {
  Start();
  world->LoadSceneNow("Main");
  PrefManager::SetMoney(999);
  // The final 50 shows that the money is reset before this listener runs. A later reset would
  // overwrite it.
  ActionManager::OnNextLevelButtonPresssed.Add([] { PrefManager::SetMoney(50); });
  int moneyEvents = 0;
  ActionManager::OnMoneyChanged.Add([&] { ++moneyEvents; });
  // The reference turns false once the old manager is destroyed by the reload, which a raw pointer
  // could not show.
  engine::Ref<GameManager> before(GameManager::Instance());
  GameManager::Instance()->NextLevel();
  EXPECT_EQ(PrefManager::GetLevel(), 2);
  EXPECT_EQ(PrefManager::GetMoney(), 50);
  EXPECT_EQ(moneyEvents, 1);
  EXPECT_TRUE(PrefManager::IsByPass());
  EXPECT_FALSE(ActionManager::OnMoneyChanged);  // emptied before the reload
  // Taken after NextLevel and before Step, which shows that the load waits for the step.
  int loads = world->sceneLoadCount();
  world->Step();
  EXPECT_EQ(world->sceneLoadCount(), loads + 1);
  EXPECT_FALSE(before);
  EXPECT_EQ(PlayedLevelName(), "Level 2");
}

TEST_F(RegistryTest, RestartKeepsLevelAndMoney) {
  Start();
  PrefManager::SetLevel(3);
  world->LoadSceneNow("Main");
  PrefManager::SetMoney(120);
  bool restarted = false;
  GameManager::Instance()->GameRestart.Add([&] { restarted = true; });
  GameManager::Instance()->RestartLevel();
  world->Step();
  EXPECT_TRUE(restarted);
  EXPECT_EQ(PrefManager::GetLevel(), 3);
  EXPECT_EQ(PrefManager::GetMoney(), 120);
  EXPECT_EQ(PlayedLevelName(), "Level 3");
}

TEST(GameManagerTest, ExecuteGameFollowsStartAndWinAndOwnHandlersRunFirst) {
  engine::World world;
  GameManager* gm = GameManager::Instance();
  std::vector<bool> seenStarted;
  // Seeing true during the raise itself shows that the manager's own handler ran before this
  // listener.
  gm->GameStart.Add([&] { seenStarted.push_back(GameManager::Instance()->IsGameStarted()); });
  EXPECT_FALSE(gm->ExecuteGame());
  gm->GameStart();
  EXPECT_TRUE(gm->ExecuteGame());
  EXPECT_EQ(seenStarted, std::vector<bool>{true});
  gm->GameWin();
  EXPECT_FALSE(gm->ExecuteGame());
  gm->FinishEnter();
  EXPECT_TRUE(gm->IsFinishEnter());
}

TEST(SystemControlManagerTest, DeviceClassTable) {
  struct Case {
    int w, h;
    float dpi;
    bool ipad, aboveIphone8;
  };
  // The diagonal in inches is the pixel diagonal divided by dpi. 1536x2048 gives 2560 / 264 = 9.7,
  // while 768x1024 gives 1280 / 326 = 3.9, too small for a tablet despite the same shape.
  const Case cases[] = {
      {1536, 2048, 264, true, true},   // tablet, 9.7 inches
      {2048, 1536, 264, true, true},   // landscape tablet
      {1080, 2400, 400, false, true},  // integer quotient 2
      {1080, 1920, 420, false, false}, // 16:9 portrait
      {1080, 2340, 400, false, true},
      {768, 1024, 326, false, true},   // tablet-shaped but under 6.5 inches
  };
  for (const Case& c : cases) {
    engine::WorldConfig config;
    config.screen = {c.w, c.h, c.dpi, {0, 0, float(c.w), float(c.h)}, "custom"};
    // SystemControlManager gets no screen as an argument, so each row needs its own world in place
    // first.
    engine::World world(config);
    SystemControlManager scm;
    EXPECT_EQ(scm.IsIpad(), c.ipad) << c.w << "x" << c.h;
    EXPECT_EQ(scm.AboveIphone8(), c.aboveIphone8) << c.w << "x" << c.h;
  }
}

class OnlyOne : public Singleton<OnlyOne> {};

TEST(SingletonTest, OneIsFoundDuplicatesAreAllDestroyed) {
  engine::World world;
  EXPECT_EQ(OnlyOne::Instance(), nullptr);
  auto& first = world.CreateGameObject("a").AddComponent<OnlyOne>();
  EXPECT_EQ(OnlyOne::Instance(), &first);
  // The first one has to go, or the next object would already count as a duplicate.
  world.DestroyImmediate(&first.gameObject());
  world.CreateGameObject("b").AddComponent<OnlyOne>();
  world.CreateGameObject("c").AddComponent<OnlyOne>();
  // With two present, neither is chosen.
  EXPECT_EQ(OnlyOne::Instance(), nullptr);
  EXPECT_TRUE(world.log().Contains("You have more than one OnlyOne in the scene. You only need 1, it's a singleton!"));
  // The destruction is carried out by this step, and it takes both objects, not just the extra
  // one.
  world.Step();
  EXPECT_TRUE(world.FindObjectsOfType<OnlyOne>().empty());
}

}  // namespace
