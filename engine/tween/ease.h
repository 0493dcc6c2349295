#pragma once
#include <optional>
#include <string_view>

namespace engine {

// Easing curves: each maps the share of time passed (0..1) to the share of the way travelled.
// The values are stable: data files may store them.
enum class Ease : int {
  Linear = 0,
  InSine = 1, OutSine = 2, InOutSine = 3,
  InQuad = 4, OutQuad = 5, InOutQuad = 6,
  InCubic = 7, OutCubic = 8, InOutCubic = 9,
  InQuart = 10, OutQuart = 11, InOutQuart = 12,
  InQuint = 13, OutQuint = 14, InOutQuint = 15,
  InExpo = 16, OutExpo = 17, InOutExpo = 18,
  InCirc = 19, OutCirc = 20, InOutCirc = 21,
  InElastic = 22, OutElastic = 23, InOutElastic = 24,
  InBack = 25, OutBack = 26, InOutBack = 27,
  InBounce = 28, OutBounce = 29, InOutBounce = 30,
  // A curve given as a function on the tween (SetEase(curve)); evaluates as Linear here.
  Custom = 31,
};

// How far the back eases swing past their ends.
inline constexpr float kDefaultOvershoot = 1.70158f;

// t is clamped to 0..1; every curve gives exactly 0 at 0 and exactly 1 at 1.
// overshoot only shapes the back eases.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

// The enumerator's name ("OutBack"), and back; for designer data.
std::string_view EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace engine
