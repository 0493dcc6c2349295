#pragma once
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace engine {

// One finger (or the mouse as finger 0) as the interface sees it, handed to every handler.
struct PointerEventData {
  int pointerId = -1;
  // screen pixels, origin bottom-left
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
  // The topmost raycast target under the pointer now (may be empty).
  Ref<GameObject> hovered;
  // The target hit when the pointer went down, and the object that took the press.
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerPress;
  // The object that takes the drag.
  Ref<GameObject> pointerDrag;
  bool dragging = false;
  // Down and up on the same object make a click, unless a drag took over in between.
  bool eligibleForClick = false;
  // A handler may clear it to start dragging at the first move (sliders do).
  bool useDragThreshold = true;
  int64_t pressFrame = 0;
};

// Components that answer the pointer implement these. Events go to the object under the pointer
// or, when it has no such handler, to its nearest parent that has one.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Told when a press lands on it as the would-be drag target, before any drag begins.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace engine
