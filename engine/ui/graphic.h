#pragma once
#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace engine {

class Canvas;
class RectTransform;

// Something drawn on a canvas over its RectTransform: an image or a text. A raycast target
// catches the pointer (and hides what lies below it); others let it through.
class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v);

  // A control's transition colour (a pressed button's tint); multiplies the colour when drawn.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

 private:
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace engine
