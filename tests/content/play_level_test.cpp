/*
 * Loads and plays the game's levels by stepping frames directly, and checks what comes of it. The
 * fixture builds a world on the shipped resources and records a trace; the first test plays a
 * level to its win and compares the events read back from that trace with the level's own wave
 * data. Two more tests load shipped levels to check their waves, routes and collision layers. The
 * last one stands outside the fixture and loads small level files written to a temporary folder.
 * The action hub is static, so it is cleared around each world, and a test must choose its level
 * before loading the scene.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content.h"
#include "content/field/field_layers.h"
#include "content/layers.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/LevelController.h"

namespace fs = std::filesystem;

namespace {

// A volume on the fall path that hurts every chibi passing through it, as a trap would.
class DamageVolume : public engine::Component {
 public:
  // Harmless until a test sets it.
  float damage = 0;
  void OnTriggerEnter(engine::Collider& other) override {
    // Health is looked for on the very object whose collider entered; anything else passes
    // unharmed. The hit comes on entry, not on each frame spent inside.
    if (auto* health = other.gameObject().GetComponent<Health>()) health->TakeDamage(damage, false);
  }
};

class PlayLevelTest : public ::testing::Test {
 protected:
  // No scene is loaded here, because each test first stores the level it wants. The process id in
  // the file name keeps test runs going on at the same time apart.
  PlayLevelTest() {
    Tandrel::ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    trace = fs::temp_directory_path() / ("trapfall-play-" + std::to_string(::getpid()) + ".jsonl");
    world->trace().Open(trace);
  }
  // The world is destroyed before its trace file is removed, since it may still have the file
  // open.
  ~PlayLevelTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
    fs::remove(trace);
  }
  // Closing the trace first puts every line on disk before it is read. Nothing here opens it
  // again, so call this only when play is over.
  std::vector<nlohmann::json> Events() {
    world->trace().Close();
    std::vector<nlohmann::json> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
  }
  // The "event" key wins, then "name", then an empty string.
  static std::string Name(const nlohmann::json& e) { return e.value("event", e.value("name", std::string())); }

  std::unique_ptr<engine::World> world;
  fs::path trace;
};

TEST_F(PlayLevelTest, LevelOnePlaysHeadlessFromGameStartToGameWin) {
  // Set before the load, which picks the level from the preferences. Starting from zero money
  // makes the balance at the end proof that play earned some.
  Tandrel::PrefManager::SetLevel(1);
  Tandrel::PrefManager::SetMoney(0);
  world->LoadSceneNow("Main");
  auto* level = world->FindObjectOfType<LevelController>();
  ASSERT_NE(level, nullptr);
  const int waves = static_cast<int>(level->wavelevelDatas.size());
  // The expected number comes from the level's own data, so retuning the waves does not break the
  // test: waves of 3 and 5 chibis expect 8 deaths.
  int expectedDeaths = 0;
  for (LevelDataSO* wave : level->wavelevelDatas) expectedDeaths += wave->chibiCount;

  engine::GameObject& trap = world->CreateGameObject("Damage Volume");
  // With the size below, the box reaches from -7 to 5 in x, -2.5 to 0.5 in y and -2 to 2 in z.
  trap.transform().SetPosition({-1, -1, 0});
  auto& box = trap.AddComponent<engine::BoxCollider>();
  box.SetSize({12, 3, 4});
  // As a trigger it lets the chibis fall through and reports their entry, instead of holding them
  // up.
  box.SetIsTrigger(true);
  trap.AddComponent<DamageVolume>().damage = 1000;

  world->StepFrames(2);
  bool won = false;
  // Added before the game starts so the win cannot be missed. The handler refers to a local
  // variable, so GameWin must not be raised after this test body ends.
  Tandrel::GameManager::Instance()->GameWin.Add([&] { won = true; });
  Tandrel::GameManager::Instance()->GameStart();
  // The limit of 14400 frames, four minutes at sixty a second, turns a level that never ends into
  // a failure instead of a hang.
  for (int frame = 0; frame < 60 * 240 && !won; ++frame) world->StepFrames(1);
  ASSERT_TRUE(won);

  std::map<std::string, int> counts;
  std::vector<std::string> order;
  // Stays at -1 if no money event was recorded, which then fails the check that it is above zero.
  int lastBalance = -1;
  for (const nlohmann::json& e : Events()) {
    const std::string name = Name(e);
    ++counts[name];
    if (name == "game_start" || name == "wave_start" || name == "game_win") order.push_back(name);
    if (name == "money_changed") lastBalance = e.at("balance").get<int>();
  }
  EXPECT_EQ(counts["game_start"], 1);
  EXPECT_EQ(counts["wave_start"], waves);
  EXPECT_EQ(counts["chibi_death"], expectedDeaths);
  // A chibi may be hit more than once, so deaths are only the lower limit.
  EXPECT_GE(counts["chibi_damaged"], expectedDeaths);
  EXPECT_EQ(counts["game_win"], 1);
  // Must stop the test here, since front and back of an empty vector are undefined.
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "game_start");
  EXPECT_EQ(order.back(), "game_win");
  EXPECT_EQ(lastBalance, Tandrel::PrefManager::GetMoney());
  EXPECT_GT(lastBalance, 0);
}

TEST_F(PlayLevelTest, EveryShippedLevelLoadsWithARouteAndWavesThatGrowHarder) {
  int previous = 0;
  constexpr int kShipped = 30;
  for (int n = 1; n <= kShipped; ++n) {
    Tandrel::PrefManager::SetLevel(n);
    world->LoadSceneNow("Main");
    auto* level = world->FindObjectOfType<LevelController>();
    ASSERT_NE(level, nullptr) << n;
    ASSERT_FALSE(level->wavelevelDatas.empty());
    int difficulty = 0;
    // Difficulty is the total health to be beaten: waves of 2 chibis at 10 and 4 at 15 make 20 +
    // 60 = 80. Each level must exceed the one before, and equal is not enough.
    for (LevelDataSO* wave : level->wavelevelDatas) difficulty += wave->chibiHealth * wave->chibiCount;
    EXPECT_GT(difficulty, previous) << "level " << n;
    previous = difficulty;
    EXPECT_NE(Tandrel::ActionManager::GetSpawnWaypoint(), nullptr);
    for (const auto& [logLevel, line] : world->log().Captured())
      EXPECT_NE(logLevel, engine::LogLevel::Error) << "level " << n << ": " << line;
  }
  // After the last level the first one comes round again, harder levels and all.
  EXPECT_EQ(Tandrel::LevelManager::WrappedLevelNumber(kShipped + 1, kShipped), 1);
  // The stored number stays 31; the load itself has to bring it round to the first level.
  Tandrel::PrefManager::SetLevel(kShipped + 1);
  world->LoadSceneNow("Main");
  ASSERT_NE(world->FindObjectOfType<LevelController>(), nullptr);
  EXPECT_EQ(world->FindObjectOfType<LevelController>()->gameObject().name(), "Level 1");
}

// The hit volume is tested against everything it may meet at every step: only what acts on it.
TEST_F(PlayLevelTest, AChibisHitVolumeMeetsTheFloorTrapsAndBallsButNoChibi) {
  Tandrel::PrefManager::SetLevel(10);
  world->LoadSceneNow("Main");
  const struct {
    int layer;
    bool meets;
  } cases[] = {{content::kFloorLayer, true},  {content::kObstacleTriggerLayer, true},
               {content::kBallLayer, true},   {content::kDefaultLayer, true},
               {content::kChibiLayer, false}, {content::kChibiTriggerLayer, false}};
  // The query tells whether a pair is ignored, hence the negation: a pair that meets must answer
  // false.
  for (const auto& c : cases)
    EXPECT_EQ(!engine::Physics::GetIgnoreLayerCollision(content::kChibiTriggerLayer, c.layer), c.meets) << c.layer;
}

TEST(LevelAssetTest, LevelWithoutWavesOrWithANegativeWaveIsRefusedWithALogLine) {
  const fs::path root = fs::temp_directory_path() / ("trapfall-levels-" + std::to_string(::getpid()));
  // The folders are made first because a file stream does not create them. The stream is a
  // temporary, closed at the end of its statement, so the file is complete before anything loads
  // it.
  auto write = [&](const std::string& path, const std::string& json) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / (path + ".json")) << json;
  };
  // Shared tail of the three levels, closing brace included. They differ only in their prefab name
  // and waves, so a refusal can be traced to the waves.
  const std::string rest = R"("spawnPosition":[0,0,0],"route":{"speedPerSecond":1,"waypoints":[]},
                               "floor":{"position":[0,0,0],"size":[1,1,1]}})";
  write("Levels/Level 1", R"({"type":"GameLevelScriptable","levelPrefab":"L1","waves":[],)" + rest);
  write("Levels/Level 2", R"({"type":"GameLevelScriptable","levelPrefab":"L2","waves":["Waves/Bad"],)" + rest);
  write("Levels/Level 3", R"({"type":"GameLevelScriptable","levelPrefab":"L3","waves":["Waves/Good"],)" + rest);
  write("Waves/Bad", R"({"type":"LevelDataSO","chibiHealth":10,"chibiCount":-2})");
  write("Waves/Good", R"({"type":"LevelDataSO","chibiHealth":10,"chibiCount":2})");
  {
    // The inner block destroys this world before the hub is cleared and the folder deleted below.
    engine::WorldConfig config;
    config.resourcesDir = root;
    engine::World world(config);
    content::Register(world);
    EXPECT_EQ(world.resources().Load<Tandrel::LevelScriptable>("Levels/Level 1"), nullptr);
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "the level has no waves"));
    EXPECT_EQ(world.resources().Load<Tandrel::LevelScriptable>("Levels/Level 2"), nullptr);
    // One bad wave is reported twice: by the wave itself for its count, and by the level that
    // names it.
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "chibiCount is negative"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "the wave \"Waves/Bad\" cannot be read"));
    // The good level shows that the shared tail is valid; loading it also registers a template
    // under its prefab name.
    EXPECT_NE(world.resources().Load<Tandrel::LevelScriptable>("Levels/Level 3"), nullptr);
    EXPECT_TRUE(world.templates().Contains("L3"));
  }
  Tandrel::ActionManager::ClearActionManagerData();
  fs::remove_all(root);
}

}  // namespace
