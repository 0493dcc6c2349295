/*
 * A small skeleton is built under a RagdollHelper, and the tests look at what the helper does to
 * it: finding bones by name, building bodies, joints and colliders, switching them, deleting them
 * and reporting bad bone assignments. Skeleton() returns a helper that has already woken, so its
 * bones can be read at once. Most tests then call CreateRagdoll and judge the result by counting
 * components over the whole world or by reading those on single bones.
 */
#include <gtest/gtest.h>

#include <string>

#include "chibi_fixture.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "framework/Extensions/Log.h"

using TandrelExtension::RagdollHelper;
using engine::Vec3;

namespace {

class RagdollHelperTest : public ::testing::Test, public gametest::WorldFixture {
 protected:
  // The development sink is a static switch, so TearDown turns it off again to keep it from
  // carrying over into other tests.
  void SetUp() override { Tandrel::Log::SetDevelopmentSink(true); }
  void TearDown() override { Tandrel::Log::SetDevelopmentSink(false); }

  // A skeleton beneath a root with the helper, woken together as a template is.
  RagdollHelper& Skeleton(bool withHips = true) {
    // Waking is held back until the bones are in place; otherwise the helper could wake before
    // there is anything beneath it to find.
    world->SuspendAwake();
    engine::GameObject& root = world->CreateGameObject("Chibi");
    auto& helper = root.AddComponent<RagdollHelper>();
    rig = gametest::BuildTestSkeleton(*world, root.transform(), withHips);
    world->ResumeAwake();
    return helper;
  }
  template <class T>
  size_t Count() {
    // The count spans the whole world, so the expected numbers hold only while nothing but the
    // skeleton carries such components.
    return world->FindObjectsOfType<T>(true).size();
  }
  float TotalMass() {
    float sum = 0;
    for (auto* body : world->FindObjectsOfType<engine::Rigidbody>(true)) sum += body->mass();
    return sum;
  }
  // The bone must already have a body, so this is usable only after a build.
  static float MassOf(engine::Transform* bone) { return bone->gameObject().GetComponent<engine::Rigidbody>()->mass(); }

