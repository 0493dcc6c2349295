/*
 * Runs rigid bodies through short scenes built with the PhysicsScene helpers and checks velocity,
 * position and rotation after a known number of 0.02 s steps. Most expected values are worked out
 * by hand from mass, speed and step length, so a changed step length would break them. Calls made
 * between steps either show in the body at once, as impulses do, or are picked up by the next
 * step, as forces and kinematic targets are. The last test builds its own worlds instead, so that
 * two runs share nothing.
 */
#include <cmath>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

using RigidbodyTest = PhysicsScene;

// One row of the force table: a body of the given mass starts at rest, gets the vector once, and
// must have the listed velocity one step later.
struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  Vec3 vector;
  Vec3 velocityAfterOneStep;
};

// Impulses and velocity changes act at once; forces and accelerations over the next step (0.02 s).
TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  // Impulse divides by mass (3 / 2 = 1.5) and force divides by mass and multiplies by the step
  // (100 / 2 * 0.02 = 1). Velocity change and acceleration leave mass out, so their rows use
  // masses of 4 and 5, which would show in the result if it were applied.
  const ForceCase cases[] = {
      {"impulse", ForceMode::Impulse, 2, {3, 0, -1}, {1.5f, 0, -0.5f}},
      {"velocity change", ForceMode::VelocityChange, 4, {1.25f, -2, 0.5f}, {1.25f, -2, 0.5f}},
      {"force", ForceMode::Force, 2, {100, 0, 0}, {1, 0, 0}},
      {"acceleration", ForceMode::Acceleration, 5, {50, 0, 0}, {1, 0, 0}},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& go = Object(c.name, {0, 10, 0});
    Sphere(go);
    Rigidbody& rb = Body(go, c.mass, false);
    rb.SetAngularDrag(0);
    rb.AddForce(c.vector, c.mode);
    // The step is needed for the force and acceleration rows, which have no effect before it.
    // Gravity is off, so the step adds nothing to the other two.
    Steps(1);
    ExpectNear(rb.velocity(), c.velocityAfterOneStep, 1e-5f);
  }
}

TEST_F(RigidbodyTest, ImpulseAndVelocityChangeTakeEffectAtOnce) {
  GameObject& go = Object("ball", {0, 10, 0});
  Sphere(go);
  Rigidbody& rb = Body(go, 4, false);
  rb.SetVelocity({1, 0, 0});
  rb.AddForce({0, 8, 0}, ForceMode::Impulse);
  // Read before any step: the impulse adds 8 / 4 = 2 to y and leaves the earlier x speed alone.
  ExpectNear(rb.velocity(), {1, 2, 0}, 1e-6f);
  rb.AddForce({0.1f, -0.3f, 0.7f}, ForceMode::VelocityChange);
  // Exactly the vector, not vector * mass / mass.
  EXPECT_EQ(rb.velocity(), (Vec3{1 + 0.1f, 2 - 0.3f, 0.7f}));
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForces) {
  GameObject& go = Object("k");
  Box(go);
  Rigidbody& rb = Body(go);
  rb.SetIsKinematic(true);
  rb.AddForce({0, 100, 0}, ForceMode::Impulse);
  rb.AddTorque({0, 100, 0}, ForceMode::VelocityChange);
  Steps(3);
  // Compared exactly, without a tolerance, because an ignored push must leave no trace at all, not
  // just a small one.
  EXPECT_EQ(rb.velocity(), Vec3{});
  EXPECT_EQ(go.transform().position(), Vec3{});
}

