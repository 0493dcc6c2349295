#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::testing {

// The smallest scene a physics behaviour needs: a world, objects with colliders and bodies, and
// stepping by whole physics steps.
class PhysicsScene : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld& physics = *world.GetSystem<PhysicsWorld>();

  // At a world position, or at a local one below a parent.
  GameObject& Object(const std::string& name, Vec3 position = {}, GameObject* parent = nullptr) {
    GameObject& go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    go.transform().SetLocalPosition(position);
    return go;
  }
  BoxCollider& Box(GameObject& go, Vec3 size = {1, 1, 1}, bool trigger = false) {
    auto& box = go.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return box;
  }
  SphereCollider& Sphere(GameObject& go, float radius = 0.5f, bool trigger = false) {
    auto& sphere = go.AddComponent<SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetIsTrigger(trigger);
    return sphere;
  }
  Rigidbody& Body(GameObject& go, float mass = 1, bool gravity = true) {
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    rb.SetUseGravity(gravity);
    return rb;
  }
  // A static floor whose top lies at height 0.
  GameObject& Floor(int layer = 0) {
    GameObject& floor = Object("Floor", {0, -0.5f, 0});
    floor.SetLayer(layer);
    Box(floor, {40, 1, 40});
    return floor;
  }

  // Frames run until this many physics steps have passed.
  void Steps(int n) {
    int64_t target = physics.stepCount() + n;
    while (physics.stepCount() < target) world.Step();
  }
};

// Counts trigger enters with the name of the other collider's object.
class TriggerRecorder : public Component {
 public:
  void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name()); }
  std::vector<std::string> entered;
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace engine::testing
