// Level 10 as the built-in player plays it (seed 3): the engine's physics work against the physics
// library's own step inside it, a frame of the Main scene without the player's share, and the whole
// level played headless (game seconds per wall second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/lib/bot.h"
#include "content/content.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace {

constexpr uint32_t kSeed = 3;

struct LevelTen {
  LevelTen() {
    Tandrel::ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
    config.seed = kSeed;
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    Tandrel::PrefManager::SetLevel(10);
    world->LoadSceneNow("Main");
  }
  ~LevelTen() {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  // One frame as the headless game runs it: the player, the frame, the watch. True once won.
  bool Frame(bool withPlayer = true) {
    if (withPlayer) bot.Tick(*world);
    world->Step();
    return watch.Observe(*world);
  }
  engine::PhysicsWorld& physics() { return *world->GetSystem<engine::PhysicsWorld>(); }

  std::unique_ptr<engine::World> world;
  app::Bot bot{kSeed};
  app::LevelWatch watch;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The first two minutes of play: chibis climbing (kinematic bones), falling (ragdolls), traps moving.
void BM_LevelTenPhysicsOverLibrary(benchmark::State& state) {
  double whole = 0, library = 0;
  int64_t steps = 0;
  size_t contacts = 0, pairs = 0;
  for (auto _ : state) {
    LevelTen level;
    engine::PhysicsWorld::StepTimes times;
    level.physics().SetStepTimes(&times);
    for (int i = 0; i < 60 * 120 && !level.Frame(); ++i) {
      contacts = std::max(contacts, level.physics().contactCount());
      pairs = std::max(pairs, level.physics().pairCount());
    }
    level.physics().SetStepTimes(nullptr);
    state.SetIterationTime(times.whole);
    whole += times.whole;
    library += times.library;
    steps += times.steps;
  }
  state.counters["ratio"] = whole / library;
  state.counters["engine_us_per_step"] = whole / static_cast<double>(steps) * 1e6;
  state.counters["library_us_per_step"] = library / static_cast<double>(steps) * 1e6;
  // What the library's pools must hold: the most contact manifolds and overlapping pairs seen.
  state.counters["peak_contacts"] = static_cast<double>(contacts);
  state.counters["peak_pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_LevelTenPhysicsOverLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A frame of level 10 once the player has built its field (a minute in), the player not counted.
void BM_LevelTenMainFrame(benchmark::State& state) {
  LevelTen level;
  for (int i = 0; i < 60 * 60; ++i) level.Frame();
  size_t joints = 0;
  for (auto _ : state) {
    if (level.Frame(false)) state.SkipWithError("the level ended inside the measured frames");
    joints += level.physics().jointCount();
  }
  // How much is falling in the measured frames (ten joints a ragdoll): a change of play moves the
  // frame's cost with it.
  state.counters["ragdolls"] = static_cast<double>(joints) / 10.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelTenMainFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The whole level, the player included: game seconds per wall second.
void BM_LevelTenHeadlessBot(benchmark::State& state) {
  double game = 0, wall = 0;
  for (auto _ : state) {
    LevelTen level;
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    while (!level.Frame() && ++frames < 60 * 60 * 30) {
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    wall += seconds;
    game += level.world->time().time;
    if (level.watch.wins() != 1) state.SkipWithError("the player did not win level 10");
  }
  state.counters["game_s_per_wall_s"] = game / wall;
}
BENCHMARK(BM_LevelTenHeadlessBot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
