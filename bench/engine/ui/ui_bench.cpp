/*
 * Times the interface layer on a synthetic screen: whole frames with a held press, raycasts, draw
 * list builds and best-fit text layout. BuildScreen creates the objects for the first three, 16
 * per panel plus the canvas, so the panel count scales the load. The text benchmark calls the
 * layout function directly and needs no world.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_draw_list.h"

using namespace engine;

namespace {

// A game screen's worth of interface: panels of buttons, each with an icon and a label.
Canvas& BuildScreen(World& world, int panels) {
  Canvas& canvas = world.CreateGameObject("Canvas").AddComponent<Canvas>();
  for (int p = 0; p < panels; ++p) {
    RectTransform& panel = CreateUiObject("panel", &canvas.transform());
    panel.SetAnchors({0, 0}, {0, 0});
    panel.SetPivot({0, 0});
    panel.SetSizeDelta({1000, 300});
    // Panels stack 320 apart and are 300 high, leaving gaps of 20: they start at 40, 360, 680 and
    // so on.
    panel.SetAnchoredPosition({40, 40.0f + static_cast<float>(p) * 320});
    panel.gameObject().AddComponent<Image>();
    for (int b = 0; b < 5; ++b) {
      RectTransform& button = CreateUiObject("button", &panel.transform());
      button.SetSizeDelta({180, 180});
      // Offsets run from -400 to 400. Five buttons of 180 with gaps of 20 take 980 of the panel's
      // 1000.
      button.SetAnchoredPosition({-400.0f + static_cast<float>(b) * 200, 0});
      button.gameObject().AddComponent<Image>();
      button.gameObject().AddComponent<Button>();
      RectTransform& icon = CreateUiObject("icon", &button.transform());
      icon.SetSizeDelta({100, 100});
      // Icon and label opt out of raycasts, so a press over them is left to the button's own
      // image.
      icon.gameObject().AddComponent<Image>().SetRaycastTarget(false);
      RectTransform& label = CreateUiObject("label", &button.transform());
      label.SetAnchors({0, 0}, {1, 0.3f});
      // With a zero size delta the anchors alone set the size: full width and 30 percent of the
      // height, 180 by 54 here.
      label.SetSizeDelta({0, 0});
      Text& t = label.gameObject().AddComponent<Text>();
      t.SetText("$" + std::to_string(100 * (b + 1)));
      t.SetResizeTextForBestFit(true);
      t.SetResizeTextMaxSize(48);
      t.SetAlignment(TextAnchor::MiddleCenter);
      t.SetRaycastTarget(false);
    }
  }
  return canvas;
}

// One frame with a finger held on the interface: input latch, layout pass, routing.
void BM_FrameWithFingerOnInterface(benchmark::State& state) {
  World world;
  BuildScreen(world, static_cast<int>(state.range(0)));
  InputSystem::Of(world)->scripted().PressNow({500, 200});
  // One untimed step takes in the new press, so the loop measures only frames in which it is
  // already held.
  world.Step();
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations());
}
// One panel has 5 buttons, five panels have 25.
BENCHMARK(BM_FrameWithFingerOnInterface)->Arg(1)->Arg(5);

void BM_RaycastAll(benchmark::State& state) {
  World world;
  BuildScreen(world, 5);
  EventSystem& events = *EventSystem::Of(world);
  for (auto _ : state) benchmark::DoNotOptimize(events.RaycastAll({500, 200}));
}
BENCHMARK(BM_RaycastAll);

void BM_DrawListBuild(benchmark::State& state) {
  World world;
  BuildScreen(world, 5);
  UiDrawList list;
  list.Build(world);  // bakes the glyphs once
  for (auto _ : state) {
    list.Build(world);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
}
BENCHMARK(BM_DrawListBuild);

void BM_TextBestFit(benchmark::State& state) {
  TextSettings s;
  s.bestFit = true;
  s.minSize = 10;
  s.maxSize = 55;
  // Declared outside the loop, so each pass writes into the same layout object.
  TextLayout layout;
  for (auto _ : state) {
    LayoutText("Drag the trap to another cell to place it", s, {0, 0, 600, 160}, layout);
    benchmark::DoNotOptimize(layout.fontSize);
  }
}
BENCHMARK(BM_TextBestFit);

}  // namespace
