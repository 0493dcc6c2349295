#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/platform/screen.h"

namespace engine {

class RectTransform;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// How ScaleWithScreenSize fits the reference resolution: by a blend of width and height, or by
// the smaller (Expand: the whole reference area always shows) or larger (Shrink) of the two.
enum class CanvasMatchMode { MatchWidthOrHeight, Expand, Shrink };

// A screen-space interface surface covering the whole screen, drawn over the scene. Its units
// are screen pixels divided by the scale factor: with ScaleWithScreenSize a reference resolution
// (1080 x 1920) is fitted to the device; by default so that all of it shows (a tall phone gets
// more height, a tablet more width), or by matching its width (0), its height (1) or a blend. Canvases draw by sorting order, then in the order they were created; within a canvas
// later siblings draw on top of earlier ones and children on top of their parents. A canvas
// below another one is part of it unless it overrides the sorting. Adds its RectTransform.
class Canvas : public Component {
 public:
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  // For a canvas below another: draw and hit-test by its own sorting order.
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value);

  // scaling
  CanvasScaleMode scaleMode() const { return scaleMode_; }
  void SetScaleMode(CanvasScaleMode mode);
  CanvasMatchMode matchMode() const { return matchMode_; }
  void SetMatchMode(CanvasMatchMode mode);
  Vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 r);
  float matchWidthOrHeight() const { return match_; }
  // Also switches the match mode to MatchWidthOrHeight.
  void SetMatchWidthOrHeight(float m);
  // The factor of ConstantPixelSize.
  void SetConstantScaleFactor(float f);
  // Screen pixels per canvas unit on the current device.
  float scaleFactor() const;
  // The canvas in canvas units.
  Vec2 size() const;
  // Relative to the canvas's centre, as RectTransform::rect.
  Rect rect() const;

  // hierarchy
  bool isRootCanvas() const;
  // The root canvas of this one (itself when it is a root).
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;
  // Drawing order among canvases of equal sorting order.
  uint64_t serial() const { return serial_; }

  // Places a root canvas over the screen (done each frame and whenever its layout is read).
  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
  CanvasMatchMode matchMode_ = CanvasMatchMode::Expand;
  Vec2 referenceResolution_{1080, 1920};
  float match_ = 0.5f;
  float constantScale_ = 1;
  uint64_t serial_ = 0;

  // What the layout reads changed.
  void Changed();
};

// Fades and switches off a whole branch of the interface: alpha multiplies the colours below,
// interactable and blocksRaycasts turn the controls and hit targets below off when false.
class CanvasGroup : public Component {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v);
  // Start afresh instead of inheriting the groups above.
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

// Clips the elements below to this element's rectangle, for drawing and for the pointer
// (a scroll view's viewport).
class RectMask2D : public Component {};

}  // namespace engine
