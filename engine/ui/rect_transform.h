#pragma once
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/platform/screen.h"

namespace engine {

class Canvas;
class GameObject;

// The rectangle of an interface element, beside the object's Transform. The Transform stays the
// truth for position, rotation and scale (under a screen-space canvas its world position is in
// screen pixels); the rectangle adds anchors in the parent's rectangle, a pivot and a size.
// The anchored position is the pivot's offset from the anchor reference point, so it is kept when
// anchors, pivot or the parent's size change. Units are canvas units; vectors run x right, y up.
class RectTransform : public Component {
 public:
  // anchors and pivot, as fractions of the parent's rectangle and of this one
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 v);

  // size: the parent's size times the anchors' spread, plus sizeDelta
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v);
  // Sets sizeDelta so that the rectangle has this size with the current anchors.
  void SetSize(Vec2 size);

  // position
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 v);
  // With the local z of the Transform.
  Vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(Vec3 v);
  // Lower-left and upper-right corners relative to their anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // results
  // The rectangle in local units, relative to the pivot.
  Rect rect() const;
  Vec2 size() const;
  // Bottom-left, top-left, top-right, bottom-right, in world space (screen pixels on a canvas).
  std::array<Vec3, 4> GetWorldCorners() const;
  // The screen pixels the element covers: the box around its corners.
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vec2 screenPoint) const;
  // A screen point as a local point relative to the pivot (on the element's plane), and back.
  Vec2 ScreenToLocalPoint(Vec2 screenPoint) const;
  Vec2 LocalToScreenPoint(Vec2 localPoint) const;

  // The canvas this element is drawn on (nearest up the hierarchy), or null.
  Canvas* canvas() const;
  RectTransform* parentRectTransform() const;

  // For the interface walk, which visits elements top-down with the parent's rectangle at hand.
  Rect RectIn(Rect parentRect) const;
  void SyncWith(Rect parentRect) const;
  // This element is the rectangle of a root canvas.
  bool IsRootCanvas() const;

  void Awake() override;

 private:
  friend class Canvas;
  // Brings this element and its ancestors up to date; returns this rectangle.
  Rect SyncChain() const;
  Vec2 AnchorReference(Rect parentRect) const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  // Set by a Canvas on the same object; may be null.
  Canvas* canvasOnObject_ = nullptr;
  // The anchor reference point the Transform's local position was last measured from.
  mutable Vec2 anchorRef_;
  mutable ObjectId syncedParent_;
  mutable bool synced_ = false;
};

// The middle of the element on the screen: where a finger taps it.
Vec2 ScreenCenter(const RectTransform& rect);
// A new interface element with its RectTransform, in the current world.
RectTransform& CreateUiObject(std::string name, Transform* parent);

}  // namespace engine
