/*
 * Checks the 4 by 4 matrix on transforms, inverses, views and projections, comparing results
 * within a small tolerance against values worked out by hand or by quaternion and vector maths.
 */
#include <gtest/gtest.h>

#include "engine/math/mat4.h"

using namespace engine;

namespace {

void ExpectNear(const Mat4& a, const Mat4& b, float eps = 1e-4f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Mat4, TrsMatchesTheTransformAndInverts) {
  Quat r = Quat::Euler(10, 70, -30);
  Mat4 m = Mat4::TRS({1, 2, 3}, r, {2, 0.5f, 3});
  Vec3 p{0.3f, -1, 4};
  // The order is scale, then rotate, then move.
  ExpectNear(m.MultiplyPoint(p), Vec3{1, 2, 3} + r * Vec3::Scale({2, 0.5f, 3}, p));
  ExpectNear(m.Inverse() * m, Mat4::Identity());
  ExpectNear(m * m.Inverse(), Mat4::Identity());
  // Only scale changes volume: 2 * 0.5 * 3 = 3.
  EXPECT_NEAR(m.Determinant(), 3.0f, 1e-4f);
  ExpectNear(m.Transposed().Transposed(), m);
  ExpectNear(m.MultiplyVector({1, 0, 0}), r * Vec3{2, 0, 0});
}

TEST(Mat4, SingularInverseIsIdentity) {
  // Flattening y makes the determinant 0, so no true inverse exists.
  Mat4 flat = Mat4::Scale({1, 0, 1});
  EXPECT_EQ(flat.Inverse(), Mat4::Identity());
}

TEST(Mat4, ViewAndLookAtPutTheTargetAhead) {
  Mat4 view = Mat4::LookAt({0, 5, -10}, {0, 5, 0});
  // View space looks along positive z, so a target 10 units ahead has z = 10.
  ExpectNear(view.MultiplyPoint({0, 5, 0}), {0, 0, 10});
  ExpectNear(view.MultiplyPoint({1, 6, -10}), {1, 1, 0});
  Quat r = Quat::Euler(20, 40, 0);
  ExpectNear(Mat4::View({1, 2, 3}, r) * Mat4::TRS({1, 2, 3}, r, Vec3::One()), Mat4::Identity());
}

TEST(Mat4, ProjectionsMapTheClipPlanesToMinusOneAndOne) {
  Mat4 p = Mat4::Perspective(60, 0.5f, 0.3f, 100);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.3f}).z, -1, 1e-4f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1, 1e-3f);
  // Half the view angle at distance 10 gives a half height of about 5.77; the aspect of 0.5 halves
  // that for the width.
  float top = std::tan(30 * math::kDeg2Rad) * 10;
  EXPECT_NEAR(p.MultiplyPoint({0, top, 10}).y, 1, 1e-4f);
  EXPECT_NEAR(p.MultiplyPoint({top * 0.5f, 0, 10}).x, 1, 1e-4f);

  Mat4 o = Mat4::Orthographic(5, 0.5f, 1, 11);
  // Half height 5 and half width 5 * 0.5 = 2.5 put this corner at 1, 1.
  ExpectNear(o.MultiplyPoint({2.5f, 5, 1}), {1, 1, -1});
  ExpectNear(o.MultiplyPoint({-2.5f, -5, 11}), {-1, -1, 1});
  ExpectNear(Mat4::OrthographicOffCenter(0, 1080, 0, 1920, -1, 1).MultiplyPoint({1080, 0, 0}), {1, -1, 0});
}

}  // namespace
