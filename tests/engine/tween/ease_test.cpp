/*
 * Pins the easing curves to known numbers and to the rules they share: exact ends, clamped time
 * and finite values in between. One table checks single curves at half time, while the loops run
 * over the whole enum up to Custom. The names are tested both ways, from curve to text and back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

using engine::Ease;
using engine::Evaluate;

namespace {

struct EaseCase {
  Ease ease;
  float atHalf;
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, KnownValueAtHalfAndExactEnds) {
  const EaseCase c = GetParam();
  // The ends are compared without tolerance, because a finished tween has to land exactly on its
  // target. The middle may carry rounding.
  EXPECT_EQ(Evaluate(c.ease, 0), 0.0f);
  EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
  EXPECT_EQ(Evaluate(c.ease, 1), 1.0f);
}

// The midpoints follow from the formulas: InQuad is 0.5 squared, OutQuint is 1 - 0.5^5 = 0.96875,
// and OutBack mirrors InBack as 1 + 0.0876975. The last argument names each case after its curve,
// so the names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Standard, EaseTable,
    ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InQuad, 0.25f}, EaseCase{Ease::OutQuad, 0.75f},
                      EaseCase{Ease::InOutQuad, 0.5f}, EaseCase{Ease::InCubic, 0.125f},
                      EaseCase{Ease::OutCubic, 0.875f}, EaseCase{Ease::InQuart, 0.0625f},
                      EaseCase{Ease::OutQuint, 0.96875f}, EaseCase{Ease::InSine, 0.2928932f},
                      EaseCase{Ease::OutSine, 0.7071068f}, EaseCase{Ease::InOutSine, 0.5f},
                      EaseCase{Ease::InExpo, 0.03125f}, EaseCase{Ease::OutExpo, 0.96875f},
                      EaseCase{Ease::InCirc, 0.1339746f}, EaseCase{Ease::OutCirc, 0.8660254f},
                      EaseCase{Ease::InBack, -0.0876975f}, EaseCase{Ease::OutBack, 1.0876975f},
                      EaseCase{Ease::OutElastic, 1.015625f}, EaseCase{Ease::OutBounce, 0.765625f},
                      EaseCase{Ease::InOutBounce, 0.5f}),
    [](const auto& info) { return std::string(engine::EaseName(info.param.ease)); });

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsTime) {
  // Custom is the upper bound, so a curve numbered after it would not be tested.
  for (int i = 0; i <= static_cast<int>(Ease::Custom); ++i) {
    auto e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(engine::EaseName(e)));
    EXPECT_EQ(Evaluate(e, 0), 0.0f);
    EXPECT_EQ(Evaluate(e, 1), 1.0f);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 7), 1.0f);
    // NaN fails every ordered comparison, so an ordinary clamp can let it through. Here it has to
    // count as time 0.
    EXPECT_EQ(Evaluate(e, NAN), 0.0f);
    for (float t = 0.05f; t < 1; t += 0.05f) EXPECT_TRUE(std::isfinite(Evaluate(e, t)));
  }
}

TEST(Ease, OutBackOvershootsAndTheOvershootIsSettable) {
  float peak = 0, peakFlat = 0;
  for (float t = 0; t <= 1; t += 0.01f) {
    peak = std::max(peak, Evaluate(Ease::OutBack, t));
    peakFlat = std::max(peakFlat, Evaluate(Ease::OutBack, t, 0));
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_LE(peakFlat, 1.0f + 1e-6f);  // no overshoot: a plain cubic ease-out
  // With the usual back formula an overshoot of 3 gives 1 - 4 * 0.125 + 3 * 0.25 = 1.25 at half
  // time, against about 1.088 by default.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.5f, 3), Evaluate(Ease::OutBack, 0.5f));
}

TEST(Ease, NamesRoundTripForDesignerData) {
  for (int i = 0; i <= static_cast<int>(Ease::Custom); ++i) {
    auto e = static_cast<Ease>(i);
    EXPECT_EQ(engine::ParseEase(engine::EaseName(e)), e);
  }
  // Matching is case-sensitive, and an unknown name gives an empty optional instead of some
  // default curve.
  EXPECT_FALSE(engine::ParseEase("outback").has_value());
  EXPECT_FALSE(engine::ParseEase("").has_value());
}

}  // namespace
