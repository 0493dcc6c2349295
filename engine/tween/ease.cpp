/*
 * Computes easing curves and converts between their enumerators and names. Evaluate first settles
 * both ends and NaN, then picks a closed formula that only has to hold strictly between 0 and 1.
 * The power and bounce families share small helpers, with the In and InOut forms built by
 * mirroring or halving. Nothing is stored between calls, so the result depends on the arguments
 * alone.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas with the same steepness, each reaching 1 where it meets the next. Every later
// branch shifts t to the middle of its arc and adds that arc's lowest value. For t = 0.5 the
// second branch gives t = -0.0455, then 7.5625 * 0.00207 + 0.75 = 0.7656.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Whole powers by multiplication: these run for every tween every frame.
float Pow(float x, int p) {
  // Starting from x means p must be at least 1; p = 0 would give x, not 1.
  float r = x;
  for (int i = 1; i < p; ++i) r *= x;
  return r;
}
float InPow(float t, int p) { return Pow(t, p); }
// InPow turned about the centre: t = 0.5 with p = 2 gives 1 - 0.25 = 0.75.
float OutPow(float t, int p) { return 1 - Pow(1 - t, p); }
float InOutPow(float t, int p) {
  // Each half runs the curve at double speed and half height, and both give 0.5 at the middle, so
  // there is no jump.
  return t < 0.5f ? Pow(2 * t, p) / 2 : 1 - Pow(-2 * t + 2, p) / 2;
}

// Indexed by the value of Ease, so the order must follow the enumerators exactly; both name
// functions depend on it.
constexpr std::array<std::string_view, 32> kNames = {
    "Linear",    "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",   "InOutElastic", "InBack",  "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce",  "Custom"};

}  // namespace

float Evaluate(Ease ease, float t, float s) {
  // The two early returns make the ends exact where a formula is not: InExpo would give 2^-10,
  // about 0.001, at 0.
  if (!(t > 0)) return 0;  // also catches NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
    case Ease::Custom: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InElastic: {
      // Sets the wave length: 10 * t * c grows by a full turn each 0.3 of t.
      constexpr float c = 2 * kPi / 3;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * c);
    }
    case Ease::OutElastic: {
      constexpr float c = 2 * kPi / 3;
      return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * c) + 1;
    }
    case Ease::InOutElastic: {
      constexpr float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                      : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
    }
    // Negative while t < s / (s + 1), about 0.63 for the default overshoot, which is the swing
    // backwards before the start.
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float c = s * 1.525f;
      return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                      : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (2 * t - 2) + c) + 2) / 2;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value that is no enumerator, such as a bad number from data; it moves
  // linearly.
  return t;
}

std::string_view EaseName(Ease ease) {
  // A negative value wraps to a huge size_t, so the one comparison rejects both sides of the
  // range.
  auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

// The match is exact and case-sensitive; an unknown name gives nullopt, so the caller picks the
// fallback.
std::optional<Ease> ParseEase(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace engine