TEST_F(RigidbodyTest, BodiesFallAndRestOnTheFloorWithTheirTransform) {
  Floor();
  GameObject& box = Object("box", {0, 3, 0});
  Box(box);
  Body(box);
  Steps(25);  // half a second: 9.81 * 0.5^2 / 2 = 1.2 m fallen
  // The tolerance leaves room for stepwise integration: if each step adds gravity before moving,
  // 25 steps fall 9.81 * 0.02^2 * 325 = 1.28 m, a little more than the formula gives.
  EXPECT_NEAR(box.transform().position().y, 3 - 1.23f, 0.05f);
  Steps(150);
  // At rest the centre of the unit box is half its edge above the floor's top at y = 0.
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, BodiesStandStillWhileTimeIsFrozen) {
  GameObject& go = Object("ball", {0, 5, 0});
  Sphere(go);
  Rigidbody& rb = Body(go);
  rb.SetVelocity({2, 0, 0});
  Steps(5);
  // Copies taken while the ball is moving in both x and y, so that a single step during the freeze
  // would change them.
  Vec3 position = go.transform().position();
  Vec3 velocity = rb.velocity();
  int64_t steps = physics.stepCount();

  world.time().timeScale = 0;
  // Counts frames, not physics steps, so it can run on while the step count stands still.
  world.StepFrames(120);
  EXPECT_EQ(physics.stepCount(), steps);
  EXPECT_EQ(go.transform().position(), position);
  EXPECT_EQ(rb.velocity(), velocity);

  world.time().timeScale = 1;
  Steps(1);
  // The kept speed of 2 m/s carries the ball about 0.04 m in this step, which shows that the
  // freeze paused the motion and did not end it.
  EXPECT_GT(go.transform().position().x, position.x);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBody) {
  GameObject& go = Object("ball", {0, 5, 0});
  Sphere(go);
  Rigidbody& rb = Body(go, 1, false);
  rb.SetVelocity({1, 0, 0});
  Steps(1);
  go.transform().SetPosition({10, 20, 30});
  Steps(1);
  // Teleported, then one step of its unchanged velocity.
  ExpectNear(go.transform().position(), {10.02f, 20, 30}, 1e-4f);
  ExpectNear(rb.velocity(), {1, 0, 0}, 1e-5f);
  RaycastHit hit;
  // The ray passes 0.02 m beside the ball's centre, so it hits only if scene queries see the new
  // place as well as the transform.
  EXPECT_TRUE(Physics::Raycast({{10, 30, 30}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
}

// A kinematic body with its collider off waits outside the simulation (a climbing chibi's bone): it
// still reports where its transform put it, takes targets from there and starts to fall from there.
TEST_F(RigidbodyTest, AWaitingKinematicBodyFollowsItsTransformUntilItFalls) {
  GameObject& bone = Object("bone", {0, 5, 0});
  SphereCollider& sphere = Sphere(bone);
  // Switched off before the body is added, so the body never takes part in the simulation with a
  // live collider until the end of the test.
  sphere.SetEnabled(false);
  Rigidbody& rb = Body(bone);
  rb.SetIsKinematic(true);
  for (int i = 1; i <= 3; ++i) {
    bone.transform().SetPosition({static_cast<float>(i), 5, 0});
    Steps(1);
    ExpectNear(rb.position(), {static_cast<float>(i), 5, 0}, 1e-6f);
  }
  bone.transform().SetPosition({4, 5, 0});
  // No step lies between the move and this read: the body must answer from the transform, not from
  // the pose of the last step.
  ExpectNear(rb.position(), {4, 5, 0}, 1e-6f);
  const Quat turned = Quat::AngleAxis(90, {0, 1, 0});
  // Only the rotation gets a target. The position must come from the transform at x = 4; a stale
  // one would pull the bone back to x = 3.
  rb.MoveRotation(turned);
  Steps(1);
  ExpectNear(bone.transform().position(), {4, 5, 0}, 1e-6f);
  // A quaternion and its negative are the same rotation, so the dot product may come out as 1 or
  // -1.
  EXPECT_NEAR(std::fabs(Quat::Dot(bone.transform().rotation(), turned)), 1.0f, 1e-6f);

  bone.transform().SetPosition({6, 5, 0});
  sphere.SetEnabled(true);
  // Moved, enabled and released with no step in between, so the fall has to begin at x = 6 and not
  // at the last simulated place.
  rb.SetIsKinematic(false);
  Steps(1);
  EXPECT_NEAR(bone.transform().position().x, 6, 1e-5f);
  EXPECT_LT(bone.transform().position().y, 5);
  // One step of gravity from rest drops about 9.81 * 0.02^2 = 0.004 m; a larger drop would mean
  // speed left over from the earlier moves.
  EXPECT_GT(bone.transform().position().y, 4.99f);
}

TEST_F(RigidbodyTest, KinematicTargetsAreReachedAndPushDynamicBodies) {
  GameObject& pusher = Object("pusher", {0, 0, 0});
  Box(pusher, {1, 1, 1});
  Rigidbody& kinematic = Body(pusher);
  kinematic.SetIsKinematic(true);
  // Centres 1.5 m apart with unit boxes leave a gap of 0.5 m, so the pusher travels freely for
  // about 12 steps before contact.
  GameObject& crate = Object("crate", {1.5f, 0, 0});
  Box(crate, {1, 1, 1});
  Rigidbody& dynamic = Body(crate, 1, false);

  // 2 m/s along +x for one second, one target per step.
  for (int i = 1; i <= 50; ++i) {
    kinematic.MovePosition({0.04f * static_cast<float>(i), 0, 0});
    Steps(1);
    EXPECT_NEAR(pusher.transform().position().x, 0.04f * static_cast<float>(i), 1e-5f);
  }
  // The crate was in the way: it now lies ahead of the pusher, at least touching it.
  EXPECT_GT(crate.transform().position().x, 2.0f + 0.95f);
  // The crate must take on speed from the contact, not just be shifted out of the overlap; the
  // bound is half the pusher's 2 m/s.
  EXPECT_GT(dynamic.velocity().x, 1.0f);
}

TEST_F(RigidbodyTest, MoveRotationTurnsAKinematicBodyAndWhatRidesOnIt) {
  GameObject& bar = Object("bar");
  Box(bar, {4, 0.2f, 0.2f});
  Rigidbody& rb = Body(bar);
  rb.SetIsKinematic(true);
  for (int i = 1; i <= 10; ++i) {
    rb.MoveRotation(Quat::AngleAxis(9.0f * static_cast<float>(i), Vec3::Forward()));
    Steps(1);
  }
  EXPECT_LT(Quat::Angle(bar.transform().rotation(), Quat::AngleAxis(90, Vec3::Forward())), 0.01f);
  // A kinematic body's spin follows from its targets: 9 degrees per 0.02 s is 450 degrees, or
  // about 7.85 radians, per second around z.
  ExpectNear(rb.angularVelocity(), {0, 0, 9 * math::kDeg2Rad / 0.02f}, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenAxesStayPut) {
  GameObject& go = Object("slider", {0, 5, 0});
  Box(go);
  Rigidbody& rb = Body(go);
  // Gravity stays on and both pushes have parts along frozen axes, so the constraint has to hold
  // against all of them while x stays free.
  rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  rb.AddForce({1, 1, 0}, ForceMode::VelocityChange);
  rb.AddTorque({3, 3, 3}, ForceMode::VelocityChange);
  Steps(20);
  EXPECT_FLOAT_EQ(go.transform().position().y, 5);
  // 1 m/s over 20 steps of 0.02 s is 0.4 m; the bound leaves some slack.
  EXPECT_GT(go.transform().position().x, 0.3f);
  EXPECT_EQ(go.transform().rotation(), Quat::Identity());
}

TEST_F(RigidbodyTest, SleepingBodiesWakeWhenPushed) {
  Floor();
  GameObject& go = Object("box", {0, 0.5f, 0});
  Box(go);
  Rigidbody& rb = Body(go);
  rb.Sleep();
  Steps(2);
  EXPECT_TRUE(rb.IsSleeping());
  rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
  // The push itself wakes the body, before the next step runs.
  EXPECT_FALSE(rb.IsSleeping());
  Steps(5);
  // 5 m/s for 0.1 s lifts the box about 0.5 m less some 0.06 m for gravity, to roughly y = 0.94.
  EXPECT_GT(go.transform().position().y, 0.8f);
}

TEST_F(RigidbodyTest, SettingsRefuseImpossibleValues) {
  GameObject& go = Object("box");
  Rigidbody& rb = Body(go, 3);
  rb.SetMass(0);
  rb.SetMass(-1);
  rb.SetDrag(-2);
  // Refused values leave the earlier setting in place: the mass stays 3 and is not clamped to some
  // minimum.
  EXPECT_EQ(rb.mass(), 3);
  EXPECT_EQ(rb.drag(), 0);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "mass"));
}

TEST_F(RigidbodyTest, DragSlowsABodyDown) {
  GameObject& go = Object("ball", {0, 10, 0});
  Sphere(go);
  Rigidbody& rb = Body(go, 1, false);
  rb.SetDrag(5);  // keeps 1 - 5 * 0.02 = 90 % of its speed per step
  rb.SetVelocity({10, 0, 0});
  Steps(2);
  // Two steps leave 10 * 0.9 * 0.9 = 8.1; the drag works on the current speed, not on the starting
  // one.
  EXPECT_NEAR(rb.velocity().x, 10 * 0.9f * 0.9f, 1e-3f);
}

TEST_F(RigidbodyTest, GravityCanBeChanged) {
  GameObject& go = Object("balloon", {0, 0, 0});
  Sphere(go);
  Rigidbody& rb = Body(go);
  EXPECT_EQ(Physics::gravity(), (Vec3{0, -9.81f, 0}));
  // Set after the body exists, so the new gravity must reach bodies already in the scene.
  Physics::SetGravity({0, 2, 0});
  Steps(50);
  EXPECT_NEAR(rb.velocity().y, 2, 0.01f);
  // After 1 s at 2 m/s^2 the speed is 2 and the height 1; summing step by step gives up to 1.02,
  // hence the tolerance.
  EXPECT_NEAR(go.transform().position().y, 1, 0.03f);
  rb.SetUseGravity(false);
  Vec3 v = rb.velocity();
  Steps(10);
  EXPECT_NEAR(rb.velocity().y, v.y, 1e-4f);
}

// Same scene, same inputs: the same poses to the last bit.
TEST(RigidbodyDeterminism, TwoRunsOfOneSceneAgreeExactly) {
  // Each call builds and drops a whole world, so nothing such as cached contacts can carry over
  // from the first run to the second.
  auto run = [] {
    World world;
    PhysicsWorld& physics = *world.GetSystem<PhysicsWorld>();
    GameObject& floor = world.CreateGameObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    std::vector<Transform*> boxes;
    for (int i = 0; i < 20; ++i) {
      GameObject& box = world.CreateGameObject("box");
      // Slightly shifted, turned boxes fall onto each other and make many contacts, where
      // differences in order would show. Box 4, for example, starts at x = 0.1, y = 5.4, turned by
      // 40 degrees.
      box.transform().SetPosition({0.1f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0});
      box.transform().SetRotation(Quat::Euler(0, 10.0f * static_cast<float>(i), 5));
      box.AddComponent<BoxCollider>();
      box.AddComponent<Rigidbody>();
      boxes.push_back(&box.transform());
    }
    while (physics.stepCount() < 200) world.Step();
    std::vector<float> poses;
    for (Transform* t : boxes) {
      Vec3 p = t->position();
      Quat q = t->rotation();
      // Seven floats per box, 140 in all, in creation order, so equal positions in the two lists
      // belong to the same box.
      poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
  };
  // Plain float equality with no tolerance; a NaN in any pose also fails, since NaN is not equal
  // to itself.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace engine::testing
