#pragma once
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::testing {

// A world with canvases built in a few lines. On a phone a canvas unit is one screen pixel, and
// MakeRect places elements by their lower-left corner in the parent, so rectangles read as pixels.
struct UiScene {
  explicit UiScene(ScreenProfile profile = ScreenProfile::Phone()) : world(WorldConfig{.screen = profile}) {}

  Canvas& MakeCanvas(std::string name = "Canvas", int sortingOrder = 0) {
    Canvas& c = world.CreateGameObject(std::move(name)).AddComponent<Canvas>();
    c.SetSortingOrder(sortingOrder);
    return c;
  }
  RectTransform& MakeRect(std::string name, Component& parent, Rect r) {
    RectTransform& rt = world.CreateGameObject(std::move(name), &parent.transform()).AddComponent<RectTransform>();
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({r.w, r.h});
    rt.SetAnchoredPosition({r.x, r.y});
    return rt;
  }
  Image& MakeImage(std::string name, Component& parent, Rect r, bool raycastTarget = true) {
    Image& image = MakeRect(std::move(name), parent, r).gameObject().AddComponent<Image>();
    image.SetRaycastTarget(raycastTarget);
    return image;
  }
  // A button whose clicks are noted in `clicks` by name.
  Button& MakeButton(std::string name, Component& parent, Rect r) {
    Image& image = MakeImage(name, parent, r);
    Button& b = image.gameObject().AddComponent<Button>();
    b.onClick().AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  ScriptedInput& script() { return InputSystem::Of(world)->scripted(); }
  EventSystem& events() { return *EventSystem::Of(world); }
  // Plays the script to its end and a frame more.
  void Play() {
    while (script().busy()) world.Step();
    world.Step();
  }
  void Tap(Vec2 p) {
    script().TapNow(p);
    Play();
  }
  void Tap(const Component& c) { Tap(ScreenCenter(*c.GetComponent<RectTransform>())); }

  World world;
  std::vector<std::string> clicks;
};

}  // namespace engine::testing
