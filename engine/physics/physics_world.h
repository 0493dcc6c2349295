#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/system.h"
#include "engine/math/vec.h"
#include "engine/physics/physics.h"

namespace engine {

class CharacterJoint;
class Collider;
class Rigidbody;
struct BodyState;

// The rigid-body simulation of one world: one step per fixed step, poses written back to the
// transforms, trigger-enter callbacks after each step. Owned by the World; game code usually goes
// through the Physics facade.
class PhysicsWorld final : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // After every other fixed-step system (fixed-step tweens move kinematic targets first).
  int Priority() const override { return 100; }
  void FixedStep(float fixedDeltaTime) override;
  void AfterFixedStep() override;

  Vec3 gravity() const { return gravity_; }
  void SetGravity(Vec3 gravity);

  // The collision matrix, symmetric; layers outside 0..31 are ignored.
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;

  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::Ignore);

  // Rounds of the contact and joint solver per step (10 by default): more hold joints and stacks
  // stiffer at a cost in time.
  int solverIterations() const;
  void SetSolverIterations(int iterations);

  // Moved transforms, new or changed colliders, bodies and joints take effect now.
  void SyncTransforms();

  // diagnostics
  size_t bodyCount() const;
  size_t colliderCount() const;  // colliders in the world
  size_t jointCount() const;     // joints holding their bodies
  size_t contactCount() const;   // touching pairs the library keeps contact points for
  size_t pairCount() const;      // pairs whose bounding boxes overlap
  int64_t stepCount() const { return steps_; }
  // Heap blocks the physics library has taken since the process started (all worlds).
  static uint64_t LibraryAllocationCount();
  // Seconds of the library's own step against the whole fixed step around it (the sync before it,
  // the write-back and trigger overlaps after it), summed while set; benchmarks read the ratio.
  struct StepTimes {
    double library = 0;
    double whole = 0;
    int64_t steps = 0;
  };
  void SetStepTimes(StepTimes* times) { times_ = times; }

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class CharacterJoint;
  struct Impl;

  void Step(float dt);
  void Add(Rigidbody& body);
  // `keep`: the component is only switched off and keeps its entry for when it comes back.
  void Remove(Rigidbody& body, bool keep = false);
  void Add(Collider& collider);
  void Remove(Collider& collider, bool keep = false);
  void Add(CharacterJoint& joint);
  void Remove(CharacterJoint& joint, bool keep = false);
  // A kinematic target was set for the next step.
  void Targeted(BodyState& body);
  // A setting of a component changed.
  void MassChanged(Rigidbody& body);     // mass or kinematic flag
  void SettingsChanged(Rigidbody& body); // gravity, drag, constraints
  void FilterChanged(Rigidbody& body);   // detectCollisions
  void Changed(Collider& collider);
  void Changed(CharacterJoint& joint, bool frame);

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
  int64_t steps_ = 0;
  StepTimes* times_ = nullptr;  // null: not timed
};

}  // namespace engine
