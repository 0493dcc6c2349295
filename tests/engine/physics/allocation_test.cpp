// Once bodies exist, a physics step takes nothing from the heap. The library's blocks are counted
// here; the engine's own operator-new counter belongs to the tween allocation test in this binary.
#include <cmath>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

class Counter : public Component {
 public:
  void OnTriggerEnter(Collider&) override { ++enters; }
  int enters = 0;
};

TEST_F(PhysicsScene, AStepTakesNothingFromTheLibraryHeap) {
  // Bodies resting, tumbling and joined; a kinematic sweeper; triggers being entered and left.
  Floor();
  for (int i = 0; i < 8; ++i) {
    GameObject& box = Object("box", {static_cast<float>(i) - 4, 0.5f + static_cast<float>(i % 3), 0});
    Box(box);
    Body(box);
  }
  GameObject& upper = Object("upper", {0, 4, 3});
  Box(upper, {0.3f, 1, 0.3f});
  Rigidbody& upperBody = Body(upper);
  GameObject& lower = Object("lower", {0, -1, 0}, &upper);
  Box(lower, {0.3f, 1, 0.3f});
  Body(lower);
  auto& joint = lower.AddComponent<CharacterJoint>();
  joint.SetConnectedBody(&upperBody);
  joint.SetAnchor({0, 0.5f, 0});
  joint.SetEnableProjection(true);
  GameObject& sweeper = Object("sweeper", {-6, 0.5f, 0});
  Box(sweeper, {0.5f, 1, 4});
  Rigidbody& sweep = Body(sweeper);
  sweep.SetIsKinematic(true);
  GameObject& zone = Object("zone", {0, 1, 5});
  Box(zone, {3, 2, 3}, true);
  auto& counter = zone.AddComponent<Counter>();
  GameObject& ball = Object("ball", {-8, 1, 5});
  Sphere(ball, 0.3f);
  Rigidbody& ballBody = Body(ball, 1, false);

  auto step = [&](int i) {
    float t = static_cast<float>(i) * 0.02f;
    sweep.MovePosition({-6 + 2 * std::sin(t), 0.5f, 0});
    // The ball flies through the zone and is put back to fly again.
    if (i % 50 == 0) {
      ball.transform().SetPosition({-8, 1, 5});
      ballBody.SetVelocity({8, 0, 0});
    }
    physics.FixedStep(0.02f);
    physics.AfterFixedStep();
  };
  int i = 0;
  for (; i < 300; ++i) step(i);  // every pair and contact has been met once
  int entersBefore = counter.enters;

  uint64_t library = PhysicsWorld::LibraryAllocationCount();
  for (int end = i + 200; i < end; ++i) step(i);
  EXPECT_EQ(PhysicsWorld::LibraryAllocationCount() - library, 0u);
  EXPECT_GE(counter.enters - entersBefore, 4);  // the triggers were busy meanwhile
}

TEST_F(PhysicsScene, ALimbTurningRagdollAndBackReusesTheLibrarysBlocks) {
  // As a chibi's bones do: kinematic while it climbs, simulated while it falls, joined throughout.
  Floor();
  GameObject& upper = Object("upper", {0, 3, 0});
  Box(upper, {0.3f, 1, 0.3f});
  Rigidbody& upperBody = Body(upper);
  GameObject& lower = Object("lower", {0, -1, 0}, &upper);
  Box(lower, {0.3f, 1, 0.3f});
  Rigidbody& lowerBody = Body(lower);
  auto& joint = lower.AddComponent<CharacterJoint>();
  joint.SetConnectedBody(&upperBody);
  joint.SetAnchor({0, 0.5f, 0});
  auto round = [&] {
    for (bool kinematic : {true, false}) {
      upperBody.SetIsKinematic(kinematic);
      lowerBody.SetIsKinematic(kinematic);
      if (kinematic) upper.transform().SetPosition({0, 3, 0});
      for (int i = 0; i < 20; ++i) {
        physics.FixedStep(0.02f);
        physics.AfterFixedStep();
      }
      EXPECT_EQ(physics.jointCount(), 1u);
    }
  };
  for (int i = 0; i < 3; ++i) round();
  uint64_t library = PhysicsWorld::LibraryAllocationCount();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(PhysicsWorld::LibraryAllocationCount() - library, 0u);
}

}  // namespace
}  // namespace engine::testing
