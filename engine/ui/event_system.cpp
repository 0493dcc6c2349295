/*
 * Turns this frame's touches into handler calls. BeginFrame keeps one record per finger from touch
 * to lift, refreshes its position and hovered object, then hands it to Press, Move or Release,
 * which find a handler by walking up the parents and call it through Execute. Once a handler has
 * run, targetsDirty_ makes the next HitTest lay the interface out again, so later fingers see the
 * changed state. Press chooses the press and drag objects that Move and Release rely on.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/platform/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

template <class I>
bool HasHandler(const GameObject& g) {
  for (const auto& c : g.components())
    if (c->isActiveAndEnabled() && As<I>(*c)) return true;
  return false;
}

// The object itself or its nearest parent with an enabled handler of that kind.
template <class I>
GameObject* FindHandler(GameObject* start) {
  for (GameObject* g = start; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    if (HasHandler<I>(*g)) return g;
  return nullptr;
}

// Runs every enabled handler of that kind on `target`; true when one ran.
template <class I, class F>
bool Execute(GameObject* target, F&& call) {
  if (!target || !target->activeInHierarchy()) return false;
  // The handlers as they are now (a handler may add or remove components), on one stack that
  // nested dispatches share, so a press takes no heap block once a few have been routed.
  static std::vector<Ref<Component>> stack;
  // Each call owns the slots from begin to end. A nested dispatch pushes above end and shrinks
  // back to its own begin, so with two handlers here it uses slots 2 and up. Indexing is needed
  // because that growth can move the storage.
  const size_t begin = stack.size();
  for (const auto& c : target->components())
    if (As<I>(*c)) stack.emplace_back(c.get());
  const size_t end = stack.size();
  bool ran = false;
  for (size_t i = begin; i < end; ++i) {
    // An earlier handler may have destroyed or disabled this one.
    Component* c = stack[i].Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    ran = true;
    // An escaping exception would skip the remaining handlers and leave this call's slots on the
    // stack.
    try {
      call(*As<I>(*c));
    } catch (const std::exception& e) {
      LogError("A pointer handler of " + c->name() + " failed: " + e.what());
    } catch (...) {
      LogError("A pointer handler of " + c->name() + " failed");
    }
  }
  stack.resize(begin);
  return ran;
}

// Inside the convex quad (bottom-left, top-left, top-right, bottom-right); never for a flat one.
bool InsideQuad(const std::array<Vec2, 4>& q, Vec2 p) {
  auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  float area = cross(q[0], q[1], q[2]) + cross(q[0], q[2], q[3]);
  if (std::fabs(area) < 1e-6f) return false;
  // Makes the test work for either winding, such as a mirrored element. For a 10 x 10 quad at the
  // origin, area is -200 and sign -1; the point (12, 5) gives 20 on the right edge, -20 after the
  // sign, so it is outside.
  float sign = area > 0 ? 1.0f : -1.0f;
  for (int i = 0; i < 4; ++i)
    if (cross(q[static_cast<size_t>(i)], q[static_cast<size_t>((i + 1) % 4)], p) * sign < -1e-4f) return false;
  return true;
}

}  // namespace

// 400 dpi gives 24 pixels; below about 83 dpi the floor of 5 applies.
EventSystem::EventSystem(World& world) : world_(world) {
  // About 1.5 mm of finger travel on the device.
  dragThreshold_ = std::max(5.0f, world.screen().dpi * 0.06f);
}

EventSystem* EventSystem::Of(World& world) { return world.GetSystem<EventSystem>(); }
EventSystem* EventSystem::current() { return World::HasCurrent() ? Of(World::Current()) : nullptr; }

const PointerEventData* EventSystem::pointer(int fingerId) const {
  auto it = pointers_.find(fingerId);
  return it == pointers_.cend() ? nullptr : &it->second;
}

bool EventSystem::IsPointerOverGameObject() const {
  return firstFinger_ >= 0 ? IsPointerOverGameObject(firstFinger_) : mouseOver_;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
  auto it = overByFinger_.find(fingerId);
  return it != overByFinger_.cend() && it->second;
}

// ---- hit testing ----

void EventSystem::BuildTargets() {
  targetsDirty_ = false;
  if (UiSystem* ui = UiSystem::Of(world_)) ui->RefreshLayout();
}

const std::vector<UiRaycastTarget>& EventSystem::Targets() {
  static const std::vector<UiRaycastTarget> kNone;
  UiSystem* ui = UiSystem::Of(world_);
  return ui ? ui->raycastTargets() : kNone;
}

Graphic* EventSystem::HitTest(Vec2 p) {
  if (targetsDirty_) BuildTargets();
  const auto& targets = Targets();
  // The list runs from bottom to top, so the first match from the back is the topmost.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->clipped && !UiSystem::Inside(it->clip, p)) continue;
    if (InsideQuad(it->corners, p)) return it->graphic;
  }
  return nullptr;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 p) {
  // Code outside the handlers may have changed the interface without setting targetsDirty_, so the
  // layout is redone whatever the flag says.
  BuildTargets();
  std::vector<GameObject*> out;
  const auto& targets = Targets();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->clipped && !UiSystem::Inside(it->clip, p)) continue;
    if (InsideQuad(it->corners, p)) out.push_back(&it->graphic->gameObject());
  }
  return out;
}

GameObject* EventSystem::Raycast(Vec2 p) {
  BuildTargets();
  Graphic* g = HitTest(p);
  return g ? &g->gameObject() : nullptr;
}

// ---- routing ----

void EventSystem::BeginFrame() {
  // The interface's layout pass has just listed the targets.
  targetsDirty_ = false;
  overByFinger_.clear();
  InputSystem* input = InputSystem::Of(world_);
  if (!input) return;
  const std::vector<Touch>& touches = input->touches();
  firstFinger_ = touches.empty() ? -1 : touches.front().fingerId;

  for (const Touch& t : touches) {
    auto it = pointers_.find(t.fingerId);
    // A new touch reusing a tracked id: the old press ends without a click and leaves no state
    // behind.
    if (t.phase == TouchPhase::Began && it != pointers_.end()) {
      Release(it->second, false);
      pointers_.erase(it);
      it = pointers_.end();
    }
    // A touch first seen after its Began gets a record but no press or drag object, so no handler
    // is called for it.
    if (it == pointers_.end()) {
      PointerEventData fresh;
      fresh.pointerId = t.fingerId;
      fresh.pressPosition = t.position;
      it = pointers_.emplace(t.fingerId, fresh);
    }
    PointerEventData& p = it->second;
    p.position = t.position;
    p.delta = t.deltaPosition;
    Graphic* hit = HitTest(t.position);
    p.hovered = hit ? &hit->gameObject() : nullptr;
    overByFinger_[t.fingerId] = hit != nullptr;
    switch (t.phase) {
      case TouchPhase::Began:
        Press(p);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        Move(p);
        break;
      case TouchPhase::Ended:
        // The last movement counts first: it may start a drag, which rules out the click.
        Move(p);
        Release(p, true);
        break;
      case TouchPhase::Canceled:
        Release(p, false);
        break;
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) pointers_.erase(t.fingerId);
  }
  // A finger that vanished without lifting lets go of what it held.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (input->FindTouch(it->first)) {
      ++it;
      continue;
    }
    Release(it->second, false);
    it = pointers_.erase(it);
  }
  Graphic* underMouse = HitTest(input->mousePosition());
  mouseOver_ = underMouse != nullptr;
}

void EventSystem::Press(PointerEventData& p) {
  p.pressPosition = p.position;
  p.delta = {};
  p.dragging = false;
  p.eligibleForClick = true;
  // Set before any handler runs, so OnInitializePotentialDrag can clear it and have the drag begin
  // on the first movement.
  p.useDragThreshold = true;
  p.pressFrame = world_.time().frameCount;
  GameObject* hit = p.hovered.Get();
  p.rawPointerPress = hit;
  GameObject* pressed = FindHandler<IPointerDownHandler>(hit);
  if (Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(p); })) targetsDirty_ = true;
  // An object that only listens for clicks still has to be remembered as pressed, or Release would
  // not click it.
  if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);
  p.pointerPress = pressed;
  // Searched apart from the press, so a button can take the press while a scrolling parent takes
  // the drag.
  GameObject* drag = FindHandler<IDragHandler>(hit);
  p.pointerDrag = drag;
  if (Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); }))
    targetsDirty_ = true;
}

void EventSystem::Move(PointerEventData& p) {
  GameObject* drag = p.pointerDrag.Get();
  // With nothing to drag, the press stays eligible for a click however far the finger travels.
  if (!drag) return;
  bool began = false;
  if (!p.dragging) {
    float travelled = Vec2::Distance(p.position, p.pressPosition);
    if (p.useDragThreshold ? travelled < dragThreshold_ : travelled <= 0) return;
    p.dragging = true;
    began = true;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
    // A drag is not a tap: no click at the end. When another object takes the drag, the press
    // is over at once.
    p.eligibleForClick = false;
    GameObject* press = p.pointerPress.Get();
    if (press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
      p.pointerPress.Reset();
      p.rawPointerPress.Reset();
    }
    targetsDirty_ = true;
  }
  // The frame that begins a drag sends OnDrag even with a zero delta; after that a resting finger
  // sends none.
  if (began || p.delta.x != 0 || p.delta.y != 0)
    if (Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(p); })) targetsDirty_ = true;
}

void EventSystem::Release(PointerEventData& p, bool click) {
  GameObject* press = p.pointerPress.Get();
  if (Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); })) targetsDirty_ = true;
  // The object now under the finger must lead to the pressed one. If a child took the press by its
  // down handler and only its parent handles clicks, neither is clicked.
  if (click && p.eligibleForClick && press && FindHandler<IPointerClickHandler>(p.hovered.Get()) == press)
    if (Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p); })) targetsDirty_ = true;
  if (p.dragging)
    if (Execute<IEndDragHandler>(p.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(p); })) targetsDirty_ = true;
  p.dragging = false;
  p.eligibleForClick = false;
  p.pointerPress.Reset();
  p.rawPointerPress.Reset();
  p.pointerDrag.Reset();
}

}  // namespace engine
