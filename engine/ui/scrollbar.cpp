/*
 * Turns a finger's place on the track into a 0..1 value, and that value into the handle's anchors.
 * Drags and presses on the bare track end in Set, which clamps, snaps, stores, redraws and then
 * raises the event. A press on the handle only records the grab offset that later drags subtract.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

void Scrollbar::Set(float v, bool notify) {
  if (!std::isfinite(v)) return;
  v = math::Clamp01(v);
  // With 5 steps the spacing is 1/4, so 0.6 becomes round(2.4) / 4 = 0.5. The test for more than
  // one step also keeps the divisor above zero.
  if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
  if (!std::isfinite(s)) return;
  size_ = math::Clamp01(s);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
  steps_ = std::max(n, 0);
  Set(value_, true);
}

void Scrollbar::SetDirection(ScrollbarDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect();
  if (!handle) return;
  // The handle takes up size_ of the track and the value spans the rest: value 0.5 with size 0.2
  // runs from 0.4 to 0.6.
  float start = value_ * (1 - size_);
  if (reversed()) start = 1 - start - size_;
  Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
  if (horizontal()) {
    lo.x = start;
    hi.x = start + size_;
  } else {
    lo.y = start;
    hi.y = start + size_;
  }
  handle->SetAnchors(lo, hi);
}

RectTransform* Scrollbar::Track() const {
  if (RectTransform* h = handleRect(); h && h->parentRectTransform()) return h->parentRectTransform();
  return GetComponent<RectTransform>();
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  grabOffset_ = {};
  RectTransform* handle = handleRect();
  RectTransform* track = Track();
  if (handle && track && handle->ContainsScreenPoint(e.position)) {
    Rect hr = handle->rect();
    Vec2 centre = handle->LocalToScreenPoint({hr.x + hr.w * 0.5f, hr.y + hr.h * 0.5f});
    grabOffset_ = track->ScreenToLocalPoint(e.position) - track->ScreenToLocalPoint(centre);
    return;
  }
  UpdateDrag(e);
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Scrollbar::UpdateDrag(const PointerEventData& e) {
  RectTransform* track = Track();
  if (!track) return;
  Rect r = track->rect();
  Vec2 local = track->ScreenToLocalPoint(e.position) - grabOffset_;
  float length = horizontal() ? r.w : r.h;
  float travel = length * (1 - size_);
  // A handle as long as its track has nowhere to go, and travel is the divisor below.
  if (travel <= 0) return;
  // The handle's centre follows the finger.
  float along = horizontal() ? local.x - r.x : local.y - r.y;
  // On a track 100 long with size 0.2, a centre at 50 gives (50 - 10) / 80 = 0.5.
  float n = (along - length * size_ * 0.5f) / travel;
  SetValue(reversed() ? 1 - n : n);
}

}  // namespace engine
