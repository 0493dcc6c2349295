/*
 * Checks what a ray reports (collider, body, distance, point, normal) and what it passes by
 * because of layer, trigger flag, reach or starting point. Every test begins with the row of walls
 * from SetUp, and most send rays along it from the origin. No test runs a physics step, so each
 * query must itself take in whatever was created, moved or switched just before. One hit record is
 * often reused, which is why the return value is asserted before its fields are read.
 */
#include <cmath>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Three walls across the +z axis at z = 5, 10 and 15 on layers 1, 2 and 3, and a trigger at z = 3.
class RaycastTest : public PhysicsScene {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 3; ++i) {
      GameObject& wall = Object("wall" + std::to_string(i), {0, 0, 5.0f * static_cast<float>(i)});
      wall.SetLayer(i);
      // Walls are stored under their layer number, leaving slot 0 null. Being 1 thick, they have
      // near faces at 4.5, 9.5 and 14.5.
      walls[i] = &Box(wall, {4, 4, 1});
    }
    GameObject& zone = Object("zone", {0, 0, 3});
    // On the first wall's layer, so the layer mask cannot be what keeps the trigger out of a
    // result.
    zone.SetLayer(1);
    trigger = &Box(zone, {4, 4, 1}, true);
  }
  const Ray forward{{0, 0, 0}, {0, 0, 1}};
  BoxCollider* walls[4] = {};
  BoxCollider* trigger = nullptr;
};

struct MaskCase {
  const char* name;
  float maxDistance;
  uint32_t mask;
  // Also the index into the walls, so one number says both whether and what the ray hits.
  int wall;  // 0: no hit
};

TEST_F(RaycastTest, NearestHitWithinDistanceOnTheMaskedLayers) {
  // The reach of 14 ends just before the far wall's face at 14.5, and 4.51 and 4.49 lie on either
  // side of the first face at 4.5.
  const MaskCase cases[] = {
      {"everything", 100, Physics::kAllLayers, 1},
      {"first layer skipped", 100, ~(1u << 1), 2},
      {"only the far wall", 100, 1u << 3, 3},
      {"far wall out of reach", 14, 1u << 3, 0},
      {"just reaches the near face", 4.51f, Physics::kAllLayers, 1},
      {"stops short of it", 4.49f, Physics::kAllLayers, 0},
      {"no layer", 100, 0, 0},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool found = Physics::Raycast(forward, c.maxDistance, c.mask, hit);
    ASSERT_EQ(found, c.wall != 0);
    if (!found) continue;
    EXPECT_EQ(hit.collider, walls[c.wall]);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Half a thickness before the centre: for wall 2 this is 5 * 2 - 0.5 = 9.5.
    float face = 5.0f * static_cast<float>(c.wall) - 0.5f;
    EXPECT_NEAR(hit.distance, face, 1e-3f);
    ExpectNear(hit.point, {0, 0, face}, 1e-3f);
    ExpectNear(hit.normal, {0, 0, -1}, 1e-3f);
  }
}

TEST_F(RaycastTest, TriggersAreSeenOnlyWhenAskedFor) {
  RaycastHit hit;
  // Without the last argument triggers are passed over, though this one stands in front of the
  // wall.
  ASSERT_TRUE(Physics::Raycast(forward, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, walls[1]);
  ASSERT_TRUE(Physics::Raycast(forward, 100, Physics::kAllLayers, hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider, trigger);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST_F(RaycastTest, CollidersChangedThisFrameAreSeenAtOnce) {
  RaycastHit hit;
  // A wall placed and moved before any step.
  GameObject& door = Object("door", {0, 0, 1});
  BoxCollider& box = Box(door, {4, 4, 0.2f});
  ASSERT_TRUE(Physics::Raycast(forward, hit));
  EXPECT_EQ(hit.collider, &box);
  door.transform().SetPosition({0, 0, 2});
  ASSERT_TRUE(Physics::Raycast(forward, hit));
  // The door is 0.2 thick, so its near face is at 2 - 0.1 = 1.9; the place before the move would
  // give 0.9.
  EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
  // Off, gone; object inactive, gone; back on, seen again.
  box.SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(forward, hit));
  EXPECT_EQ(hit.collider, walls[1]);
  // Enabled again before the object goes inactive, so that only the inactive object can be what
  // hides it.
  box.SetEnabled(true);
  door.SetActive(false);
  ASSERT_TRUE(Physics::Raycast(forward, hit));
  EXPECT_EQ(hit.collider, walls[1]);
  door.SetActive(true);
  ASSERT_TRUE(Physics::Raycast(forward, hit));
  EXPECT_EQ(hit.collider, &box);
}

TEST_F(RaycastTest, ScaleSizesTheShape) {
  walls[1]->gameObject().transform().SetLocalScale({1, 1, 3});  // 3 thick: near face at 3.5
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(forward, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(RaycastTest, EachShapeIsHitOnItsSurface) {
  // The shapes are stacked 10 apart, so each sideways ray meets just one of them.
  GameObject& ball = Object("ball", {0, 10, 0});
  Sphere(ball, 1);
  GameObject& pill = Object("pill", {0, 20, 0});
  pill.AddComponent<CapsuleCollider>().SetDirection(2);  // radius 0.5 across x
  GameObject& crate = Object("crate", {0, 30, 0});
  Box(crate, {2, 2, 2});
  crate.transform().SetRotation(Quat::Euler(0, 0, 45));  // a corner points at the ray
  const Ray down{{0, 35, 0}, {0, -1, 0}};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{-5, 20, 0}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast({{-5, 10, 0}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  ExpectNear(hit.normal, {-1, 0, 0}, 1e-4f);
  // Faces are exact; edges and corners are rounded by the 4 cm collision margin.
  ASSERT_TRUE(Physics::Raycast(down, hit));
  // The half diagonal of the 2 by 2 face is sqrt(2), which puts a sharp corner 5 - 1.414 = 3.586
  // from the ray's start. Rounding by 0.04 pulls the tip back by 0.04 * 0.414 = 0.017, giving
  // about 3.602.
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.0f) + 0.04f * (std::sqrt(2.0f) - 1), 1e-3f);
}

TEST_F(RaycastTest, ARayStartingInsideAColliderPassesOutOfIt) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 0, 5}, {0, 0, 1}}, hit));  // from within the first wall
  EXPECT_EQ(hit.collider, walls[2]);
}

TEST_F(RaycastTest, DegenerateRaysFindNothing) {
  RaycastHit hit;
  // A direction of zero length cannot be normalised, so it has to count as a miss.
  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit));
  EXPECT_FALSE(Physics::Raycast(forward, 0, Physics::kAllLayers, hit));
  EXPECT_FALSE(Physics::Raycast(forward, -5, Physics::kAllLayers, hit));
  // Not normalised: the distance is still in metres.
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 7}}, hit));
  // Counted in multiples of the direction, the result would be 4.5 / 7, about 0.64.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

}  // namespace
}  // namespace engine::testing
