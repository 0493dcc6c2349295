#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

struct Angles {
  float twist = 0, swing1 = 0, swing2 = 0;  // degrees
};

// The child's turn relative to the parent in the joint frame (x twist, y swing axis, z across both),
// read as twist first, then the second swing, then the first: R = Rx(twist) Rz(swing2) Ry(swing1).
// Both bodies start unturned, so the rest pose is the identity.
Angles Measure(const Transform& parent, const Transform& child, Vec3 axis, Vec3 swingAxis) {
  Vec3 x = axis.Normalized();
  Vec3 y = (swingAxis - x * Vec3::Dot(swingAxis, x)).Normalized();
  Vec3 z = Vec3::Cross(x, y);
  Quat relative = parent.rotation().Inverse() * child.rotation();
  // Columns of the relative turn seen in the joint frame.
  Vec3 cx = relative * x, cy = relative * y, cz = relative * z;
  float r00 = Vec3::Dot(x, cx), r01 = Vec3::Dot(x, cy), r02 = Vec3::Dot(x, cz);
  float r11 = Vec3::Dot(y, cy), r21 = Vec3::Dot(z, cy);
  Angles a;
  a.swing2 = std::asin(std::clamp(-r01, -1.0f, 1.0f)) * math::kRad2Deg;
  a.twist = std::atan2(r21, r11) * math::kRad2Deg;
  a.swing1 = std::atan2(r02, r00) * math::kRad2Deg;
  return a;
}

constexpr float kSkip = 1000;  // no extreme expected on that axis

struct LimitCase {
  const char* name;
  float low, high, swing1, swing2;
  Vec3 spin;   // added to the child's angular velocity every step (world axes, rad/s)
  Vec3 push;   // a hard linear impulse on the child at the start
  bool dynamicParent;
  Angles reach;  // extreme angles the drive should reach (twist signed, swings as sizes)
};

class CharacterJointTest : public PhysicsScene, public ::testing::WithParamInterface<LimitCase> {};

// A shin under a thigh, joined at the knee (the shin's top), driven hard against its limits.
TEST_P(CharacterJointTest, LimitsHoldWhenDrivenHard) {
  const LimitCase& c = GetParam();
  const Vec3 axis{1, 0, 0}, swingAxis{0, 0, 1};  // so the second swing turns about -y
  GameObject& thigh = Object("thigh", {0, 3, 0});
  auto& thighShape = thigh.AddComponent<CapsuleCollider>();
  thighShape.SetRadius(0.12f);
  thighShape.SetHeight(1);
  Rigidbody& upper = Body(thigh, 3, false);
  upper.SetIsKinematic(!c.dynamicParent);
  GameObject& shin = Object("shin", {0, 2, 0});
  auto& shinShape = shin.AddComponent<CapsuleCollider>();
  shinShape.SetRadius(0.1f);
  shinShape.SetHeight(1);
  Rigidbody& lower = Body(shin, 1, false);
  auto& knee = shin.AddComponent<CharacterJoint>();
  knee.SetConnectedBody(&upper);
  knee.SetAnchor({0, 0.5f, 0});
  knee.SetAxis(axis);
  knee.SetSwingAxis(swingAxis);
  knee.SetLowTwistLimit(c.low);
  knee.SetHighTwistLimit(c.high);
  knee.SetSwing1Limit(c.swing1);
  knee.SetSwing2Limit(c.swing2);
  knee.SetEnableProjection(true);
  Steps(1);
  ASSERT_TRUE(knee.inWorld());

  lower.AddForce(c.push, ForceMode::Impulse);
  Angles extreme;
  float gap = 0;
  // Degrees of give the limits show: up to about 4 where a hard push meets three limits at once.
  const float tolerance = 5;
  for (int i = 0; i < 60; ++i) {
    lower.AddTorque(c.spin, ForceMode::VelocityChange);
    Steps(1);
    Angles a = Measure(thigh.transform(), shin.transform(), axis, swingAxis);
    ASSERT_GE(a.twist, c.low - tolerance) << "step " << i;
    ASSERT_LE(a.twist, c.high + tolerance) << "step " << i;
    ASSERT_LE(std::fabs(a.swing1), c.swing1 + tolerance) << "step " << i;
    ASSERT_LE(std::fabs(a.swing2), c.swing2 + tolerance) << "step " << i;
    if (std::fabs(a.twist) > std::fabs(extreme.twist)) extreme.twist = a.twist;
    extreme.swing1 = std::max(extreme.swing1, std::fabs(a.swing1));
    extreme.swing2 = std::max(extreme.swing2, std::fabs(a.swing2));
    // The knee stays one point of both bodies.
    Vec3 top = shin.transform().TransformPoint({0, 0.5f, 0});
    Vec3 bottom = thigh.transform().TransformPoint({0, -0.5f, 0});
    gap = std::max(gap, Vec3::Distance(top, bottom));
  }
  // Driven into the limit, not stopped short of it (a fast limb stops within one step's turn of it).
  if (c.reach.twist != kSkip) {
    EXPECT_NEAR(extreme.twist, c.reach.twist, 5) << "twist";
  }
  if (c.reach.swing1 != kSkip) {
    EXPECT_NEAR(extreme.swing1, c.reach.swing1, 5) << "swing1";
  }
  if (c.reach.swing2 != kSkip) {
    EXPECT_NEAR(extreme.swing2, c.reach.swing2, 5) << "swing2";
  }
  EXPECT_LT(gap, 0.03f);
}

