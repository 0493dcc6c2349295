/*
 * Keeps a value within a range and shows it through the anchors of a fill and a handle. A press or
 * drag becomes a fraction of the track, then a value, and ends in Set, which stores, redraws and
 * notifies in that order. The range setters redraw even when Set finds the value unchanged,
 * because the same value can stand at a new fraction.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

void Slider::SetMinValue(float v) {
  if (!std::isfinite(v)) return;
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) return;
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
  fillRect_ = r;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}

float Slider::Clamp(float v) const {
  // The minimum may be above the maximum, while std::clamp needs its bounds in order.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) return;
  float clamped = Clamp(v);
  // Compared after clamping, so pushing on past an end raises no more events: in 0..1 at value 1,
  // setting 5 clamps to 1 and stops here.
  if (clamped == value_) return;
  value_ = clamped;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(value_);
}

float Slider::normalizedValue() const {
  // A range without length has no fraction, and the division below would be by zero.
  if (std::fabs(max_ - min_) < 1e-9f) return 0;
  return math::Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  // A range that runs downwards works too: from 10 to 0, a fraction of 0.25 gives 10 - 2.5 = 7.5.
  SetValue(min_ + (max_ - min_) * math::Clamp01(n));
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = horizontal() ? 0 : 1;
  auto set = [axis](Vec2 v, float value) {
    (axis == 0 ? v.x : v.y) = value;
    return v;
  };
  if (RectTransform* fill = fillRect()) {
    Vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
    if (reversed()) {
      // A reversed fill is pinned to the far end: at 0.3 it spans 0.7 to 1.
      lo = set(lo, 1 - n);
      hi = set(hi, 1);
    } else {
      lo = set(lo, 0);
      hi = set(hi, n);
    }
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect()) {
    float at = reversed() ? 1 - n : n;
    handle->SetAnchors(set(handle->anchorMin(), at), set(handle->anchorMax(), at));
  }
}

RectTransform* Slider::Track() const {
  if (RectTransform* h = handleRect(); h && h->parentRectTransform()) return h->parentRectTransform();
  if (RectTransform* f = fillRect(); f && f->parentRectTransform()) return f->parentRectTransform();
  return GetComponent<RectTransform>();
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  grabOffset_ = {};
  RectTransform* handle = handleRect();
  RectTransform* track = Track();
  // Taking hold of the handle leaves the value alone until a drag; a press elsewhere on the track
  // moves the value to the finger at once.
  if (handle && track && handle->ContainsScreenPoint(e.position)) {
    Rect hr = handle->rect();
    Vec2 centre = handle->LocalToScreenPoint({hr.x + hr.w * 0.5f, hr.y + hr.h * 0.5f});
    grabOffset_ = track->ScreenToLocalPoint(e.position) - track->ScreenToLocalPoint(centre);
    return;
  }
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* track = Track();
  if (!track) return;
  Rect r = track->rect();
  Vec2 local = track->ScreenToLocalPoint(e.position) - grabOffset_;
  float length = horizontal() ? r.w : r.h;
  if (length <= 0) return;
  float n = horizontal() ? (local.x - r.x) / length : (local.y - r.y) / length;
  SetNormalizedValue(reversed() ? 1 - n : n);
}

}  // namespace engine
