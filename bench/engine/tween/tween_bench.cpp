#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

using namespace engine;

namespace {

// 1,000 running float tweens, one tick of the tween system per iteration.
void BM_TweenTick1000Floats(benchmark::State& state) {
  World world;
  std::vector<float> values(1000);
  for (size_t i = 0; i < values.size(); ++i) {
    float* v = &values[i];
    Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1, 0.5f + 0.001f * static_cast<float>(i))
        .SetEase(i % 2 ? Ease::OutQuad : Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
  TweenManager& m = *world.GetSystem<TweenManager>();
  for (auto _ : state) {
    m.AfterUpdate(1.0f / 60, 1.0f / 60);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenTick1000Floats);

// The same through a whole world frame, with an update callback on every tween.
void BM_WorldFrame1000FloatTweens(benchmark::State& state) {
  World world;
  std::vector<float> values(1000);
  int updates = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    float* v = &values[i];
    Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1, 0.5f)
        .SetLoops(-1, LoopType::Restart)
        .OnUpdate([&updates] { ++updates; });
  }
  for (auto _ : state) world.Step();
  benchmark::DoNotOptimize(updates);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WorldFrame1000FloatTweens);

// Making a tween and letting it finish: slots are recycled.
void BM_TweenCreateAndFinish(benchmark::State& state) {
  World world;
  float value = 0;
  TweenManager& m = *world.GetSystem<TweenManager>();
  for (auto _ : state) {
    Tween::To([&] { return value; }, [&](float x) { value = x; }, 1, 0.01f);
    m.AfterUpdate(0.02f, 0.02f);
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_TweenCreateAndFinish);

}  // namespace
