// A level change (the Main scene torn down and built again) and a cold start up to the first frame.
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"

namespace {

void BM_LevelChange(benchmark::State& state) {
  engine::World world;
  content::Register(world);
  world.LoadSceneNow("Main");
  world.Step();
  for (auto _ : state) {
    Tandrel::GameManager::Instance()->RestartLevel();
    world.Step();  // the reload happens at the end of this frame
  }
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_LevelChange)->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    engine::World world;
    content::Register(world);
    world.LoadSceneNow("Main");
    world.Step();
    state.PauseTiming();
    Tandrel::ActionManager::ClearActionManagerData();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
