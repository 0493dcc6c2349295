// The shipped trap content: seven templates that carry their kind's behaviour and data, a field in
// every level, and level files whose cells the field cannot hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "content/content.h"
#include "content/field/field.h"
#include "content/field/field_layers.h"
#include "content/levels/level_asset.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/PrefabManager.h"
#include "framework/Scripts/PoolingSystem/PoolManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/GridManager.h"
#include "game/Scripts/Grid/InputManager.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/Obstacle/Ball.h"
#include "game/Scripts/Obstacle/BallThrowerObstacle.h"
#include "game/Scripts/Obstacle/GameDataController.h"
#include "game/Scripts/Obstacle/JumperObstacle.h"
#include "game/Scripts/Obstacle/Obstacle.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/Obstacle/ObstacleSpawner.h"
#include "game/Scripts/Obstacle/ObstacleTriggerHandler.h"
#include "game/Scripts/Obstacle/SpikeObstacle.h"
#include "game/Scripts/Obstacle/TurnObstacle.h"

namespace fs = std::filesystem;
using Tandrel::ActionManager;

namespace {

// Builds a world on the shipped resources for each fixture test, loads the Main scene and checks
// that trap templates and level fields carry the components, layers and data that play relies on.
// The last test stands outside the fixture and gives a world its own small resource folder, to see
// which badly numbered cells are dropped. ActionManager keeps static data that outlives a world,
// so it is cleared around each world and again before each level is loaded. Captured error lines
// fail the shipped-content tests, while the handwritten level expects them.
class TrapContentTest : public ::testing::Test {
 protected:
  TrapContentTest() {
    ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
  }
  ~TrapContentTest() override {
    // The world goes first, so whatever its objects still write to ActionManager while being
    // destroyed is cleared as well and cannot reach the next test.
    world.reset();
    ActionManager::ClearActionManagerData();
  }
  std::unique_ptr<engine::World> world;
};

// Also accepts classes derived from T. Each instantiation is a plain function, so it fits the
// function pointer in the case table.
template <class T>
bool Is(const ObstacleBase* o) {
  return dynamic_cast<const T*>(o) != nullptr;
}

TEST_F(TrapContentTest, EveryKindBuildsItsOwnBehaviourWithAContactVolumeAndItsOwnColour) {
  struct Case {
    ObstacleType type;
    bool (*is)(const ObstacleBase*);
  };
  // Seven types map to five behaviours: Spike and Pike share one, and so do Saw and Turn. Trap is
  // compared by exact typeid, because a dynamic_cast would also let through anything derived from
  // Obstacle.
  const Case cases[] = {
      {ObstacleType::Spike, Is<SpikeObstacle>},        {ObstacleType::Saw, Is<TurnObstacle>},
      {ObstacleType::Trap, [](const ObstacleBase* o) { return typeid(*o) == typeid(Obstacle); }},
      {ObstacleType::Pike, Is<SpikeObstacle>},         {ObstacleType::BallThrower, Is<BallThrowerObstacle>},
      {ObstacleType::Jumper, Is<JumperObstacle>},      {ObstacleType::Turn, Is<TurnObstacle>},
  };
  world->LoadSceneNow("Main");
  Tandrel::PrefabManager* prefabs = Tandrel::TandrelManagers::Instance()->PrefabManager();
  ASSERT_NE(prefabs, nullptr);
  std::set<std::string> colours;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    engine::GameObject* go = prefabs->GetObstacleObject({}, c.type);
    ASSERT_NE(go, nullptr);
    // Looked up by the base class, so one loop serves every kind; the concrete behaviour is judged
    // afterwards by the case's own check.
    auto* obstacle = go->GetComponent<ObstacleBase>();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_TRUE(c.is(obstacle));
    ASSERT_NE(obstacle->obstacleData, nullptr);
    EXPECT_EQ(obstacle->ObstacleType(), c.type);
    EXPECT_GT(obstacle->obstacleData->damageAmount, 0);
    EXPECT_FALSE(obstacle->obstacleData->obstacleName.empty());
    // The contact volume is a trigger alone on its own object, on the layer that meets hit volumes.
    ObstacleTriggerHandler* handler = obstacle->triggerHandler.Get();
    ASSERT_NE(handler, nullptr);
    // Compares pointers, not contents: the handler must share the trap's data object, and a copy
    // with equal values fails.
    EXPECT_EQ(handler->obstacleData, obstacle->obstacleData);
    EXPECT_EQ(handler->gameObject().layer(), content::kObstacleTriggerLayer);
    auto volumes = handler->gameObject().GetComponents<engine::Collider>();
    // Stops the test unless there is exactly one collider, which also guards the index on the next
    // line.
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_TRUE(volumes[0]->isTrigger());
    // Every body of a trap is moved by the trap, never by the physics.
    for (auto* body : go->GetComponentsInChildren<engine::Rigidbody>()) EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(obstacle->visuals.empty());
    // The material's name stands for the colour, and only the first visual is counted.
    colours.insert(obstacle->visuals.front()->sharedMaterial()->name);
    // This block and the three after it go by behaviour, not by type: a Pike is checked here just
    // like a Spike, and a plain Trap enters none of them.
    if (auto* spike = dynamic_cast<SpikeObstacle*>(obstacle)) {
      EXPECT_TRUE(spike->firstPos && spike->targetPos && spike->spikebody);
      // The rest point has to hang under the trap's root, or it would stay behind when the trap is
      // placed on another cell.
      EXPECT_TRUE(spike->firstPos->IsChildOf(go->transform()));
    }
    if (auto* turn = dynamic_cast<TurnObstacle*>(obstacle)) {
      EXPECT_TRUE(turn->capsulebody);
      // Either direction of turning passes; only a trap that stands still fails.
      EXPECT_NE(turn->rotationSpeed, 0);
    }
    if (auto* thrower = dynamic_cast<BallThrowerObstacle*>(obstacle)) {
      EXPECT_TRUE(thrower->spawnPosition);
      EXPECT_GT(thrower->forcePower, 0);
    }
    if (auto* jumper = dynamic_cast<JumperObstacle*>(obstacle)) {
      EXPECT_TRUE(jumper->spiralParent && jumper->topPoint && jumper->followerRb);
      // The two limits must lie on either side of 1, the unscaled size, so that the jumper both
      // shrinks and stretches.
      EXPECT_LT(jumper->minScaleValue, 1);
      EXPECT_GT(jumper->maxScaleValue, 1);
    }
  }
  // The set drops repeats, so two kinds sharing a material name would leave six.
  EXPECT_EQ(colours.size(), 7u);
  for (const auto& [level, line] : world->log().Captured()) EXPECT_NE(level, engine::LogLevel::Error) << line;
}

