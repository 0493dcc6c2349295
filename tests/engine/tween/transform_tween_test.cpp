/*
 * Runs tweens on the transforms of real objects: moves, scales, rotations, paths, punches and
 * shakes. Each test starts a tween, steps the world at sixty frames a second and reads the
 * transform back. End values are mostly compared exactly, since a finished tween must leave no
 * rounding error behind, while rotations get a small angle as tolerance. Motion along the way is
 * recorded in the update callback, which runs after the transform has been written.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/transform.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_test::TweenWorld;

namespace {

float Distance(Vec3 a, Vec3 b) { return Vec3::Distance(a, b); }

class TransformTweens : public TweenWorld {
 protected:
  GameObject& box = world.CreateGameObject("box");
  // Refers into box, so it has to be declared after it.
  Transform& t = box.transform();
};

TEST_F(TransformTweens, MoveScaleAndAxisMovesEndExactly) {
  GameObject& parent = world.CreateGameObject("parent");
  // Moved off the origin so that local and world positions of the child differ, and mixing them up
  // would show.
  parent.transform().SetPosition({10, 0, 0});
  GameObject& child = world.CreateGameObject("child", &parent.transform());
  Tween::Move(t, {1.5f, -2.25f, 3}, 0.5f).SetEase(Ease::OutBack);
  Tween::MoveLocal(child.transform(), {1, 1, 1}, 0.5f);
  Tween::Scale(t, 2.5f, 0.25f);
  // For the first half second both tweens write the child's y. This one runs twice as long, so its
  // 4 is what remains.
  Tween::MoveLocalY(child.transform(), 4, 1);  // the axis tween keeps x and z as the other tween leaves them
  Frames(30);
  EXPECT_EQ(t.position(), Vec3(1.5f, -2.25f, 3));
  EXPECT_EQ(t.localScale(), Vec3(2.5f, 2.5f, 2.5f));
  Frames(30);
  EXPECT_EQ(child.transform().localPosition(), Vec3(1, 4, 1));
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

TEST_F(TransformTweens, RelativeMoveAndScaleFromZero) {
  t.SetPosition({2, 0, 0});
  Tween::Move(t, {1, 0, -1}, 0.5f).SetRelative();
  // From swaps the ends: the scale jumps to 0 at once, before any frame has run, and grows back to
  // the 1 it had.
  Tween::Scale(t, 0.0f, 0.4f).From();
  EXPECT_EQ(t.localScale(), Vec3(0, 0, 0));
  Frames(30);
  EXPECT_EQ(t.position(), Vec3(3, 0, -1));
  EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
}

TEST_F(TransformTweens, KillTargetFindsTheTransformOrItsObject) {
  Tween::Move(t, {1, 0, 0}, 1);
  Tween::Scale(t, 2.0f, 1);
  // Paused through the object and resumed through its transform: both have to lead to the same two
  // tweens.
  EXPECT_EQ(Tween::PauseTarget(&box), 2);
  EXPECT_EQ(Tween::PlayTarget(&t), 2);
  EXPECT_EQ(Tween::KillTarget(&box), 2);
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

TEST_F(TransformTweens, FastRotationTakesTheShortWay) {
  Tween::Rotate(t, Vec3{0, 350, 0}, 1).SetEase(Ease::Linear);
  Frames(30);
  // From 0 to 350 degrees the short way is 10 degrees backwards, so halfway the box stands at -5.
  EXPECT_LT(Quat::Angle(t.rotation(), Quat::Euler(0, -5, 0)), 0.1f);
  Frames(30);
  EXPECT_LT(Quat::Angle(t.rotation(), Quat::Euler(0, 350, 0)), 1e-3f);
}

TEST_F(TransformTweens, EulerRotationTurnsThroughTheGivenAngles) {
  Tween::RotateLocal(t, Vec3{0, 720, 0}, 1, RotateMode::Euler).SetEase(Ease::Linear);
  Frames(15);
  // A quarter of 720 degrees is 180. Taking the short way would not move at all, since 720 is the
  // same orientation as 0.
  EXPECT_LT(Quat::Angle(t.localRotation(), Quat::Euler(0, 180, 0)), 0.1f);
  Frames(15);
  EXPECT_LT(Quat::Angle(t.localRotation(), Quat::Identity()), 0.1f);  // one full turn
}

TEST_F(TransformTweens, RelativeIncrementalSpinKeepsGoingAtTimeScaleZero) {
  // A decoration turning 30 degrees per second in the fixed step, whatever the game's time scale.
  Time::SetTimeScale(0);
  Tween::RotateLocal(t, Vec3{0, 30, 0}, 1, RotateMode::Euler)
      .SetRelative()
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental)
      .SetUpdate(UpdateMode::FixedUnscaled);
  Frames(150);  // 2.5 s
  // Each loop adds its 30 degrees to where the last one ended, so two and a half loops make 75.
  EXPECT_LT(Quat::Angle(t.localRotation(), Quat::Euler(0, 75, 0)), 0.1f);
  Time::SetTimeScale(1);
  Frames(60);
  // The tolerance is a little more than the half degree turned in one frame.
  EXPECT_LT(Quat::Angle(t.localRotation(), Quat::Euler(0, 105, 0)), 0.7f);
}

TEST_F(TransformTweens, PathPassesThroughItsPointsAtEvenSpeed) {
  const std::vector<Vec3> points{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<Vec3> trace;
  Tween::Path(t, points, 2).SetEase(Ease::Linear).OnUpdate([&] { trace.push_back(t.position()); });
  Frames(120);
  ASSERT_EQ(trace.size(), 120u);
  for (Vec3 p : points) {
    float nearest = 1e9f;
    for (Vec3 q : trace) nearest = std::min(nearest, Distance(p, q));
    // The straight lines between the points add up to 3 units over 120 frames, about 0.025 a
    // frame, so some sample should fall within roughly half of that.
    EXPECT_LT(nearest, 0.02f) << p.x << "," << p.y;
  }
  EXPECT_EQ(trace.back(), points.back());
  float shortest = 1e9f, longest = 0;
  for (size_t i = 1; i < trace.size(); ++i) {
    float step = Distance(trace[i - 1], trace[i]);
    shortest = std::min(shortest, step);
    longest = std::max(longest, step);
  }
  // Compares the longest with the shortest step between two frames. Even speed allows a small
  // difference in the bends.
  EXPECT_LT(longest / shortest, 1.25f);
}

TEST_F(TransformTweens, ClosedPathComesBackToItsStart) {
  t.SetPosition({0, 0, 5});
  float nearCorner = 1e9f;
  Tween::Path(t, {{4, 0, 5}, {4, 0, 9}}, 1, PathOptions{.closed = true}).OnUpdate([&] {
    nearCorner = std::min(nearCorner, Distance(t.position(), {4, 0, 9}));
  });
  Frames(60);
  // Proves that the path really went out to the corner. Without it, a box that never moved would
  // pass the check below.
  EXPECT_LT(nearCorner, 0.1f);
  EXPECT_EQ(t.position(), Vec3(0, 0, 5));
}

TEST_F(TransformTweens, LookAheadFacesTheWayOfTravel) {
  Tween::Path(t, {{2, 0, 0}, {4, 0, 0}, {4, 0, 4}}, 2, PathOptions{.lookAhead = 0.01f}).SetEase(Ease::Linear);
  Frames(10);
  EXPECT_GT(Vec3::Dot(t.forward(), Vec3::Right()), 0.99f);
  Frames(100);
  // Frame 110 of 120 lies on the last leg, which runs along z, while frame 10 was still on the
  // first, along x.
  EXPECT_GT(Vec3::Dot(t.forward(), Vec3::Forward()), 0.99f);
}

TEST_F(TransformTweens, PunchSpringsBackToWhereItWas) {
  t.SetLocalPosition({1, 2, 3});
  float furthest = 0;
  // Measures the swing from the starting height of 2. The punch is 1 unit strong, and at least
  // half of it has to be seen.
  Tween::Punch(t, {0, 1, 0}, 0.5f).OnUpdate([&] { furthest = std::max(furthest, t.localPosition().y - 2); });
  Tween::PunchScale(t, {0.3f, 0.3f, 0.3f}, 0.5f);
  Frames(30);
  EXPECT_GT(furthest, 0.5f);
  EXPECT_EQ(t.localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
}

// Builds a world of its own for each call and seeds it before the tween starts, so two runs share
// no random state.
std::vector<Vec3> ShakeTrace(uint32_t seed) {
  World w;
  w.GetSystem<TweenManager>()->Seed(seed);
  GameObject& camera = w.CreateGameObject("camera");
  camera.transform().SetLocalPosition({1, 2, 3});
  std::vector<Vec3> trace;
  Tween::Shake(camera.transform(), 0.5f, Vec3{0.5f, 0.5f, 0}, 10, 90).OnUpdate([&] {
    trace.push_back(camera.transform().localPosition());
  });
  // Ten frames more than the shake lasts, so the position added below is the one it came to rest
  // at.
  w.StepFrames(40);
  trace.push_back(camera.transform().localPosition());
  return trace;
}

TEST(TweenShake, IsTheSameForASeedAndEndsAtItsOrigin) {
  std::vector<Vec3> a = ShakeTrace(7), b = ShakeTrace(7), c = ShakeTrace(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.back(), Vec3(1, 2, 3));
  float furthest = 0;
  for (Vec3 p : a) {
    EXPECT_EQ(p.z, 3);  // no strength on z
    Vec3 off = p - Vec3(1, 2, 3);
    EXPECT_LE(std::fabs(off.x), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(off.y), 0.5f + 1e-5f);
    furthest = std::max(furthest, off.Length());
  }
  // Rules out a shake that keeps within its limits by hardly moving.
  EXPECT_GT(furthest, 0.2f);
}

TEST_F(TransformTweens, ShakeRotationAndScaleEndWhereTheyBegan) {
  // A start other than the identity shows that the shake returns to the rotation it found and does
  // not just reset it.
  const Quat start = Quat::Euler(0, 45, 0);
  t.SetLocalRotation(start);
  Tween::ShakeRotation(t, 0.3f, {0, 0, 20});
  Tween::ShakeScale(t, 0.3f, {0.2f, 0.2f, 0.2f});
  Frames(3);  // a third of the way to the first swing
  EXPECT_GT(Quat::Angle(t.localRotation(), start), 1);
  // 20 frames in all, just past the 18 that 0.3 s take.
  Frames(17);
  EXPECT_LT(Quat::Angle(t.localRotation(), start), 1e-3f);
  EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
}

}  // namespace