  gametest::Rig rig;
};

TEST_F(RagdollHelperTest, FindsTheBonesByRigNameWhenCreated) {
  // No search is asked for here: waking alone has to fill the bone fields.
  RagdollHelper& h = Skeleton();
  EXPECT_EQ(h.pelvis->gameObject().name(), "mixamorig:Hips");
  EXPECT_EQ(h.leftElbow->gameObject().name(), "mixamorig:LeftForeArm");
  EXPECT_EQ(h.rightFoot->gameObject().name(), "mixamorig:RightFoot");
  EXPECT_EQ(h.head->gameObject().name(), "mixamorig:Head");
}

TEST_F(RagdollHelperTest, ModelWithoutHipsWarnsOnceAndLeavesEveryBoneEmpty) {
  RagdollHelper& h = Skeleton(false);
  size_t warnings = 0;
  for (const auto& [level, line] : world->log().Captured())
    if (line.find("Mixamo Rig Not Found") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
  EXPECT_FALSE(h.pelvis);
  EXPECT_FALSE(h.leftHips);
  EXPECT_FALSE(h.head);
}

TEST_F(RagdollHelperTest, BuildMakesBodiesJointsAndCollidersWeighingTheTotalMass) {
  RagdollHelper& h = Skeleton();
  // The total mass is 20. Eleven bodies take ten joints, since the root has none, and eleven
  // colliders: 8 capsules, 2 boxes and 1 sphere.
  h.CreateRagdoll(20, 0, 0.5f, true, false);
  EXPECT_EQ(Count<engine::Rigidbody>(), 11u);
  EXPECT_EQ(Count<engine::CharacterJoint>(), 10u);
  EXPECT_EQ(Count<engine::CapsuleCollider>(), 8u);
  EXPECT_EQ(Count<engine::BoxCollider>(), 2u);
  EXPECT_EQ(Count<engine::SphereCollider>(), 1u);
  EXPECT_NEAR(TotalMass(), 20, 1e-4f);
  EXPECT_NEAR(h.rootBone->summedMass, 20, 1e-4f);
  // Density ratios of the table: pelvis 2.5 against a hip 1.5 and an arm 1.
  EXPECT_NEAR(MassOf(h.pelvis.Get()) / MassOf(h.leftHips.Get()), 2.5f / 1.5f, 1e-4f);
  EXPECT_NEAR(MassOf(h.head.Get()) / MassOf(h.rightArm.Get()), 1.0f, 1e-4f);
  // The densities of all bones add up to 16, so the pelvis gets 20 * 2.5 / 16 = 3.125 and a hip 20
  // * 1.5 / 16 = 1.875.
  EXPECT_NEAR(MassOf(h.pelvis.Get()), 20 * 2.5f / 16, 1e-4f);
  // The joints hold each bone to its parent's body with the table's limits.
  auto* knee = h.leftKnee->gameObject().GetComponent<engine::CharacterJoint>();
  ASSERT_NE(knee, nullptr);
  // A joint sits on the child bone and points at the parent's body, so the knee's joint names the
  // hip.
  EXPECT_EQ(knee->connectedBody(), h.leftHips->gameObject().GetComponent<engine::Rigidbody>());
  EXPECT_FLOAT_EQ(knee->lowTwistLimit(), -80);
  EXPECT_FLOAT_EQ(knee->highTwistLimit(), 0);
  EXPECT_TRUE(knee->enableProjection());
  auto* elbow = h.rightElbow->gameObject().GetComponent<engine::CharacterJoint>();
  EXPECT_EQ(elbow->connectedBody(), h.rightArm->gameObject().GetComponent<engine::Rigidbody>());
  EXPECT_FLOAT_EQ(elbow->lowTwistLimit(), -90);
  // The pelvis is the root of the chain and has no parent body to be tied to.
  EXPECT_EQ(h.pelvis->gameObject().GetComponent<engine::CharacterJoint>(), nullptr);
  // Built switched on.
  EXPECT_FALSE(h.pelvis->gameObject().GetComponent<engine::Rigidbody>()->isKinematic());
}

TEST_F(RagdollHelperTest, CapsulesFollowTheBonesAndTheHeadSphereSitsAwayFromThePelvis) {
  RagdollHelper& h = Skeleton();
  h.CreateRagdoll(20, 0, 0.5f, true, false);
  // Thigh: towards its one child, the knee 0.18 below.
  auto* thigh = h.leftHips->gameObject().GetComponent<engine::CapsuleCollider>();
  // Directions are axis indices, 0 for x, 1 for y and 2 for z. The capsule spans the whole bone,
  // so its centre lies half of 0.18 down, at -0.09.
  EXPECT_EQ(thigh->direction(), 1);
  EXPECT_NEAR(thigh->height(), 0.18f, 1e-4f);
  EXPECT_NEAR(thigh->center().y, -0.09f, 1e-4f);
  // The radius is 0.3 of the length: 0.18 * 0.3 = 0.054.
  EXPECT_NEAR(thigh->radius(), 0.18f * 0.3f, 1e-4f);
  // Forearm: no child entry, so as far as its furthest descendant, the hand.
  auto* forearm = h.rightElbow->gameObject().GetComponent<engine::CapsuleCollider>();
  // The arm runs along x, so both the index and the sign of the centre differ from the thigh's:
  // half of 0.12 on the positive side.
  EXPECT_EQ(forearm->direction(), 0);
  EXPECT_NEAR(forearm->height(), 0.12f, 1e-4f);
  EXPECT_NEAR(forearm->center().x, 0.06f, 1e-4f);
  // Head: shoulder distance x factor, on the side away from the pelvis.
  auto* head = h.head->gameObject().GetComponent<engine::SphereCollider>();
  const float shoulders = Vec3::Distance(h.leftArm->position(), h.rightArm->position());
  EXPECT_NEAR(head->radius(), shoulders * 0.5f, 1e-4f);
  // With the centre one radius up, the sphere just touches the head bone's origin instead of
  // surrounding it.
  EXPECT_NEAR(head->center().y, head->radius(), 1e-4f);
}

TEST_F(RagdollHelperTest, BuildingTwiceGivesTheSameRagdoll) {
  RagdollHelper& h = Skeleton();
  h.CreateRagdoll(20, 0, 0.5f, true, false);
  const float pelvis = MassOf(h.pelvis.Get());
  // The second build has to replace the first one's parts. Colliders added on top would give 22
  // instead of 11, and the call without arguments must still end at a total mass of 20.
  h.CreateRagdoll();
  EXPECT_EQ(Count<engine::Rigidbody>(), 11u);
  EXPECT_EQ(Count<engine::CharacterJoint>(), 10u);
  EXPECT_EQ(Count<engine::Collider>(), 11u);
  EXPECT_NEAR(TotalMass(), 20, 1e-4f);
  EXPECT_NEAR(MassOf(h.pelvis.Get()), pelvis, 1e-5f);
}

TEST_F(RagdollHelperTest, SwitchingOnAndOffOnlyTogglesBodiesAndColliders) {
  RagdollHelper& h = Skeleton();
  h.CreateRagdoll(20, 0, 0.5f, true, false);
  // Taken after the build, so the comparison at the end shows that switching neither added nor
  // removed a component.
  const size_t components = Count<engine::Component>();
  // The build leaves the ragdoll on, so the first step is a real change, and the last one shows
  // that it can be switched off a second time.
  for (bool on : {false, true, false}) {
    h.UpdateRagdollStatus(on);
    for (auto* bone : {h.pelvis.Get(), h.leftKnee.Get(), h.head.Get(), h.rightElbow.Get()}) {
      EXPECT_EQ(bone->gameObject().GetComponent<engine::Rigidbody>()->isKinematic(), !on);
      EXPECT_EQ(bone->gameObject().GetComponent<engine::Collider>()->enabled(), on);
    }
  }
  EXPECT_EQ(Count<engine::Component>(), components);
}

TEST_F(RagdollHelperTest, ConsistencyNamesTheSharedBoneOrTheMissingOne) {
  RagdollHelper& h = Skeleton();
  // Two fields now point at one bone. The build has to refuse before it adds anything, which the
  // body count of zero confirms.
  h.rightKnee = h.leftKnee.Get();
  h.CreateRagdoll();
  EXPECT_EQ(h.infoBoxMessage, "Right Knee and Left Knee may not be assigned to the same bone.");
  EXPECT_EQ(Count<engine::Rigidbody>(), 0u);
  EXPECT_EQ(h.GetColor(), engine::Color(1, 0, 0, 1));
  // Reset finds the bones again and so undoes the shared knee; without it the next check would
  // meet two faults at once.
  h.Reset();
  h.head = nullptr;
  EXPECT_FALSE(h.CheckConsistency());
  EXPECT_EQ(h.infoBoxMessage, "Head has not been assigned yet.\n");
  EXPECT_TRUE(h.HasMessage());
  h.Reset();
  EXPECT_TRUE(h.CheckConsistency());
  EXPECT_FALSE(h.HasMessage());
  EXPECT_EQ(h.GetColor(), engine::Color(0, 1, 0, 1));
}

TEST_F(RagdollHelperTest, DeleteNeedsJointsAndThenRemovesEverythingTheBuildAdded) {
  RagdollHelper& h = Skeleton();
  // With nothing built yet, the call must only log that there are no joints.
  h.DeleteRagdoll();
  EXPECT_TRUE(world->log().Contains("Joints not found"));
  h.CreateRagdoll(20, 0, 0.5f, true, false);
  h.DeleteRagdoll();
  EXPECT_EQ(Count<engine::Rigidbody>(), 0u);
  EXPECT_EQ(Count<engine::CharacterJoint>(), 0u);
  EXPECT_EQ(Count<engine::Collider>(), 0u);
}

TEST_F(RagdollHelperTest, AxesOfTheSkeletonAndTheAxisFunctions) {
  struct Case {
    Vec3 p;
    int direction;
    float distance;
  };
  // The component with the largest magnitude wins and keeps its sign: {0.5, 0.5, -3} gives axis 2
  // and distance -3. On a tie the first axis is taken, so {1, 1, 1} gives axis 0.
  const Case cases[] = {{{1, 0, 0}, 0, 1}, {{0, -2, 1}, 1, -2}, {{0.5f, 0.5f, -3}, 2, -3}, {{1, 1, 1}, 0, 1}};
  for (const Case& c : cases) {
    auto [direction, distance] = RagdollHelper::CalculateDirection(c.p);
    EXPECT_EQ(direction, c.direction);
    EXPECT_FLOAT_EQ(distance, c.distance);
  }
  EXPECT_EQ(RagdollHelper::CalculateDirectionAxis({0, -2, 1}), (Vec3{0, -1, 0}));
  EXPECT_EQ(RagdollHelper::LargestComponent({1, -3, 3}), 1);
  EXPECT_EQ(RagdollHelper::SmallestComponent({2, 1, -1}), 1);
  RagdollHelper& h = Skeleton();
  // Cleared first, so that the values checked below come from this call and not from waking.
  h.up = h.right = h.forward = {};
  h.CalculateAxes();
  EXPECT_EQ(h.up, (Vec3{0, 1, 0}));
  EXPECT_EQ(h.right, (Vec3{1, 0, 0}));
  // The expected value goes through the engine's own cross product, so the test does not fix a
  // handedness by hand.
  EXPECT_EQ(h.forward, (Vec3::Cross({1, 0, 0}, {0, 1, 0})));
  h.flipForward = true;
  h.CalculateAxes();
  EXPECT_EQ(h.forward, -(Vec3::Cross({1, 0, 0}, {0, 1, 0})));
}

TEST_F(RagdollHelperTest, ForceGoesToTheSpine) {
  RagdollHelper& h = Skeleton();
  h.CreateRagdoll(20, 0, 0.5f, true, false);
  h.ForceRagdoll({0, 0, 5}, engine::ForceMode::VelocityChange);
  // A velocity change does not depend on mass, so 5 goes in and 5 comes out. No frame is stepped
  // before the reading, so gravity has had no chance to alter it.
  EXPECT_NEAR(h.middleSpine->gameObject().GetComponent<engine::Rigidbody>()->velocity().z, 5, 1e-3f);
}

}  // namespace
