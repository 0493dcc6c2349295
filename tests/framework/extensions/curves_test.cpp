/*
 * Checks the curve helpers by evaluating them on objects placed in a small world and comparing
 * with polynomials written out by hand. The fixture builds control points as Transforms, switches
 * the framework's log on for each test and reads what was captured, so both results and error
 * lines can be asserted. Bezier calls read the Transforms at call time, while a B-spline is first
 * baked into a record of positions and knots and then sampled from that record. Too few points,
 * stale handles, out-of-range parameters and hand-edited records are covered next to the ordinary
 * cases. The angle conversions at the end need no world and run without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Extensions/BezierCurveExt.h"
#include "framework/Extensions/Log.h"
#include "framework/Extensions/MathExt.h"

namespace TandrelExtension {
namespace {

using engine::Transform;
using engine::Vec2;
using engine::Vec3;

// Compares component by component with an absolute tolerance, so a failure names the axis that is
// off. Callers pass a wider eps where float error grows with the size of the terms.
void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// A world with control-point objects and a captured log.
class CurveTest : public ::testing::Test {
 protected:
  // The sink switch is set through a static call and not through the world, so it would outlast
  // the test; the destructor turns it off again.
  CurveTest() { Tandrel::Log::SetDevelopmentSink(true); }
  ~CurveTest() override { Tandrel::Log::SetDevelopmentSink(false); }

  // The position is a world position even under a parent: with the parent at (10, 0, 0), a point
  // set to (1, 2, 0) still reads (1, 2, 0). The world owns the object, so the pointer must not be
  // used after that object is destroyed.
  Transform* Point(Vec3 position, Transform* parent = nullptr) {
    Transform& t = world.CreateGameObject("point", parent).transform();
    t.SetPosition(position);
    return &t;
  }
  // Keeps the order of the input, which is the order of the control points along the curve.
  std::vector<Transform*> Points(const std::vector<Vec3>& positions) {
    std::vector<Transform*> out;
    for (Vec3 p : positions) out.push_back(Point(p));
    return out;
  }
  Transform& Mover() { return world.CreateGameObject("mover").transform(); }

  engine::World world;
  // Bound to the world's own log, so it must stay declared after world: members are initialised in
  // declaration order.
  engine::LogSink& log = world.log();
  // The points are neither collinear nor evenly spaced, so a swapped weight or index changes the
  // result.
  const Vec3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 2, 1}, p3{4, 0, 2};
};

TEST_F(CurveTest, BezierPointsFollowTheirPolynomials) {
  auto pts = Points({p0, p1, p2, p3, Vec3{100, 100, 100}});  // the fifth point is ignored

  ExpectNear(BezierCurveExt::GetCubicBezierPoint(0, pts), p0);
  ExpectNear(BezierCurveExt::GetCubicBezierPoint(1, pts), p3);
  // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, which gives (2, 1.5, 0.625).
  ExpectNear(BezierCurveExt::GetCubicBezierPoint(0.5f, pts), 0.125f * p0 + 0.375f * p1 + 0.375f * p2 + 0.125f * p3);
  // Not clamped: t = 2 extrapolates (s = -1).
  ExpectNear(BezierCurveExt::GetCubicBezierPoint(2, pts), -1 * p0 + 6 * p1 - 12 * p2 + 8 * p3, 1e-4f);

  // The same five-element list serves the lower degrees: the quadratic reads the first three
  // points and the linear form the first two.
  ExpectNear(BezierCurveExt::GetQuadraticBezierPoint(0.5f, pts), 0.25f * p0 + 0.5f * p1 + 0.25f * p2);
  ExpectNear(BezierCurveExt::GetQuadraticBezierPoint(1, pts), p2);
  ExpectNear(BezierCurveExt::GetLinearBezierPoint(0.25f, pts), 0.75f * p0 + 0.25f * p1);
  // With t = -1 the weights are 2 and -1, giving (-1, -2, 0), which lies before the first point on
  // the same line.
  ExpectNear(BezierCurveExt::GetLinearBezierPoint(-1, pts), 2 * p0 - p1);

  // Directions are the raw derivatives and are not normalized, so their length carries the factor
  // 2 or 3 of the degree.
  ExpectNear(BezierCurveExt::GetQuadraticDirection(0, pts), 2 * (p1 - p0));
  ExpectNear(BezierCurveExt::GetQuadraticDirection(1, pts), 2 * (p2 - p1));
  ExpectNear(BezierCurveExt::GetCubicDirection(0, pts), 3 * (p1 - p0));
  // The derivative weights at 0.5 are 3s² = 0.75, 6st = 1.5 and 3t² = 0.75, so the expected vector
  // is (4.5, 0, 2.25).
  ExpectNear(BezierCurveExt::GetCubicDirection(0.5f, pts), 0.75f * (p1 - p0) + 1.5f * (p2 - p1) + 0.75f * (p3 - p2));
  ExpectNear(BezierCurveExt::GetCubicDirection(1, pts), 3 * (p3 - p2));
  EXPECT_TRUE(log.Captured().empty());
}

TEST_F(CurveTest, PointsAreReadAsWorldPositionsAtEachCall) {
  Transform* parent = Point({10, 0, 0});
  std::vector<Transform*> pts{Point(p0, parent), Point(p1, parent)};
  ExpectNear(BezierCurveExt::GetLinearBezierPoint(1, pts), p1);

  // Moving the parent by 10 carries the child from (1, 2, 0) to (11, 2, 0). Nothing was cached by
  // the earlier call, so the next one sees the new place.
  parent->SetPosition({20, 0, 0});
  ExpectNear(BezierCurveExt::GetLinearBezierPoint(1, pts), p1 + Vec3{10, 0, 0});
}

TEST_F(CurveTest, WeakHandlesWorkAsPointsAndADestroyedOneReadsAsTheOrigin) {
  std::vector<engine::Ref<Transform>> pts{Point(p1), Point(p2)};
  ExpectNear(BezierCurveExt::GetLinearBezierPoint(0.5f, pts), 0.5f * (p1 + p2));

  // The handle stays in the vector, so the point count is still two and the call does not fail.
  // The lost point counts as (0, 0, 0), which leaves half of p2: (1.5, 1, 0.5).
  world.DestroyImmediate(&pts[0]->gameObject());
  ExpectNear(BezierCurveExt::GetLinearBezierPoint(0.5f, pts), 0.5f * p2);
}

TEST_F(CurveTest, TooFewPointsLogAndLeaveEverythingAlone) {
  // One row per operation. Getters and setters share one signature: getters ignore the mover,
  // setters return its position after the call.
  struct Case {
    const char* operation;
    size_t points;
    std::function<Vec3(Transform&, const std::vector<Transform*>&)> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"GetCubicBezierPoint", 3, [](Transform&, auto& p) { return BezierCurveExt::GetCubicBezierPoint(0.5f, p); },
       "Points array cannot be less than 4"},
      {"SetCubicBezier", 3,
       [](Transform& m, auto& p) { BezierCurveExt::SetCubicBezier(m, 0.5f, true, p); return m.position(); },
       "Points array cannot be less than 4"},
      {"GetQuadraticBezierPoint", 2,
       [](Transform&, auto& p) { return BezierCurveExt::GetQuadraticBezierPoint(0.5f, p); },
       "Points array cannot be less than 3"},
      {"SetQuadraticBezier", 2,
       [](Transform& m, auto& p) { BezierCurveExt::SetQuadraticBezier(m, 0.5f, true, p); return m.position(); },
       "Quadratic points array cannot be less than 3"},
      {"GetLinearBezierPoint", 1, [](Transform&, auto& p) { return BezierCurveExt::GetLinearBezierPoint(0.5f, p); },
       "Points array cannot be less than 2"},
      {"SetLinearBezier", 1,
       [](Transform& m, auto& p) { BezierCurveExt::SetLinearBezier(m, 0.5f, true, p); return m.position(); },
       "Linear points array cannot be less than 2"},
  };
  // Differs from the (1, 1, 1) used for the points, so a setter that moved the object in spite of
  // the error would be noticed.
  const Vec3 start{7, 8, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // The log is shared by the whole loop; without clearing it, the exact comparison below would
    // also see the lines of earlier cases.
    log.ClearCaptured();
    Transform& mover = Mover();
    mover.SetPosition(start);
    const engine::Quat rotation = mover.rotation();
    auto pts = Points(std::vector<Vec3>(c.points, Vec3{1, 1, 1}));

    Vec3 result = c.call(mover, pts);
    using Line = engine::LogSink::Line;
    // Red, through the framework log.
    const std::string text = std::string("<color=red>") + c.message + "</color>";
    // Comparing the whole list proves that exactly one line was written, at error level.
    EXPECT_EQ(log.Captured(), (std::vector<Line>{{engine::LogLevel::Error, text}}));
    EXPECT_EQ(mover.position(), start);
    EXPECT_EQ(mover.rotation(), rotation);
    // For setters the result is just the mover's position, already compared with start. A getter
    // has to give the zero vector.
    if (std::string(c.operation).starts_with("Get")) {
      EXPECT_EQ(result, Vec3{});
    }
  }
}

TEST_F(CurveTest, TangentsWithTooFewPointsGiveNoDirectionQuietly) {
  // Two points are too few for both the quadratic (three) and the cubic (four) tangent.
  auto pts = Points({p0, p1});
  Transform& mover = Mover();
  const engine::Quat rotation = mover.rotation();
  EXPECT_EQ(BezierCurveExt::GetQuadraticDirection(0.5f, pts), Vec3{});
  EXPECT_EQ(BezierCurveExt::GetCubicDirection(0.5f, pts), Vec3{});
  // With no direction to face, the setter must leave the rotation as it was. Unlike the position
  // calls above, this path writes no log line.
  BezierCurveExt::SetQuadraticBezierDirection(mover, 0.5f, pts);
  BezierCurveExt::SetCubicBezierDirection(mover, 0.5f, pts);
  EXPECT_EQ(mover.rotation(), rotation);
  EXPECT_TRUE(log.Captured().empty());
}

TEST_F(CurveTest, SettersMoveAndOptionallyFaceAlongTheCurve) {
  auto pts = Points({p0, p1, p2, p3});
  const float t = 0.3f;

  Transform& cubic = Mover();
  BezierCurveExt::SetCubicBezier(cubic, t, false, pts);
  ExpectNear(cubic.position(), BezierCurveExt::GetCubicBezierPoint(t, pts));
  ExpectNear(cubic.forward(), Vec3::Forward());  // not turned without setLookAt
  BezierCurveExt::SetCubicBezier(cubic, t, true, pts);
  // The object already stands on the curve, so this call changes its facing alone: forward becomes
  // the unit tangent at the same t.
  ExpectNear(cubic.forward(), BezierCurveExt::GetCubicDirection(t, pts).Normalized());

  Transform& quadratic = Mover();
  BezierCurveExt::SetQuadraticBezier(quadratic, t, true, pts);
  ExpectNear(quadratic.position(), BezierCurveExt::GetQuadraticBezierPoint(t, pts));
  ExpectNear(quadratic.forward(), BezierCurveExt::GetQuadraticDirection(t, pts).Normalized());

  // The linear variant looks at the second point, not along the segment from where it stands.
  Transform& linear = Mover();
  BezierCurveExt::SetLinearBezier(linear, 0.5f, true, pts);
  ExpectNear(linear.position(), 0.5f * (p0 + p1));
  ExpectNear(linear.forward(), (p1 - linear.position()).Normalized());

  // Direction setters turn without moving.
  Transform& turner = Mover();
  turner.SetPosition({5, 5, 5});
  BezierCurveExt::SetCubicBezierDirection(turner, t, pts);
  ExpectNear(turner.position(), {5, 5, 5});
  ExpectNear(turner.forward(), BezierCurveExt::GetCubicDirection(t, pts).Normalized());
  BezierCurveExt::SetQuadraticBezierDirection(turner, t, pts);
  ExpectNear(turner.position(), {5, 5, 5});
  ExpectNear(turner.forward(), BezierCurveExt::GetQuadraticDirection(t, pts).Normalized());
}

TEST_F(CurveTest, BSplineOfTwoPointsHasTripledEndsAndThirdKnots) {
  const Vec3 a{1, 2, 3}, b{5, -2, 0};
  BSpline spline = BezierCurveExt::CreateBSpline(Points({a, b}));

  // A spline of n points stores n + 4 positions, because the first and last are held three times,
  // and n + 2 knots. Two points give 6 positions and 4 knots.
  EXPECT_EQ(spline.count, 6);
  EXPECT_EQ(spline.positions, (std::vector<Vec3>{a, a, a, b, b, b}));
  const float third = 1.0f / 3.0f;
  // Compared exactly, so the third knot has to be the float sum third + third and not a separately
  // rounded 2/3.
  EXPECT_EQ(spline.times, (std::vector<float>{0, third, third + third, 1}));

  ExpectNear(BezierCurveExt::GetBSplinePoint(spline, 0), a);
  ExpectNear(BezierCurveExt::GetBSplinePoint(spline, 1), b);
  // Unlike the Bezier calls, the spline clamps its parameter: -0.5 gives the start and 1.5 the
  // end.
  ExpectNear(BezierCurveExt::GetBSplinePoint(spline, -0.5f), a);
  ExpectNear(BezierCurveExt::GetBSplinePoint(spline, 1.5f), b);
  ExpectNear(BezierCurveExt::GetBSplinePoint(spline, 0.5f), 0.5f * (a + b));
}

TEST_F(CurveTest, BSplineKnotsAreAddedStepByStepAndTheLastIsExactlyOne) {
  // Nine points make 9 + 2 = 11 knots with a step of 1/10. The positions do not matter here, so
  // they are all zero.
  BSpline spline = BezierCurveExt::CreateBSpline(Points(std::vector<Vec3>(9, Vec3{})));
  ASSERT_EQ(spline.times.size(), 11u);
  float knot = 0;
  for (size_t i = 1; i <= 9; ++i) {
    // Repeats the addition instead of computing i / 10, because the two can differ in the last bit
    // and the comparison is exact. Ten such additions end slightly above 1, which is why the last
    // knot is checked apart from the loop.
    knot += 1.0f / 10.0f;
    EXPECT_EQ(spline.times[i], knot) << i;
  }
  EXPECT_EQ(spline.times[10], 1.0f);
}

TEST_F(CurveTest, BSplineIsContinuousAcrossEveryKnotAndStaysNearItsPoints) {
  const std::vector<Vec3> where{{0, 0, 0}, {2, 3, 0}, {4, -1, 1}, {6, 2, 0}, {8, 0, -2}};
  BSpline spline = BezierCurveExt::CreateBSpline(Points(where));
  ASSERT_EQ(spline.count, 9);
  // Slots 0 to 2 hold copies of the first point, so the second point sits at index 3 and the
  // fourth at index 5.
  EXPECT_EQ(spline.positions[3], where[1]);
  EXPECT_EQ(spline.positions[5], where[3]);

  // Visits the inner knots and skips the first and last, which have no curve on one side.
  for (size_t k = 1; k + 1 < spline.times.size(); ++k) {
    SCOPED_TRACE(k);
    const float knot = spline.times[k];
    // The samples are 2e-4 apart, so a continuous curve moves far less than the tolerance, while
    // picking the wrong segment at a knot would show as a jump.
    ExpectNear(BezierCurveExt::GetBSplinePoint(spline, knot - 1e-4f), BezierCurveExt::GetBSplinePoint(spline, knot + 1e-4f),
               5e-3f);
  }
  // The blend is a convex combination: every sample lies inside the points' bounding box.
  for (int i = 0; i <= 100; ++i) {
    Vec3 p = BezierCurveExt::GetBSplinePoint(spline, static_cast<float>(i) / 100);
    // The control points span 0 to 8 in x and -1 to 3 in y; the extra 1e-5 allows for rounding.
    EXPECT_GE(p.x, -1e-5f);
    EXPECT_LE(p.x, 8 + 1e-5f);
    EXPECT_GE(p.y, -1 - 1e-5f);
    EXPECT_LE(p.y, 3 + 1e-5f);
  }
  // NaN compares false with every knot, so a search for the segment must still end on a valid one
  // and give a finite value.
  EXPECT_TRUE(std::isfinite(BezierCurveExt::GetBSplinePoint(spline, std::nanf("")).x));
}

TEST_F(CurveTest, BSplineWithFewerThanTwoPointsGivesTheOrigin) {
  BSpline none = BezierCurveExt::CreateBSpline(Points({}));
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(none.positions.empty());
  EXPECT_TRUE(none.times.empty());
  EXPECT_EQ(BezierCurveExt::GetBSplinePoint(none, 0.5f), Vec3{});

  BSpline one = BezierCurveExt::CreateBSpline(Points({{1, 1, 1}}));
  // One point still fills a record (1 + 4 = 5 positions), but there is no curve through it, so
  // sampling falls back to the origin.
  EXPECT_EQ(one.count, 5);
  EXPECT_EQ(BezierCurveExt::GetBSplinePoint(one, 0.5f), Vec3{});

  // A record whose count was changed by hand is not read past its arrays.
  BSpline broken = one;
  broken.count = 12;
  EXPECT_EQ(BezierCurveExt::GetBSplinePoint(broken, 0.5f), Vec3{});
}

TEST_F(CurveTest, UpdateBSplineRefillsInPlaceOnlyWhenTheSizesFit) {
  auto pts = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  BSpline spline;  // none yet
  BezierCurveExt::UpdateBSpline(spline, pts);
  ASSERT_EQ(spline.count, 7);
  // Keeps the address of the array, so a reallocation can be told apart from a refill.
  const Vec3* storage = spline.positions.data();

  pts[1]->SetPosition({1, 5, 0});
  BSpline& same = BezierCurveExt::UpdateBSpline(spline, pts);
  EXPECT_EQ(&same, &spline);
  EXPECT_EQ(spline.positions.data(), storage);  // no new arrays
  EXPECT_EQ(spline.positions[3], (Vec3{1, 5, 0}));

  // Four points need 8 positions and 6 knots, which no longer fits the record of 7, so it is built
  // anew.
  pts.push_back(Point({3, 0, 0}));
  BezierCurveExt::UpdateBSpline(spline, pts);
  EXPECT_EQ(spline.count, 8);
  EXPECT_EQ(spline.positions.size(), 8u);
  EXPECT_EQ(spline.times.size(), 6u);
  EXPECT_EQ(spline.positions[7], (Vec3{3, 0, 0}));

  // A count that disagrees with the arrays means a new record too.
  spline.count = 3;
  BezierCurveExt::UpdateBSpline(spline, pts);
  EXPECT_EQ(spline.count, 8);
}

TEST(MathExt, ConvertsBetweenDirectionsAndAngles) {
  constexpr float kPi = 3.14159265f;
  EXPECT_FLOAT_EQ(MathExt::VectorToDeg({0, 1}), 90);
  EXPECT_FLOAT_EQ(MathExt::VectorToDeg({-1, 0}), 180);
  EXPECT_FLOAT_EQ(MathExt::VectorToDeg({0, -1}), -90);
  // atan2(1, 1) is a quarter of pi, so the expected angle is about 45 degrees.
  EXPECT_FLOAT_EQ(MathExt::VectorToDeg({1, 1}), std::atan2(1.0f, 1.0f) * 57.29578f);
  EXPECT_FLOAT_EQ(MathExt::VectorToRad({0, 1}), kPi / 2);
  EXPECT_FLOAT_EQ(MathExt::VectorToRad({-1, 0}), kPi);
  // A zero vector has no direction; the answer is a plain 0 and not NaN.
  EXPECT_EQ(MathExt::VectorToRad({0, 0}), 0);

  struct Case {
    float degrees;
    Vec2 expected;
  };
  for (Case c : {Case{0, {1, 0}}, Case{90, {0, 1}}, Case{180, {-1, 0}}, Case{-90, {0, -1}}, Case{45, {0.70710678f, 0.70710678f}}}) {
    SCOPED_TRACE(c.degrees);
    Vec2 v = MathExt::DegToVector(c.degrees);
    // A tolerance is needed because the float nearest to 90 degrees in radians does not give a
    // cosine of exactly zero.
    EXPECT_NEAR(v.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-6f);
    Vec2 r = MathExt::RadToVector(c.degrees * 0.017453292f);
    // Exact on purpose: the degree form must produce the same bits as the radian form fed with
    // degrees times this factor.
    EXPECT_EQ(r, v);
  }
}

}  // namespace
}  // namespace TandrelExtension