TEST_F(TrapContentTest, EveryLevelHasAFieldOfUniqueCellsADragSurfaceATrashCanAndBalls) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    // The level number is set before the scene is loaded, so that each turn of the loop builds its
    // own level in the same world.
    Tandrel::PrefManager::SetLevel(n);
    ActionManager::ClearActionManagerData();
    world->LoadSceneNow("Main");
    // One frame lets the level's objects do their first-frame work before the field is read.
    world->StepFrames(1);
    auto* grid = world->FindObjectOfType<GridManager>();
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(grid->cells.size(), 12u);
    // ActionManager's total must agree with the grid's own list. Cells left over from the previous
    // level would make it larger, hence the clearing before each load.
    EXPECT_EQ(ActionManager::TotalCellCount(), static_cast<int>(grid->cells.size()));
    std::set<int> ids;
    for (CellController* cell : grid->cells) {
      // The insertion reports false for an id already seen, which catches a repeat within the
      // level.
      EXPECT_TRUE(ids.insert(cell->GridId()).second) << cell->GridId();
      EXPECT_GE(cell->GridId(), 0);
      EXPECT_EQ(cell->gameObject().layer(), content::kCellLayer);
      EXPECT_NE(cell->GetComponent<engine::BoxCollider>(), nullptr);
    }
    auto* input = world->FindObjectOfType<InputManager>();
    ASSERT_NE(input, nullptr);
    // The mask must be exactly the cell layer's bit; a mask with further layers in it fails too.
    EXPECT_EQ(input->placementLayerMask, 1u << content::kCellLayer);
    auto* trash = world->FindObjectOfType<TrashCan>();
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->gameObject().layer(), content::kTrashLayer);
    EXPECT_NE(trash->moneyManager, nullptr);
    // A controller surviving from the level loaded before would make this two.
    EXPECT_EQ(world->FindObjectsOfType<GameDataController>().size(), 1u);
    EXPECT_EQ(world->FindObjectsOfType<ObstacleSpawner>().size(), 1u);
    engine::GameObject* ball = ActionManager::GetItemFromPool(Tandrel::PoolType::Ball, {}, nullptr);
    ASSERT_NE(ball, nullptr);
    EXPECT_NE(ball->GetComponent<Ball>(), nullptr);
    EXPECT_EQ(ball->layer(), content::kBallLayer);
    for (const auto& [level, line] : world->log().Captured()) EXPECT_NE(level, engine::LogLevel::Error) << line;
  }
}

// Of five cells two remain: the first with id 0, and the one with id 4. Zero is a valid id, the
// second 0 is a duplicate, -3 is negative, and one cell has no id at all.
TEST(TrapFieldLayoutTest, CellsWithoutAUniqueNonNegativeIdAreLeftOutWithALogLine) {
  const fs::path root = fs::temp_directory_path() / ("trapfall-fieldlayout-" + std::to_string(::getpid()));
  // Makes the parent folders first, since a file stream does not create them. The stream is a
  // temporary, so the file is closed by the end of the statement and complete when the world reads
  // it.
  auto write = [&](const std::string& path, const std::string& json) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / (path + ".json")) << json;
  };
  write("Waves/W", R"({"type":"LevelDataSO","chibiHealth":10,"chibiCount":1})");
  write("Levels/Level 1", R"({"type":"GameLevelScriptable","levelPrefab":"L1","waves":["Waves/W"],
      "spawnPosition":[0,0,0],"route":{"speedPerSecond":1,"waypoints":[]},
      "floor":{"position":[0,-7,0],"size":[10,1,4]},
      "field":{"cells":[{"gridId":0,"position":[0,0,0]},{"gridId":0,"position":[2,0,0]},
                        {"gridId":-3,"position":[4,0,0]},{"position":[6,0,0]},{"gridId":4,"position":[0,2,0]}]}})");
  {
    // The inner scope destroys the world before the static data is cleared and its resource folder
    // removed.
    ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = root;
    engine::World world(config);
    content::Register(world);
    // The name is the levelPrefab value of the level file written above.
    engine::GameObject* level = world.Instantiate("L1");
    ASSERT_NE(level, nullptr);
    auto* grid = level->GetComponentInChildren<GridManager>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->cells.size(), 2u);
    EXPECT_EQ(grid->cells[0]->GridId(), 0);
    // The position tells the two cells with id 0 apart: the one kept is at x 0, the one dropped at
    // x 2.
    EXPECT_EQ(grid->cells[0]->transform().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(grid->cells[1]->GridId(), 4);
    // Each dropped cell must be named with its own reason, so three faults give three different
    // messages.
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "the grid id 0 is given to two cells"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "the grid id -3 is negative"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "a cell without a whole-number gridId"));
  }
  ActionManager::ClearActionManagerData();
  fs::remove_all(root);
}

}  // namespace