// The hard part is the push: 20 m/s on a 1 kg shin at once. The spin keeps leaning on the limit after.
INSTANTIATE_TEST_SUITE_P(
    Limits, CharacterJointTest,
    ::testing::Values(
        // A knee bends one way only and does not swing.
        LimitCase{"knee_bends", -80, 0, 0, 0, {-3, 0, 0}, {0, 0, 20}, false, {-80, 0, 0}},
        LimitCase{"knee_does_not_overstretch", -80, 0, 0, 0, {3, 0, 0}, {0, 0, -20}, false, {0, 0, 0}},
        // A hip: asymmetric twist, one swing, no second swing.
        LimitCase{"hip_twist_high", -20, 70, 30, 0, {3, 0, 0}, {0, 0, -20}, false, {70, 0, 0}},
        LimitCase{"hip_twist_low", -20, 70, 30, 0, {-3, 0, 0}, {0, 0, 20}, false, {-20, 0, 0}},
        LimitCase{"hip_swing", -20, 70, 30, 0, {0, 0, 3}, {20, 0, 0}, false, {0, 30, 0}},
        LimitCase{"hip_no_second_swing", -20, 70, 30, 0, {0, 3, 0}, {0, 0, 20}, false, {kSkip, kSkip, 0}},
        // A shoulder: everything open, pushed and turned on every axis at once.
        LimitCase{"shoulder", -70, 10, 50, 20, {1, 1, 1}, {10, 10, 10}, false, {kSkip, kSkip, kSkip}},
        LimitCase{"shoulder_back", -70, 10, 50, 20, {-1, -1, -1}, {-10, 0, -10}, false, {kSkip, kSkip, kSkip}},
        // Two live bodies: the parent gives way too.
        LimitCase{"free_pair", -30, 45, 20, 10, {2, 1, -1}, {0, 0, 15}, true, {kSkip, kSkip, kSkip}}),
    [](const auto& info) { return std::string(info.param.name); });

class JointScene : public PhysicsScene {};

TEST_F(JointScene, TwistTurnsTheWayTheLimitsSay) {
  // Only twist between 0 and 60 degrees: a push one way turns it to about 60, the other way not at all.
  for (float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign);
    GameObject& post = Object("post", {0, 5, 0});
    Rigidbody& fixed = Body(post);
    fixed.SetIsKinematic(true);
    GameObject& flap = Object("flap", {0, 4, 0});
    Box(flap, {0.2f, 1, 0.2f});
    Rigidbody& rb = Body(flap, 1, false);
    auto& hinge = flap.AddComponent<CharacterJoint>();
    hinge.SetConnectedBody(&fixed);
    hinge.SetAnchor({0, 0.5f, 0});
    hinge.SetLowTwistLimit(0);
    hinge.SetHighTwistLimit(60);
    hinge.SetSwing1Limit(0);
    hinge.SetSwing2Limit(0);
    Steps(1);
    for (int i = 0; i < 100; ++i) {
      rb.AddTorque({sign * 2, 0, 0});
      Steps(1);
    }
    Angles a = Measure(post.transform(), flap.transform(), {1, 0, 0}, {0, 1, 0});
    if (sign > 0) EXPECT_NEAR(a.twist, 60, 3);
    else EXPECT_NEAR(a.twist, 0, 3);
    world.DestroyImmediate(&post);
    world.DestroyImmediate(&flap);
  }
}

