#pragma once
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A handle sliding along a track: value 0..1 is the handle's place, size 0..1 its length. A
// scroll view moves its content with it.
class Scrollbar : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);
  // 0 for a smooth bar; otherwise the value snaps to that many steps.
  int numberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int n);
  ScrollbarDirection direction() const { return direction_; }
  void SetDirection(ScrollbarDirection d);
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* r);
  UiEvent<float>& onValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  RectTransform* Track() const;
  bool horizontal() const { return direction_ == ScrollbarDirection::LeftToRight || direction_ == ScrollbarDirection::RightToLeft; }
  bool reversed() const { return direction_ == ScrollbarDirection::RightToLeft || direction_ == ScrollbarDirection::TopToBottom; }

  float value_ = 0, size_ = 0.2f;
  int steps_ = 0;
  ScrollbarDirection direction_ = ScrollbarDirection::LeftToRight;
  Ref<RectTransform> handleRect_;
  UiEvent<float> onValueChanged_;
  Vec2 grabOffset_;
};

}  // namespace engine
