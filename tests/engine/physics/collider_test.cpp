/*
 * Checks which body a collider belongs to, whether the world sees it where its transform now is,
 * which shapes it turns away, and how layers and on/off switches decide contact. Cases build
 * objects with the PhysicsScene helpers, change a component or transform, then look through rays,
 * positions, or the collider's own inWorld and attachedRigidbody. Several checks read the result
 * right after the change and so demand that it needs no step, while anything that has to move or
 * fall needs Steps first. Tables of shapes hold makers rather than colliders, because a row is
 * written before its object exists.
 */
#include <functional>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

using ColliderTest = PhysicsScene;

TEST_F(ColliderTest, ChildCollidersBelongToTheNearestParentBody) {
  GameObject& cart = Object("cart", {0, 5, 0});
  Rigidbody& rb = Body(cart);
  GameObject& frame = Object("frame", {}, &cart);
  GameObject& wheel = Object("wheel", {}, &frame);
  wheel.transform().SetLocalPosition({1, 0, 0});
  // The frame between wheel and cart has neither body nor collider, so the search for a body must
  // go up more than one level.
  SphereCollider& sphere = Sphere(wheel, 0.5f);
  BoxCollider& box = Box(cart, {1, 0.2f, 1});
  EXPECT_EQ(sphere.attachedRigidbody(), &rb);
  EXPECT_EQ(box.attachedRigidbody(), &rb);

  RaycastHit hit;
  // At x = 1 only the wheel is in the way: it spans 0.5 to 1.5, while the cart's box ends at x =
  // 0.5.
  ASSERT_TRUE(Physics::Raycast({{1, 10, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider, &sphere);
  EXPECT_EQ(hit.rigidbody, &rb);

  // One body: the wheel falls with the cart and keeps its place on it.
  Steps(20);
  EXPECT_LT(cart.transform().position().y, 4.5f);
  Vec3 offset = wheel.transform().position() - cart.transform().position();
  // Compared in the cart's own directions, so a turn of the cart would not count as the wheel
  // slipping.
  ExpectNear(cart.transform().InverseTransformDirection(offset), {1, 0, 0}, 1e-4f);
  EXPECT_EQ(wheel.transform().localPosition(), (Vec3{1, 0, 0}));
}

TEST_F(ColliderTest, ABodyTurnsAboutTheCentreOfItsColliders) {
  GameObject& lever = Object("lever", {0, 0, 0});
  Rigidbody& rb = Body(lever, 1, false);
  // The box sits 2 to the side of its object, which puts the centre of mass at (2, 0, 0) and not
  // at the transform's origin.
  Box(lever, {1, 1, 1}).SetCenter({2, 0, 0});
  rb.SetAngularDrag(0);
  rb.AddTorque({0, 0, 1}, ForceMode::VelocityChange);
  Steps(1);
  ExpectNear(rb.worldCenterOfMass(), {2, 0, 0}, 1e-4f);
  Steps(49);
  // A turn about z through (2, 0, 0) keeps that point still and carries the origin around it.
  ExpectNear(rb.worldCenterOfMass(), {2, 0, 0}, 1e-3f);
  // On a circle of radius 2 a turn of t moves the origin by 4 sin(t / 2), so 0.5 takes a little
  // over 14 degrees. A body turning about its own origin would not move it at all.
  EXPECT_GT(Vec3::Distance(lever.transform().position(), {0, 0, 0}), 0.5f);
  EXPECT_NEAR(Vec3::Distance(lever.transform().position(), {2, 0, 0}), 2, 1e-3f);
}

TEST_F(ColliderTest, AColliderMovesToABodyAddedAboveIt) {
  GameObject& crate = Object("crate", {0, 5, 0});
  BoxCollider& box = Box(crate);
  Steps(2);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  EXPECT_EQ(crate.transform().position().y, 5);  // static
  Rigidbody& rb = Body(crate);
  // Asked before any step: adding the body must take over the collider that was already there.
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  Steps(10);
  EXPECT_LT(crate.transform().position().y, 5);
  rb.SetEnabled(false);  // static again where it stands
  Steps(1);
  // Read one step after the switch, so the exact comparison below catches even the smallest later
  // movement.
  float y = crate.transform().position().y;
  Steps(10);
  EXPECT_EQ(crate.transform().position().y, y);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, AColliderReparentedUnderABodyJoinsIt) {
  GameObject& cart = Object("cart", {0, 5, 0});
  Box(cart);
  Rigidbody& rb = Body(cart, 1, false);
  GameObject& crate = Object("crate", {3, 5, 0});
  BoxCollider& box = Box(crate);
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  // The crate keeps its world place when it gets its parent, so x stays 3 below.
  crate.transform().SetParent(&cart.transform());
  rb.SetVelocity({0, 0, 2});
  Steps(10);
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  // 2 m/s over 10 steps of 0.02 s is 0.4 m, shared by the crate as part of the cart's body.
  ExpectNear(crate.transform().position(), {3, 5, 0.4f}, 1e-3f);
  crate.transform().SetParent(nullptr);
  Steps(10);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  // The crate left the body at z = 0.4 and is static from then on, so the cart's further travel no
  // longer carries it.
  ExpectNear(crate.transform().position(), {3, 5, 0.4f}, 1e-3f);
}

TEST_F(ColliderTest, AColliderTakenOutFromUnderItsParentIsSeenWhereItNowIs) {
  // Placed once under a shelf, then put at the top of the hierarchy keeping its local place: the
  // transform's version reads the same, the collider has still moved.
  GameObject& shelf = Object("shelf", {0, 10, 0});
  GameObject& cup = Object("cup", {0, 0, 0}, &shelf);
  BoxCollider& box = Box(cup);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 20, 0}, {0, -1, 0}}, hit));
  EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
  // The false keeps the local position instead of the world one: the cup drops from y = 10 to y =
  // 0 and its top from 10.5 to 0.5. The next ray must see that without a step.
  cup.transform().SetParent(nullptr, false);
  ASSERT_TRUE(Physics::Raycast({{0, 20, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

// The world looks only at transforms that changed; each of these moves a static collider from above
// or beside it, some with the pose read in between, and a ray must find it where it now is.
TEST_F(ColliderTest, AStaticColliderMovedAnyWayIsSeenWhereItNowIs) {
  // The moves are plain function pointers, which works because the lambdas below capture nothing.
  struct Case {
    const char* what;
    void (*move)(GameObject& grandparent, GameObject& parent, GameObject& cup);
    float x;  // where the cup's top now is (y stays 10.5)
  };
  // The cup starts at x = 1. Moving the grandparent by 2 gives 3, and turning the parent half
  // round y gives -1.
  const Case cases[] = {
      {"grandparent moved", [](GameObject& g, GameObject&, GameObject&) { g.transform().SetLocalPosition({2, 0, 0}); },
       3},
      {"parent turned", [](GameObject&, GameObject& p, GameObject&) { p.transform().SetLocalEulerAngles({0, 180, 0}); },
       -1},
      {"read, then moved again",
       [](GameObject& g, GameObject&, GameObject& c) {
         // The read between the two moves must not hide the second one. Only the last place
         // counts: 3 + 1 = 4, not 5 + 1 = 6.
         g.transform().SetLocalPosition({5, 0, 0});
         (void)c.transform().position();
         g.transform().SetLocalPosition({3, 0, 0});
       },
       4},
      {"parent read, own move",
       [](GameObject&, GameObject& p, GameObject& c) {
         (void)p.transform().position();
         // Here only the parent's pose is read, and the cup's own move must still be noticed. Both
         // ancestors are at x = 0, so the cup ends at -2.
         c.transform().SetLocalPosition({-2, 0, 0});
       },
       -2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& grandparent = Object("grandparent", {0, 0, 0});
    GameObject& parent = Object("parent", {0, 10, 0}, &grandparent);
    GameObject& cup = Object("cup", {1, 0, 0}, &parent);
    BoxCollider& box = Box(cup, {0.5f, 1, 0.5f});
    // Lets the world take in the old place first. Without this step the collider could be picked
    // up for the first time at its new place, and no move would be tested.
    Steps(1);
    k.move(grandparent, parent, cup);
    Steps(1);
    RaycastHit hit;
    // The box reaches 0.25 to each side and every move shifts it by at least 2, so a ray at the
    // new x cannot hit it where it was.
    ASSERT_TRUE(Physics::Raycast({{k.x, 20, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
    world.DestroyImmediate(&grandparent);
  }
}

// A body's own write-back is not news, but a move of one of its colliders after it is.
TEST_F(ColliderTest, AChildColliderMovedOnAFallingBodyIsSeenAtItsNewPlace) {
  GameObject& cart = Object("cart", {0, 20, 0});
  Body(cart, 1, false).SetVelocity({0, -1, 0});
  GameObject& arm = Object("arm", {0, 0, 0}, &cart);
  // The arm's box is the body's only shape, since the cart has no collider. That is why the last
  // ray, down x = 0, must find nothing.
  BoxCollider& box = Box(arm, {0.5f, 0.5f, 0.5f});
  Steps(5);
  arm.transform().SetLocalPosition({3, 0, 0});
  Steps(1);
  // Read after the step because the cart goes on falling; the box's top is 0.25 above it.
  const float y = cart.transform().position().y;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{3, 30, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.point.y, y + 0.25f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({{0, 30, 0}, {0, -1, 0}}, hit));
}

using Make = std::function<Collider&(GameObject&)>;

// The size is captured by value, so the maker can be called long after this function returns. The
// written return type matters: a deduced one would drop the reference.
Make BoxOf(Vec3 size) {
  return [size](GameObject& g) -> Collider& {
    auto& c = g.AddComponent<BoxCollider>();
    c.SetSize(size);
    return c;
  };
}
Make SphereOf(float radius) {
  return [radius](GameObject& g) -> Collider& {
    auto& c = g.AddComponent<SphereCollider>();
    c.SetRadius(radius);
    return c;
  };
}
// The tests use direction 0 for x and 2 for z; 3 names no axis and serves as a bad value.
Make CapsuleOf(float radius, float height, int direction) {
  return [=](GameObject& g) -> Collider& {
    auto& c = g.AddComponent<CapsuleCollider>();
    c.SetRadius(radius);
    c.SetHeight(height);
    c.SetDirection(direction);
    return c;
  };
}

// The name is also given to the object, so the log check proves that the error says which object
// is at fault. The problem is a word that the error must contain.
struct DegenerateCase {
  const char* name;
  Make make;
  const char* problem;
};

TEST_F(ColliderTest, DegenerateShapesAreRefusedWithALogLine) {
  const DegenerateCase cases[] = {
      {"flat box", BoxOf({0, 1, 1}), "size"},
      {"inside-out box", BoxOf({1, -1, 1}), "size"},
      {"pointlike sphere", SphereOf(0), "radius"},
      {"negative sphere", SphereOf(-2), "radius"},
      {"thin capsule", CapsuleOf(0, 2, 1), "radius"},
      {"negative capsule", CapsuleOf(0.5f, -1, 1), "height"},
      {"capsule along no axis", CapsuleOf(0.5f, 2, 3), "direction"},
      {"flattened by scale",
       [](GameObject& g) -> Collider& {
         // Scaled before the collider is added; the box's own size is left alone, so only the
         // scale can be the reason for refusal.
         g.transform().SetLocalScale({1, 0, 1});
         return g.AddComponent<BoxCollider>();
       },
       "scale"},
  };
  for (const DegenerateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Several rows expect the same word, so a line left from an earlier row could pass for this
    // one.
    world.log().ClearCaptured();
    GameObject& go = Object(c.name, {0, 2, 0});
    Collider& collider = c.make(go);
    Rigidbody& rb = Body(go);
    Steps(3);
    EXPECT_FALSE(collider.inWorld());
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, c.problem));
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, c.name));
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit));
    world.DestroyImmediate(&rb.gameObject());
  }
}

TEST_F(ColliderTest, ARefusedShapeJoinsOnceFixed) {
  GameObject& go = Object("ball");
  SphereCollider& sphere = Sphere(go, -1);
  EXPECT_FALSE(sphere.inWorld());
  Steps(5);
  // Logged once, not every step.
  size_t lines = 0;
  // Each comparison adds 0 or 1, which makes this a count of the captured lines that hold the
  // word.
  for (const auto& line : world.log().Captured()) lines += line.second.find("refused") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  // A valid radius is enough to bring the sphere in: there is no step between this and the checks.
  sphere.SetRadius(1);
  EXPECT_TRUE(sphere.inWorld());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit));
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
}

TEST_F(ColliderTest, ACapsuleNoLongerThanItsWidthIsABall) {
  GameObject& go = Object("pill");
  auto& capsule = go.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.5f);
  // Shorter than the width of 1, so the radius decides: a ball whose surface is met at 5 - 0.5 =
  // 4.5.
  capsule.SetHeight(0.5f);
  capsule.SetDirection(0);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{5, 0, 0}, {-1, 0, 0}}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  capsule.SetHeight(3);  // along x: ends at +-1.5
  ASSERT_TRUE(Physics::Raycast({{5, 0, 0}, {-1, 0, 0}}, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(ColliderTest, TheCollisionMatrixLetsIgnoredLayersPassThrough) {
  Floor(10);
  GameObject& ghost = Object("ghost", {-2, 2, 0});
  ghost.SetLayer(8);
  Box(ghost);
  Body(ghost);
  GameObject& crate = Object("crate", {2, 2, 0});
  crate.SetLayer(9);
  Box(crate);
  Body(crate);
  Physics::IgnoreLayerCollision(8, 10);
  // Asked with the layers the other way round, since the rule holds for the pair and not for an
  // order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10));
  Steps(100);
  // The floor's underside is at y = -1, so -5 is well through it, whereas the crate rests half its
  // height above the top.
  EXPECT_LT(ghost.transform().position().y, -5);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(ColliderTest, ALayerChangeTakesEffectAtTheNextStep) {
  Floor(10);
  GameObject& crate = Object("crate", {0, 0.5f, 0});
  crate.SetLayer(9);
  Box(crate);
  Body(crate);
  Physics::IgnoreLayerCollision(8, 10);
  // Lets the crate rest on the floor first, so the new layer has to end a contact that already
  // exists.
  Steps(20);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  crate.SetLayer(8);
  Steps(30);
  EXPECT_LT(crate.transform().position().y, 0);
}

// The ragdoll pattern: bodies kinematic with colliders off, then dynamic with colliders on.
TEST_F(ColliderTest, SwitchingCollidersAndKinematicTogglesCollision) {
  Floor();
  GameObject& limb = Object("limb", {0, 2, 0});
  Rigidbody& rb = Body(limb);
  CapsuleCollider& capsule = limb.AddComponent<CapsuleCollider>();
  capsule.SetDirection(0);
  for (int round = 0; round < 3; ++round) {
    rb.SetIsKinematic(true);
    capsule.SetEnabled(false);
    limb.transform().SetPosition({0, 2, 0});
    limb.transform().SetRotation(Quat::Identity());
    Steps(5);
    EXPECT_EQ(limb.transform().position(), (Vec3{0, 2, 0}));
    rb.SetIsKinematic(false);
    capsule.SetEnabled(true);
    rb.AddForce({0, 1, 0}, ForceMode::Impulse);
    // An impulse of 1 on a mass of 1 gives 1 m/s. It is read before any step, and speed left over
    // from the round before would show here.
    EXPECT_NEAR(rb.velocity().y, 1, 1e-5f);
    Steps(100);
    EXPECT_NEAR(limb.transform().position().y, 0.5f, 0.03f);
  }
  // Three rounds of switching leave one body and two colliders, the limb's and the floor's:
  // nothing is registered twice or lost.
  EXPECT_EQ(physics.bodyCount(), 1u);
  EXPECT_EQ(physics.colliderCount(), 2u);
}

}  // namespace
}  // namespace engine::testing
