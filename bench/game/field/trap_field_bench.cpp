// The trap field's costs: a frame of the Main scene with every cell holding a trap (against the same
// scene with an empty field), rewriting the saved layout after one change, and a level change that
// restores a full saved layout.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/GameDataController.h"
#include "game/Scripts/Obstacle/ObstacleSpawner.h"

namespace {

constexpr int kFallingChibis = 16;


// Every cell of the level's field holds a trap, the seven kinds in turn.
std::string FullLayout(int cells) {
  std::string records;
  for (int id = 0; id < cells; ++id) {
    if (id) records += ",";
    records += R"({"type":)" + std::to_string(id % 7) + R"(,"obstacleLevel":1,"gridId":)" + std::to_string(id) +
               R"(,"isTurned":)" + (id % 3 == 0 ? "true" : "false") + "}";
  }
  return R"({"name":[{"obstacleDatas":[)" + records + R"(],"unlockedTypes":[3]}]})";
}

std::unique_ptr<engine::World> FieldScene(int level, int cells, bool full) {
  Tandrel::ActionManager::ClearActionManagerData();
  engine::WorldConfig config;
  config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
  auto world = std::make_unique<engine::World>(config);
  content::Register(*world);
  Tandrel::PrefManager::SetLevel(level);
  if (full) std::ofstream(world->dataFolder().Root() / "GameData.json") << FullLayout(cells);
  world->LoadSceneNow("Main");
  world->StepFrames(2);
  return world;
}

void BM_MainSceneFrameWithTrapField(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  auto world = FieldScene(1, 12, full);
  // No chibi dies, so that both scenes keep the same ragdolls tumbling.
  Tandrel::ActionManager::ChibiHealth.Set([] { return 1000000; });
  for (int i = 0; i < kFallingChibis; ++i) {
    const engine::Vec3 at{-4.2f + 0.05f * static_cast<float>(i % 7), 6.5f, 0};
    engine::GameObject* go = Tandrel::ActionManager::GetItemFromPool(Tandrel::PoolType::Chibi, at, nullptr);
    go->GetComponent<ChibiStateMachine>()->SwitchChibiState(ChibiState::Falling, nullptr);
    world->StepFrames(6);
  }
  world->StepFrames(60);
  for (auto _ : state) world->Step();
  state.counters["traps"] = static_cast<double>(Tandrel::ActionManager::SpawnedObstacleCount());
  world.reset();
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_MainSceneFrameWithTrapField)->Arg(0)->Arg(1)->ArgName("fullField")->Unit(benchmark::kMicrosecond);

void BM_SaveLayoutAfterAChange(benchmark::State& state) {
  auto world = FieldScene(8, 20, true);
  auto* data = world->FindObjectOfType<GameDataController>();
  for (auto _ : state) data->WriteData();
  state.counters["records"] = static_cast<double>(data->gameData.obstacleDatas.size());
  world.reset();
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_SaveLayoutAfterAChange)->Unit(benchmark::kMicrosecond);

void BM_LevelChangeRestoringAFullLayout(benchmark::State& state) {
  auto world = FieldScene(8, 20, true);
  for (auto _ : state) {
    Tandrel::GameManager::Instance()->RestartLevel();
    world->Step();  // the reload happens at the end of this frame
    world->Step();  // the grid comes up and the spawner restores the layout
  }
  state.counters["traps"] = static_cast<double>(Tandrel::ActionManager::SpawnedObstacleCount());
  world.reset();
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_LevelChangeRestoringAFullLayout)->Unit(benchmark::kMillisecond);

}  // namespace
