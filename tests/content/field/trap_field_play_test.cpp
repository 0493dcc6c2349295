// The trap field in the real game scene: traps bought and dragged under the fall path by scripted
// touches win level 1 on their own; a killed game comes back with every trap on its cell and turned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

namespace fs = std::filesystem;
using Tandrel::ActionManager;

namespace {

// Plays the Main scene of level 1 through scripted touches, on a data folder that belongs to one
// test. Boot stands for starting the game's process: it replaces the world and the static
// ActionManager data but leaves the folder alone, so a second call shows what was saved. BuyOnto
// and Tap queue input at the screen points of cells and step the world until it has been played
// out. Events closes the trace file and reads it back, so it is called once the play to be judged
// is over, and only another Boot opens the trace again.
class TrapFieldPlayTest : public ::testing::Test {
 protected:
  TrapFieldPlayTest() {
    // The process id and the test's name keep tests that run side by side out of each other's
    // files.
    const std::string id = std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dataDir = fs::temp_directory_path() / ("trapfall-fieldplay-" + id);
    trace = fs::temp_directory_path() / ("trapfall-fieldplay-" + id + ".jsonl");
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Boot();
  }
  ~TrapFieldPlayTest() override {
    world.reset();
    ActionManager::ClearActionManagerData();
    fs::remove_all(dataDir);
    fs::remove(trace);
  }

  // A process of the game on the data folder; the previous one is gone as if killed.
  void Boot() {
    // There is no world on the first call, from the constructor. Later the trace is closed while
    // its world still exists.
    if (world) world->trace().Close();
    world.reset();
    ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    config.dataDir = dataDir;
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    // Each boot uses the same path. The resume test counts on the file then holding the new run's
    // events alone, since the earlier run recorded four turns.
    world->trace().Open(trace);
    Tandrel::PrefManager::SetLevel(1);
    world->LoadSceneNow("Main");
    // The presentation brings its own camera; without one the field is seen head-on.
    if (!engine::Camera::main(*world)) {
      // An object that already has the name is reused, so the scene does not end up with two of
      // them.
      engine::GameObject* holder = world->Find("Main Camera");
      if (!holder) holder = &world->CreateGameObject("Main Camera");
      holder->SetTag("MainCamera");
      holder->transform().SetPosition({0, -0.5f, -20});
      auto& camera = holder->AddComponent<engine::Camera>();
      camera.SetOrthographic(true);
      camera.SetOrthographicSize(9.5f);
    }
    // The scene gets two frames to set itself up before the Play button is looked for.
    world->StepFrames(2);
    // The Play button stands over the field and keeps presses from it; gone, as after a touch on it.
    if (auto* play = world->FindObjectOfType<Tandrel::PlayButton>()) play->gameObject().SetActive(false);
  }

  std::vector<nlohmann::json> Events() {
    // Closing first puts everything recorded on disk before it is read. A line that is not valid
    // JSON throws and fails the test.
    world->trace().Close();
    std::vector<nlohmann::json> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
  }

  // Gives null for an id the level does not have. ScreenOfCell uses the result unchecked, so it
  // needs an id that exists.
  CellController* Cell(int gridId) const {
    for (CellController* c : *ActionManager::GetCellList())
      if (c->GridId() == gridId) return c;
    return nullptr;
  }
  engine::Vec2 ScreenOfCell(int gridId) const {
    engine::Vec3 p = engine::Camera::main(*world)->WorldToScreenPoint(Cell(gridId)->transform().position());
    return {p.x, p.y};
  }
  engine::ScriptedInput& Scripted() { return engine::InputSystem::Of(*world)->scripted(); }
  void PlayInput() {
    // Steps to the last scripted frame and 20 beyond, so the game can react to the release. With
    // the last touch at frame 150 and the world at 120, that is 50 steps.
    world->StepFrames(static_cast<int>(Scripted().lastFrame() - world->time().frameCount) + 20);
  }

