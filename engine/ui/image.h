#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where filling starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 all four.
enum class FillOrigin { Bottom, Right, Top, Left };

// A coloured rectangle, named after its sprite; a Filled image shows only part of itself.
class Image : public Graphic {
 public:
  // The sprite's name; empty for a plain colour.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }

  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  // Radial fills turn clockwise unless told otherwise.
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v) { fillClockwise_ = v; }
  // 0..1; values outside are clamped, a non-number reads as 0.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  // Rounded corners of this radius (canvas units; 0 square), and a darker lip of this height
  // under the shape that makes it stand off the screen (0 none).
  float cornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float radius) { cornerRadius_ = radius > 0 ? radius : 0; }
  // Drawn in shades of grey: its colour, its lip and any picture it shows (a control the player
  // cannot use yet).
  bool greyscale() const { return greyscale_; }
  void SetGreyscale(bool v) { greyscale_ = v; }

  float lipHeight() const { return lipHeight_; }
  Color lipColor() const { return lipColor_; }
  void SetLip(float height, Color color) {
    lipHeight_ = height > 0 ? height : 0;
    lipColor_ = color;
  }

 private:
  bool greyscale_ = false;
  float cornerRadius_ = 0;
  float lipHeight_ = 0;
  Color lipColor_{0, 0, 0, 0.3f};
  std::string sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  FillOrigin fillOrigin_ = FillOrigin::Left;
  bool fillClockwise_ = true;
  float fillAmount_ = 1;
};

}  // namespace engine
