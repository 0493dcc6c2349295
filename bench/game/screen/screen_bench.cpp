// The Main screen's own costs: a frame of play with the screen up (trap buttons, speed bar, camera,
// counters), the redraw every money change sets off across the buttons and counters, and the
// layout pass a pulse of the money counter sets off.
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace {

// Main, with the play button tapped through the touch path and the buttons wired up.
void StartMain(engine::World& world) {
  content::Register(world);
  world.LoadSceneNow("Main");
  world.StepFrames(2);
  if (auto* play = world.FindObjectOfType<Tandrel::PlayButton>())
    engine::InputSystem::Of(world)->scripted().TapNow(
        engine::ScreenCenter(*play->gameObject().GetComponent<engine::RectTransform>()));
  world.StepFrames(5);
}

void BM_MainScreenFrame(benchmark::State& state) {
  engine::World world;
  StartMain(world);
  engine::ScriptedInput& script = engine::InputSystem::Of(world)->scripted();
  const engine::Vec2 field{world.screen().width * 0.85f, world.screen().height * 0.5f};
  int64_t frame = 0;
  for (auto _ : state) {
    // A tap on the field every tenth frame keeps the speed bar moving.
    if (++frame % 10 == 0) script.TapNow(field);
    world.Step();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMicrosecond);

// The money counter pulses on most frames that are laid out at all; a pulse only scales, so each
// pulse frame places again just the hit areas below the counter.
void BM_MainScreenLayoutPass(benchmark::State& state) {
  engine::World world;
  StartMain(world);
  engine::UiSystem& ui = *engine::UiSystem::Of(world);
  engine::GameObject* money = world.Find("Money");
  if (!money) {
    state.SkipWithError("no money counter on the Main screen");
    return;
  }
  engine::Transform& t = money->transform();
  float scale = 1;
  for (auto _ : state) {
    scale = scale > 1.05f ? 1 : scale + 0.01f;
    t.SetLocalScale({scale, scale, 1});
    ui.RefreshLayout();
  }
  state.counters["hit_areas"] = static_cast<double>(ui.raycastTargets().size());
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_MainScreenLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_MoneyChangeRedraw(benchmark::State& state) {
  engine::World world;
  StartMain(world);
  for (auto _ : state) Tandrel::PrefManager::ChangeMoney(1);
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_MoneyChangeRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