  // Buys a trap as the buttons do, then drags it from wherever it landed onto the cell.
  ObstacleBase* BuyOnto(ObstacleType type, int gridId) {
    // The listener fills this in while OnObstacleSpawn runs, so it stays null when nothing was
    // bought. It captures a local by reference and must be removed before the function returns.
    ObstacleBase* bought = nullptr;
    auto token = ActionManager::OnObstacleSpawned.Add([&](ObstacleBase* o) { bought = o; });
    ActionManager::OnObstacleSpawn(type);
    ActionManager::OnObstacleSpawned.Remove(token);
    if (!bought) return nullptr;
    world->StepFrames(20);
    // The game picks the landing cell, so it is read after the purchase has settled. A trap
    // already on the wanted cell needs no drag.
    const int from = bought->LocatedCell()->GridId();
    if (from != gridId) {
      Scripted().DragNow(ScreenOfCell(from), ScreenOfCell(gridId), 24);
      PlayInput();
    }
    return bought;
  }
  void Tap(int gridId) {
    Scripted().TapNow(ScreenOfCell(gridId), 6);
    PlayInput();
  }

  fs::path dataDir;
  fs::path trace;
  std::unique_ptr<engine::World> world;
};

// The two columns the chibis fall through, top to bottom.
struct Placement {
  ObstacleType type;
  int gridId;
};
// Listed in the order of purchase. Ids 2, 5 and 8 are skipped because they lie outside the two
// columns, which leaves cell 2 free for the trap that is sold later.
const std::vector<Placement> kUnderTheFall = {
    {ObstacleType::Spike, 0}, {ObstacleType::Pike, 1},   {ObstacleType::Saw, 3},  {ObstacleType::Turn, 4},
    {ObstacleType::Trap, 6},  {ObstacleType::Pike, 7},   {ObstacleType::Jumper, 9}, {ObstacleType::BallThrower, 10},
};

TEST_F(TrapFieldPlayTest, TrapsDraggedUnderTheFallPathWinLevelOneOnTheirOwn) {
  for (const Placement& p : kUnderTheFall) {
    ObstacleBase* trap = BuyOnto(p.type, p.gridId);
    ASSERT_NE(trap, nullptr);
    // Checked after each drag, so a trap that missed its cell is reported by type rather than as a
    // lost level.
    ASSERT_EQ(trap->LocatedCell(), Cell(p.gridId)) << ToString(p.type);
  }
  bool won = false;
  // Subscribed before the start, so the win cannot be missed.
  Tandrel::GameManager::Instance()->GameWin.Add([&] { won = true; });
  Tandrel::GameManager::Instance()->GameStart();
  // Gives up after 18000 frames, five minutes at sixty frames a second, so a level that is never
  // won fails instead of hanging.
  for (int frame = 0; frame < 60 * 300 && !won; ++frame) world->StepFrames(1);
  ASSERT_TRUE(won);

  std::map<std::string, int> counts;
  std::map<int, std::string> spawnedOn;
  std::vector<std::string> order;
  for (const nlohmann::json& e : Events()) {
    const std::string name = e.value("event", std::string());
    ++counts[name];
    if (name == "obstacle_spawned") order.push_back(e.at("type").get<std::string>());
    if (name == "game_start" || name == "game_win") order.push_back(name);
  }
  EXPECT_EQ(counts["obstacle_spawned"], static_cast<int>(kUnderTheFall.size()));
  // Only a lower bound, since a trap that lands on its wanted cell is never dragged.
  EXPECT_GE(counts["obstacle_moved"], 1);
  // A chibi can take several hits before it dies, but none dies without one.
  EXPECT_GE(counts["chibi_damaged"], counts["chibi_death"]);
  EXPECT_EQ(counts["chibi_death"], 8);
  EXPECT_EQ(counts["game_win"], 1);
  // Holds purchases, the start and the win in the order traced, so nothing of these may follow the
  // win.
  EXPECT_EQ(order.back(), "game_win");
  // Every trap still stands where it was put, and the file says so.
  for (const Placement& p : kUnderTheFall) {
    // Stops here on an empty cell, because the next line uses the trap that stands on it.
    ASSERT_TRUE(Cell(p.gridId)->HasObstacle()) << p.gridId;
    EXPECT_EQ(Cell(p.gridId)->GetLocatedObstacle()->ObstacleType(), p.type);
  }
  EXPECT_EQ(ActionManager::GameData()->obstacleDatas.size(), kUnderTheFall.size());
}

TEST_F(TrapFieldPlayTest, AKilledGameResumesWithEveryTrapOnItsCellAndTurnedAsItWas) {
  for (const Placement& p : kUnderTheFall) ASSERT_NE(BuyOnto(p.type, p.gridId), nullptr);
  // One tap turns a trap and a second turns it back: cells 3 and 10 end turned, while 7, tapped
  // twice, ends as it began.
  Tap(3);
  Tap(10);
  Tap(7);
  Tap(7);
  EXPECT_TRUE(Cell(3)->GetLocatedObstacle()->isTurned);
  // A ninth trap, bought and sold at once on the trash can.
  ObstacleBase* sold = BuyOnto(ObstacleType::Pike, 2);
  ASSERT_NE(sold, nullptr);
  const engine::Vec3 trash = world->FindObjectOfType<TrashCan>()->transform().position();
  const engine::Vec3 at = engine::Camera::main(*world)->WorldToScreenPoint(trash);
  // Dropping the trap on the can sells it. Only x and y of the projected point matter for a touch.
  Scripted().DragNow(ScreenOfCell(2), {at.x, at.y}, 24);
  PlayInput();
  EXPECT_FALSE(Cell(2)->HasObstacle());
  // Read after the sale, so the refund is part of the sum that has to survive the restart.
  const int money = Tandrel::PrefManager::GetMoney();
  std::vector<std::string> turns, sales;
  for (const nlohmann::json& e : Events()) {
    const std::string name = e.value("event", std::string());
    if (name == "obstacle_turned")
      turns.push_back(std::to_string(e.at("gridId").get<int>()) + (e.at("isTurned").get<bool>() ? " on" : " off"));
    if (name == "obstacle_sold")
      sales.push_back(e.at("type").get<std::string>() + " " + std::to_string(e.at("refund").get<int>()));
  }
  // The order counts too: cell 7 must be recorded as turned on and then off, not merely left
  // unturned.
  EXPECT_EQ(turns, (std::vector<std::string>{"3 on", "10 on", "7 on", "7 off"}));
  EXPECT_EQ(sales, std::vector<std::string>{"Pike 50"});

  Boot();
  // Cells not listed read as false, because a map's index operator adds a missing key with the
  // default value.
  std::map<int, bool> turned = {{3, true}, {10, true}};
  for (const Placement& p : kUnderTheFall) {
    ASSERT_TRUE(Cell(p.gridId)->HasObstacle()) << p.gridId;
    ObstacleBase* trap = Cell(p.gridId)->GetLocatedObstacle();
    EXPECT_EQ(trap->ObstacleType(), p.type);
    EXPECT_EQ(trap->isTurned, turned[p.gridId]) << p.gridId;
  }
  // Eight, not nine: the sold trap must not come back from the saved data.
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), static_cast<int>(kUnderTheFall.size()));
  EXPECT_TRUE(ActionManager::IsObstacleSpawnable());
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), money);
  for (const auto& [level, line] : world->log().Captured())
    EXPECT_NE(level, engine::LogLevel::Error) << line;
  // Restoring is not turning.
  int restoredTurns = 0;
  // The comparison adds one for each turn event. Setting the saved state of cells 3 and 10 must
  // not be traced as a player's turn.
  for (const nlohmann::json& e : Events()) restoredTurns += e.value("event", std::string()) == "obstacle_turned";
  EXPECT_EQ(restoredTurns, 0);
}

}  // namespace