TEST_F(JointScene, JoinedBodiesDoNotCollide) {
  // Two overlapping boxes joined loosely: they stay overlapped instead of being pushed apart.
  GameObject& a = Object("a", {0, 5, 0});
  Box(a, {1, 1, 1});
  Rigidbody& ra = Body(a, 1, false);
  GameObject& b = Object("b", {0.5f, 5, 0});
  Box(b, {1, 1, 1});
  Body(b, 1, false);
  auto& joint = b.AddComponent<CharacterJoint>();
  joint.SetConnectedBody(&ra);
  Steps(30);
  EXPECT_NEAR(b.transform().position().x - a.transform().position().x, 0.5f, 1e-3f);
  EXPECT_EQ(physics.jointCount(), 1u);
}

TEST_F(JointScene, AJointWithoutConnectedBodyHoldsToTheWorld) {
  GameObject& lamp = Object("lamp", {0, 5, 0});
  Sphere(lamp, 0.2f);
  Body(lamp);
  auto& cord = lamp.AddComponent<CharacterJoint>();
  cord.SetAnchor({0, 1, 0});  // hangs from (0, 6, 0)
  Steps(100);
  EXPECT_NEAR(Vec3::Distance(lamp.transform().position(), {0, 6, 0}), 1, 0.01f);
  EXPECT_NEAR(lamp.transform().position().y, 5, 0.05f);
}

TEST_F(JointScene, AJointLeavesWithEitherBodyAndComesBack) {
  GameObject& upperObject = Object("upper", {0, 5, 0});
  Box(upperObject);
  Rigidbody& upper = Body(upperObject);
  upper.SetIsKinematic(true);
  GameObject& lowerObject = Object("lower", {0, 4, 0});
  Box(lowerObject);
  Body(lowerObject);
  auto& joint = lowerObject.AddComponent<CharacterJoint>();
  joint.SetConnectedBody(&upper);
  joint.SetAnchor({0, 0.5f, 0});
  Steps(2);
  EXPECT_TRUE(joint.inWorld());
  upperObject.SetActive(false);
  Steps(30);
  EXPECT_FALSE(joint.inWorld());
  EXPECT_LT(lowerObject.transform().position().y, 3.5f);  // falls free
  lowerObject.transform().SetPosition({0, 4, 0});
  upperObject.SetActive(true);
  Steps(30);
  EXPECT_TRUE(joint.inWorld());
  EXPECT_NEAR(lowerObject.transform().position().y, 4, 0.05f);
  world.DestroyImmediate(&upperObject);
  Steps(2);
  EXPECT_FALSE(joint.inWorld());
}

TEST_F(JointScene, AJointNeedsABodyOnItsObject) {
  GameObject& go = Object("loose");
  go.AddComponent<CharacterJoint>();
  Steps(3);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "needs a Rigidbody"));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A chibi leg as the ragdoll builder leaves it: nested bones, each with a body, a capsule and a joint.
class RagdollLeg : public PhysicsScene {
 protected:
  void SetUp() override {
    Floor();
    root = &Object("chibi", {0, 2, 0});
    pelvis = &Object("pelvis", {0, 0, 0}, root);
    thigh = &Object("thigh", {0.1f, -0.1f, 0}, pelvis);
    shin = &Object("shin", {0, -0.45f, 0}, thigh);
    pelvisBody = &Bone(*pelvis, 3, nullptr);
    thighBody = &Bone(*thigh, 1.5f, pelvisBody);
    shinBody = &Bone(*shin, 1.5f, thighBody);
    thigh->GetComponent<CharacterJoint>()->SetLowTwistLimit(-20);
    thigh->GetComponent<CharacterJoint>()->SetHighTwistLimit(70);
    thigh->GetComponent<CharacterJoint>()->SetSwing1Limit(30);
  }
  Rigidbody& Bone(GameObject& bone, float mass, Rigidbody* parent) {
    auto& capsule = bone.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.07f);
    capsule.SetHeight(0.45f);
    capsule.SetCenter({0, -0.225f, 0});
    Rigidbody& rb = Body(bone, mass);
    if (parent) {
      auto& joint = bone.AddComponent<CharacterJoint>();
      joint.SetConnectedBody(parent);
      joint.SetSwingAxis({0, 0, 1});
      joint.SetLowTwistLimit(-80);
      joint.SetHighTwistLimit(0);
      joint.SetSwing1Limit(0);
      joint.SetSwing2Limit(0);
      joint.SetEnableProjection(true);
    }
    return rb;
  }
  // The switch the ragdoll builder offers at play time: kinematic with colliders off, or live.
  void Ragdoll(bool on) {
    for (GameObject* bone : {pelvis, thigh, shin}) {
      bone->GetComponent<Rigidbody>()->SetIsKinematic(!on);
      bone->GetComponent<CapsuleCollider>()->SetEnabled(on);
    }
  }
  GameObject *root = nullptr, *pelvis = nullptr, *thigh = nullptr, *shin = nullptr;
  Rigidbody *pelvisBody = nullptr, *thighBody = nullptr, *shinBody = nullptr;
};

