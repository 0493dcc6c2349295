#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/vec.h"

namespace engine {

enum class SurfacePattern : uint8_t {
  None,
  Bricks,   // running bond with mortar joints
  Panels,   // square panels with grooves and a lit upper edge
  Siding,   // horizontal boards
  Planks,   // vertical boards
};

// The emission alpha that carries a pattern to the shader (1 for none, as every colour has).
inline float PatternCode(SurfacePattern p) { return 1.0f + static_cast<float>(p); }

// How a surface looks: a flat colour lit by the scene's light, plus an emission colour that
// glows regardless of light, plus any named properties content wants to keep on it.
// Materials are shared by reference (MaterialPtr); renderers copy one only when asked to.
class Material {
 public:
  // The property names that map onto the built-in fields.
  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kEmissionColor = "_EmissionColor";

  Material() = default;
  explicit Material(std::string name, Color color = Color::White()) : name(std::move(name)), color(color) {}

  std::string name;
  Color color = Color::White();
  Color emissionColor = Color::Black();
  // A pattern the lit shader draws over the colour, in world units, on the face the surface
  // shows the camera.
  SurfacePattern pattern = SurfacePattern::None;

  // Named colours; "_Color" and "_EmissionColor" read and write the fields above.
  void SetColor(std::string_view property, Color value);
  // Clear (all zero) for a colour never set.
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;  // 0 when never set
  bool HasProperty(std::string_view property) const;

  // Transparent surfaces are drawn after opaque ones, blended.
  bool transparent() const { return color.a < 0.999f; }

 private:
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, Color color = Color::White()) {
  return std::make_shared<Material>(std::move(name), color);
}

}  // namespace engine
