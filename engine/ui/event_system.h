#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/vec.h"
#include "engine/platform/screen.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_system.h"

namespace engine {

class Graphic;
class World;

// Routes every finger (the mouse counts as finger 0) to the topmost raycast target under it, at
// step 1 of the frame right after input is latched: down and up to the nearest handler of the
// object hit, a click when down and up land on the same handler and no drag began in between,
// drags (begin, drag, end) once the finger has moved past the drag threshold. Hit tests are pure math
// on the screen profile, the same headless and windowed.
class EventSystem : public System {
 public:
  explicit EventSystem(World& world);
  static EventSystem* Of(World& world);
  // The current world's event system, or null.
  static EventSystem* current();
  // After the interface layout pass.
  int Priority() const override { return -800; }
  void BeginFrame() override;

  // Whether the pointer was over any interface element (a raycast target of an active canvas)
  // when this frame's input was routed: the first finger when one is down, else the mouse.
  bool IsPointerOverGameObject() const;
  bool IsPointerOverGameObject(int fingerId) const;

  // Raycast targets under a screen point, topmost first, as the interface stands now.
  std::vector<GameObject*> RaycastAll(Vec2 screenPoint);
  GameObject* Raycast(Vec2 screenPoint);

  // Pixels a finger must travel before a drag begins (about 1.5 mm on the device by default).
  float pixelDragThreshold() const { return dragThreshold_; }
  void SetPixelDragThreshold(float pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }

  // The state of a finger now down, or null.
  const PointerEventData* pointer(int fingerId) const;

 private:
  // Lays the interface out again after a handler may have changed it.
  void BuildTargets();
  const std::vector<UiRaycastTarget>& Targets();
  Graphic* HitTest(Vec2 p);
  void Press(PointerEventData& p);
  void Move(PointerEventData& p);
  void Release(PointerEventData& p, bool click);

  World& world_;
  float dragThreshold_ = 10;
  // A handler ran since the targets were listed.
  bool targetsDirty_ = true;
  std::map<int, PointerEventData> pointers_;
  std::map<int, bool> overByFinger_;
  bool mouseOver_ = false;
  int firstFinger_ = -1;
};

}  // namespace engine
