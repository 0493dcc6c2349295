#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/platform/screen.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class ScrollMovement { Unrestricted, Clamped };

// Content larger than its viewport, dragged with a finger along the allowed axes and kept so that
// it always covers the viewport (content smaller than the viewport stays where its pivot puts it).
// The normalised position runs 0..1: left to right, bottom to top. Scrollbars follow the
// content, and moving a scrollbar moves the content. Put a RectMask2D on the viewport to clip.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* r) { content_ = r; }
  // The visible window; this object's rectangle when unset.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* r) { viewport_ = r; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  ScrollMovement movementType() const { return movement_; }
  void SetMovementType(ScrollMovement m) { movement_ = m; }

  Scrollbar* horizontalScrollbar() const { return horizontalBar_.Get(); }
  void SetHorizontalScrollbar(Scrollbar* s);
  Scrollbar* verticalScrollbar() const { return verticalBar_.Get(); }
  void SetVerticalScrollbar(Scrollbar* s);

  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 n);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float n) { SetNormalized(0, n); }
  void SetVerticalNormalizedPosition(float n) { SetNormalized(1, n); }
  UiEvent<Vec2>& onValueChanged() { return onValueChanged_; }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  // Content and view bounds in the viewport's local space; content at least as large as the view.
  bool Measure(Bounds& content, Bounds& view) const;
  // Moves the content by a vector of viewport space.
  void MoveContent(Vec2 viewDelta);
  void SetContentPosition(Vec2 anchored);
  Vec2 ClampOffset() const;
  void SetNormalized(int axis, float n);
  float Normalized(int axis) const;
  void SyncScrollbars();
  void Listen(Scrollbar* bar, int axis, uint64_t& token);
  void Unlisten(Scrollbar* bar, uint64_t& token);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  ScrollMovement movement_ = ScrollMovement::Clamped;
  Ref<Scrollbar> horizontalBar_;
  Ref<Scrollbar> verticalBar_;
  uint64_t horizontalToken_ = 0, verticalToken_ = 0;
  UiEvent<Vec2> onValueChanged_;
  bool dragging_ = false;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 lastNormalized_{-1, -1};
  // What the bars were last brought up to date from: while it stands, the frame's check has nothing to do.
  struct Measured {
    uint64_t arrangementVersion = 0, contentVersion = 0, viewVersion = 0;
    int width = 0, height = 0;
    const RectTransform* content = nullptr;
    const RectTransform* view = nullptr;
    const Scrollbar* horizontal = nullptr;
    const Scrollbar* vertical = nullptr;
    bool operator==(const Measured&) const = default;
  };
  Measured MeasuredNow();
  Measured synced_;
  bool everSynced_ = false;
};

}  // namespace engine