TEST_F(RagdollLeg, SwitchesBetweenAnimatedAndLiveAndKeepsItsRestPose) {
  Ragdoll(false);
  Steps(1);
  // Animated: the bones follow their transforms exactly, joints or not.
  for (int i = 1; i <= 20; ++i) {
    shin->transform().SetLocalRotation(Quat::AngleAxis(-2.0f * static_cast<float>(i), Vec3::Right()));
    root->transform().SetPosition({0.01f * static_cast<float>(i), 2, 0});
    Steps(1);
    ExpectNear(shinBody->rotation().EulerAngles(), shin->transform().rotation().EulerAngles(), 1e-3f);
    ExpectNear(pelvisBody->position(), {0.01f * static_cast<float>(i), 2, 0}, 1e-5f);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Ragdoll(true);
    pelvisBody->AddForce({30, 0, 0}, ForceMode::Impulse);
    for (int i = 0; i < 150; ++i) {
      Steps(1);
      // The knee keeps to its limits: it bends back only (twist -80..0 about x), whatever the fall does.
      Quat knee = thigh->transform().rotation().Inverse() * shin->transform().rotation();
      Vec3 bent = knee * Vec3::Down();
      float angle = std::atan2(-bent.z, -bent.y) * math::kRad2Deg;  // about x
      ASSERT_LE(angle, 5.0f) << "step " << i;
      ASSERT_GE(angle, -85.0f) << "step " << i;
      ASSERT_LT(Vec3::Distance(shin->transform().TransformPoint({}), thigh->transform().TransformPoint({0, -0.45f, 0})),
                0.05f) << "step " << i;
    }
    EXPECT_LT(pelvis->transform().position().y, 1);  // fell
    // Frozen where it lies.
    Ragdoll(false);
    Steps(1);
    Vec3 lying = shin->transform().position();
    Steps(20);
    ExpectNear(shin->transform().position(), lying, 1e-5f);
    // Stood up again by the animation, in the rest pose.
    root->transform().SetPosition({0, 2, 0});
    pelvis->transform().SetLocalPosition({});
    pelvis->transform().SetLocalRotation(Quat::Identity());
    thigh->transform().SetLocalPosition({0.1f, -0.1f, 0});
    thigh->transform().SetLocalRotation(Quat::Identity());
    shin->transform().SetLocalPosition({0, -0.45f, 0});
    shin->transform().SetLocalRotation(Quat::Identity());
    Steps(1);
  }
  // Switching on and off only flips flags: the same bodies, colliders and joints throughout.
  EXPECT_EQ(physics.bodyCount(), 3u);
  EXPECT_EQ(physics.jointCount(), 2u);
}

TEST_F(RagdollLeg, TheRestPoseComesFromWhenTheJointWasMade) {
  Ragdoll(true);
  Steps(1);
  // A leg switched off bent, switched on again later: the joint still measures from the straight leg.
  Ragdoll(false);
  shin->transform().SetLocalRotation(Quat::AngleAxis(-60, Vec3::Right()));
  thigh->SetActive(false);  // pooled away and back: the joints leave and return
  Steps(1);
  thigh->SetActive(true);
  Physics::SetGravity({});
  Ragdoll(true);
  pelvisBody->SetIsKinematic(true);
  thighBody->SetIsKinematic(true);
  // Straightened hard: from the straight rest pose it may go back to 0 but no further.
  for (int i = 0; i < 40; ++i) {
    shinBody->AddTorque({3, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
  }
  Quat knee = thigh->transform().rotation().Inverse() * shin->transform().rotation();
  EXPECT_LT(Quat::Angle(knee, Quat::Identity()), 5);
}

}  // namespace
}  // namespace engine::testing
