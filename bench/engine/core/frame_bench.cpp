/*
 * Times whole World::Step calls with idle components, with an empty world, and with one object
 * created and destroyed per frame.
 */
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

struct Idle : engine::Component {
  void Update() override {}
};

// The frame loop's own cost: 1,000 components that do nothing.
void BM_FrameWithIdleComponents(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("idle").AddComponent<Idle>();
  // One step runs outside the timed loop, so first-frame work for the new components stays out of
  // the figure.
  world.Step();
  for (auto _ : state) world.Step();
  // Counts component updates, not frames: 10 iterations over 1,000 components are 10,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

void BM_EmptyFrame(benchmark::State& state) {
  engine::World world;
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_InstantiateAndDestroy(benchmark::State& state) {
  engine::World world;
  world.templates().Register("thing", [](engine::World& w) -> engine::GameObject& {
    engine::GameObject& go = w.CreateGameObject("thing");
    go.AddComponent<Idle>();
    return go;
  });
  for (auto _ : state) {
    engine::GameObject* go = world.Instantiate("thing");
    world.Destroy(go);
    world.Step();
  }
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace
