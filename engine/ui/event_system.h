#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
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
  // By finger id, in id order; flat, so a new touch takes no heap block once a few have been seen.
  template <class T>
  struct ByFinger {
    using Entry = std::pair<int, T>;
    std::vector<Entry> entries;
    using iterator = typename std::vector<Entry>::iterator;
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    iterator lower(int id) {
      return std::lower_bound(entries.begin(), entries.end(), id, [](const Entry& e, int k) { return e.first < k; });
    }
    iterator find(int id) {
      auto it = lower(id);
      return it != entries.end() && it->first == id ? it : entries.end();
    }
    typename std::vector<Entry>::const_iterator find(int id) const { return const_cast<ByFinger*>(this)->find(id); }
    typename std::vector<Entry>::const_iterator cend() const { return entries.end(); }
    iterator emplace(int id, const T& value) {
      auto it = lower(id);
      if (it != entries.end() && it->first == id) return it;
      return entries.insert(it, Entry{id, value});
    }
    T& operator[](int id) { return emplace(id, T{})->second; }
    iterator erase(iterator it) { return entries.erase(it); }
    void erase(int id) {
      auto it = find(id);
      if (it != entries.end()) entries.erase(it);
    }
    void clear() { entries.clear(); }
  };
  ByFinger<PointerEventData> pointers_;
  ByFinger<bool> overByFinger_;
  bool mouseOver_ = false;
  int firstFinger_ = -1;
};

}  // namespace engine
