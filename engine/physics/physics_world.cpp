/*
 * Drives a Bullet world one fixed step at a time and keeps the tables of engine components that
 * take part in it. Adding a component makes or reuses a state entry and links entry and component
 * both ways; changes to colliders and joints are often just marked, to be settled by the sync that
 * opens a step or by SyncTransforms. A step runs sync, kinematic targets, triggers, Bullet's own
 * step, write-back and overlap collection in that order, and callbacks follow in AfterFixedStep.
 * Underneath, Bullet's memory comes from a counting allocator that recycles small blocks.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"

namespace engine {

namespace physics_detail {
namespace {

// Counts requests that go on to malloc; a block served from a free list adds nothing.
std::atomic<uint64_t> gLibraryAllocations{0};

// The library's small blocks (broadphase proxies and tree nodes, taken and given back whenever a
// body leaves and rejoins the world, as a chibi's bones do when it turns ragdoll) are kept on free
// lists by size once given back, so play reuses them instead of going to the heap. Each block
// carries its size class in a header of one alignment unit. Main thread only, like every body.
constexpr size_t kHeader = 16;
// Equal to kHeader, so the address handed out keeps the 16-byte alignment of the address malloc
// returned.
constexpr size_t kGranule = 16;
constexpr size_t kSmallest = kGranule, kLargest = 4096;
// 256 classes, numbered 0 to 255. The value 256 itself in a header marks a block too large for the
// lists.
constexpr size_t kClasses = kLargest / kGranule;

// Lies over the first bytes of a block that was given back. The smallest block has 16 bytes,
// enough for the pointer, and the header in front of it is not touched.
struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* gFree[kClasses] = {};

// Rounds up to whole granules, then counts from zero: 0 to 16 bytes give class 0, 17 gives (17 +
// 15) / 16 - 1 = 1, and 4096 gives 255.
size_t ClassOf(size_t size) { return (std::max(size, kSmallest) + kGranule - 1) / kGranule - 1; }

void* CountingAlloc(size_t size) {
  const bool small = size <= kLargest;
  const size_t cls = small ? ClassOf(size) : kClasses;
  // A recycled block still has its class in the header from its first allocation, so nothing is
  // written there again.
  if (small && gFree[cls]) {
    FreeBlock* b = gFree[cls];
    gFree[cls] = b->next;
    return b;
  }
  gLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
  // A small block gets the full size of its class, because it may later serve any request of that
  // class: asking for 20 bytes takes 32.
  const size_t bytes = small ? (cls + 1) * kGranule : size;
  auto* raw = static_cast<unsigned char*>(std::malloc(kHeader + bytes));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = cls;
  return raw + kHeader;
}

void CountingFree(void* block) {
  if (!block) return;
  auto* raw = static_cast<unsigned char*>(block) - kHeader;
  const size_t cls = *reinterpret_cast<size_t*>(raw);
  // Small blocks stay on their list for good, so the memory held by a class stays at its peak use.
  if (cls < kClasses) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = gFree[cls];
    gFree[cls] = b;
    return;
  }
  // malloc returned the header's address, not the one the library holds, so that is what must be
  // freed.
  std::free(raw);
}

}  // namespace

// The static local makes the installation happen once, whether the start-up constant or a
// PhysicsWorld constructor gets here first.
void InstallAllocationCounter() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(CountingAlloc, CountingFree);
    return true;
  }();
  (void)installed;
}

namespace {
// At start-up, before anything can take a block from the library, so every block it gives back
// went through CountingAlloc and carries its header.
[[maybe_unused]] const bool gInstalledAtStart = (InstallAllocationCounter(), true);
}  // namespace

uint64_t LibraryAllocations() { return gLibraryAllocations.load(std::memory_order_relaxed); }

btDefaultCollisionConstructionInfo PoolInfo() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  return info;
}

// The part of an object that a contact point or ray hit touched.
ColliderState* ColliderOf(const ObjectTag& tag, int childIndex) {
  // The tag names either a single collider or a body. For a body with several solids the child
  // index picks one, so solids must stay in the order of the shape's children: with three solids,
  // 2 gives the last, while -1 or 3 gives null. With one solid the index is ignored.
  if (tag.collider) return tag.collider;
  if (!tag.body) return nullptr;
  const auto& solids = tag.body->solids;
  if (solids.size() == 1) return solids[0];
  auto i = static_cast<size_t>(childIndex);
  return childIndex >= 0 && i < solids.size() ? solids[i] : nullptr;
}

// The transform's own cached world pose.
WorldPose PoseOf(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

// Undoes the parent's pose in reverse: take off its position, turn back its rotation, divide by
// its scale. With an unrotated parent at x = 10 and scale 2, a world x of 14 becomes a local x of
// (14 - 10) / 2 = 2.
void SetWorldPose(Transform& t, Vec3 position, Quat rotation) {
  Transform* parent = t.parent();
  if (!parent) {
    t.SetLocalPositionAndRotation(position, rotation);
    return;
  }
  WorldPose p = PoseOf(*parent);
  Quat inverse = p.rotation.Inverse();
  Vec3 d = inverse * (position - p.position);
  // A parent flattened to scale 0 on an axis has no inverse there; 0 keeps infinities and NaN out
  // of the transform.
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  t.SetLocalPositionAndRotation({div(d.x, p.scale.x), div(d.y, p.scale.y), div(d.z, p.scale.z)},
                                inverse * rotation);
}

// A root has depth 0, its grandchild 2.
int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

}  // namespace physics_detail

// Joints go first, since a constraint refers to the bodies it connects. Components can outlive
// this object, so both of their pointers are cleared; a null state_ is what the Remove and Changed
// methods test for.
PhysicsWorld::Impl::~Impl() {
  // Everything leaves the library's world before the world itself goes.
  for (auto& j : joints) {
    if (j->constraint) world.removeConstraint(j->constraint.get());
    j->joint->state_ = nullptr;
    j->joint->physics_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) Leave(*b->body);
    b->rigidbody->state_ = nullptr;
    b->rigidbody->physics_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) Leave(*c->object);
    c->collider->state_ = nullptr;
    c->collider->physics_ = nullptr;
  }
  joints.clear();
  bodies.clear();
  colliders.clear();
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() {
  InstallAllocationCounter();
  impl_ = std::make_unique<Impl>(*this);
}

// Defined here because deleting Impl through the unique_ptr needs its complete type, which the
// header only declares.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0) return;
  // Without a StepTimes the clock is not read at all.
  if (!times_) return Step(dt);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Step(dt);
  times_->whole += std::chrono::duration<double>(Clock::now() - start).count();
  ++times_->steps;
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  // The new length is stored before the settings are applied again, so ApplySettings already sees
  // it.
  if (dt != m.stepDelta) {
    m.stepDelta = dt;
    for (auto& b : m.bodies) m.ApplySettings(*b);
  }
  m.Sync();
  m.ApplyTargets();
  m.MoveTriggers();
  // The library's step can put a body to sleep or wake it, so the earlier state has to be noted
  // before it runs.
  for (auto& b : m.bodies) b->activeBeforeStep = b->body->isActive();
  m.boundsStale = false;  // the step brings every bounding box up to date
  // One step of exactly dt: no substeps, no interpolation, the same result for the same input.
  if (times_) {
    const auto start = std::chrono::steady_clock::now();
    m.world.stepSimulation(dt, 0);
    times_->library += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } else {
    m.world.stepSimulation(dt, 0);
  }
  ++steps_;
  m.WriteBack();
  m.CollectOverlaps();
}

// Step only gathers the overlaps; the enter callbacks wait until here, outside the step.
void PhysicsWorld::AfterFixedStep() { impl_->DispatchEntered(); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  gravity_ = gravity;
  Impl& m = *impl_;
  // Bullet's setGravity also writes the value into bodies in its world, so each body's own
  // settings have to be applied after it.
  m.world.setGravity(ToBt(gravity));
  for (auto& b : m.bodies) {
    m.ApplySettings(*b);
    // A sleeping body is not simulated and would ignore the new gravity until something touched
    // it.
    if (!b->rigidbody->isKinematic()) b->body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The check also guards the array index and the shift below. A bad layer is logged and changes
  // nothing.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    LogError("IgnoreLayerCollision: layers must lie in 0..31 (got " + std::to_string(a) + ", " + std::to_string(b) +
             ")");
    return;
  }
  Impl& m = *impl_;
  uint32_t before = m.allowed[a];
  if (ignore) {
    // Both halves are written to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 of row 3
    // and bit 3 of row 5.
    m.allowed[a] &= ~(1u << b);
    m.allowed[b] &= ~(1u << a);
  } else {
    m.allowed[a] |= 1u << b;
    m.allowed[b] |= 1u << a;
  }
  // The two rows change together, so comparing one is enough. A call that changes nothing causes
  // no refiltering.
  if (m.allowed[a] != before) m.refilterAll = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // Layers out of range report false, that is, not ignored.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(impl_->allowed[a] & (1u << b));
}

int PhysicsWorld::solverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
  // 0 becomes 1 and 500 becomes 100.
  impl_->world.getSolverInfo().m_numIterations = std::clamp(iterations, 1, 100);
}

// Kinematic targets are not applied here; they wait for the next step. Bounding boxes are
// refreshed only if something made them stale, a flag that Step clears too.
void PhysicsWorld::SyncTransforms() {
  impl_->Sync();
  impl_->MoveTriggers();
  if (impl_->boundsStale) {
    impl_->boundsStale = false;
    impl_->world.updateAabbs();
  }
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

// The table also holds colliders that were refused or still wait to be placed; these are not
// counted.
size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  for (const auto& c : impl_->colliders) n += c->placed ? 1 : 0;
  return n;
}

size_t PhysicsWorld::jointCount() const {
  size_t n = 0;
  for (const auto& j : impl_->joints) n += j->constraint || j->resting ? 1 : 0;
  return n;
}

size_t PhysicsWorld::contactCount() const { return static_cast<size_t>(impl_->dispatcher.getNumManifolds()); }

size_t PhysicsWorld::pairCount() const {
  return static_cast<size_t>(impl_->world.getPairCache()->getNumOverlappingPairs());
}

uint64_t PhysicsWorld::LibraryAllocationCount() { return LibraryAllocations(); }

// ---- components coming and going ----

void PhysicsWorld::Add(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.state_) return;
  // A ragdoll's bones leave and rejoin at every fall: their entries are reused, not made again.
  std::unique_ptr<BodyState> owned;
  // An entry comes from the component itself if it was switched off with `keep`, else from the
  // spares, else from the heap. Kept and spare entries were reset in Remove but still have the
  // room of their lists.
  if (rb.kept_) {
    owned.reset(rb.kept_);
    rb.kept_ = nullptr;
  } else if (!m.spareBodies.empty()) {
    owned = std::move(m.spareBodies.back());
    m.spareBodies.pop_back();
  } else {
    // Room for a ragdoll bone's colliders and joints, so that rebuilding them adds nothing.
    owned = std::make_unique<BodyState>();
    owned->solids.reserve(4);
    owned->triggers.reserve(2);
    owned->joints.reserve(4);
  }
  BodyState& b = *owned;
  b.rigidbody = &rb;
  // Must equal the slot that push_back fills below; Remove finds the entry by it.
  b.index = m.bodies.size();
  b.sequence = m.nextSequence++;
  // There is no motion state, so the pose is set directly further down. b.empty gives the body a
  // shape before any collider has joined it; its address holds because the entry stays put on the
  // heap while the tables move their pointers.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &b.empty, btVector3(0.1f, 0.1f, 0.1f));
  info.m_friction = kFriction;
  info.m_linearSleepingThreshold = kLinearSleep;
  info.m_angularSleepingThreshold = kAngularSleep;
  b.body = std::make_unique<btRigidBody>(info);
  b.tag.body = &b;
  // The way back from a library object to the engine: ColliderOf starts from this tag.
  b.body->setUserPointer(&b.tag);
  b.depth = DepthOf(rb.transform());
  b.note.body = &b;
  m.Watch(b.note, rb.transform());
  b.seen.Take(rb.transform());
  b.body->setWorldTransform(PoseOf(rb.transform()).ToBt());
  m.ApplyMass(b, true);
  m.ApplySettings(b);
  // Velocities held on the component while it had no body are handed over now. A kinematic body
  // takes none, and they are cleared in either case.
  if (!rb.isKinematic()) {
    b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
    b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
  }
  rb.pendingVelocity_ = {};
  rb.pendingAngularVelocity_ = {};
  m.bodies.push_back(std::move(owned));
  m.writeOrder.push_back(&b);
  m.orderDirty = true;
  rb.state_ = &b;
  rb.physics_ = this;
  m.TakeOut(b);
  // Colliders below may belong to it now.
  rb.gameObject().CollectInChildren(m.below, true);
  for (Collider* c : m.below)
    if (c->state_) m.MarkDirty(*c->state_, false);
  // A shared scratch list; clearing it keeps its room for the next call.
  m.below.clear();
}

void PhysicsWorld::Remove(Rigidbody& rb, bool keep) {
  Impl& m = *impl_;
  BodyState* b = rb.state_;
  if (!b) return;
  m.TakeOut(*b);
  // The lists hold plain pointers to the entry, so it has to come off each of them before it is
  // reset and reused.
  EraseValue(m.dirtyBodies, b);
  b->dirty = false;
  m.Unwatch(b->note);
  if (b->targeted) EraseValue(m.targets, b);
  if (!b->triggers.empty()) EraseValue(m.triggerBodies, b);
  // Its colliders find their new owner (a parent body, or none) before the next step.
  for (ColliderState* c : b->triggers) {
    // A trigger has a collision object of its own and leaves separately, whereas solids are part
    // of the body taken out above.
    m.Leave(*c->object);
    c->placed = false;
    c->body = nullptr;
    m.MarkDirty(*c, true);
  }
  for (ColliderState* c : b->solids) {
    c->placed = false;
    c->body = nullptr;
    m.MarkDirty(*c, true);
  }
  EraseValue(m.writeOrder, b);
  size_t index = b->index;
  std::unique_ptr<BodyState> gone = std::move(m.bodies[index]);
  // The last entry fills the gap, so removal needs no shifting: taking slot 1 of five moves entry
  // 4 there and sets its index to 1. The order of the table is therefore not stable.
  if (index + 1 != m.bodies.size()) {
    m.bodies[index] = std::move(m.bodies.back());
    m.bodies[index]->index = index;
  }
  m.bodies.pop_back();
  rb.state_ = nullptr;
  rb.physics_ = nullptr;
  // Its library objects go now; the entry, with the room of its lists, waits for the next body.
  std::vector<ColliderState*> solids = std::move(gone->solids), triggers = std::move(gone->triggers);
  std::vector<JointState*> joints = std::move(gone->joints);
  // Destroying and rebuilding in place returns every field to its default without a new
  // allocation. The lists were moved out first, or their room would be lost here.
  gone->~BodyState();
  new (gone.get()) BodyState();
  solids.clear();
  triggers.clear();
  joints.clear();
  gone->solids = std::move(solids);
  gone->triggers = std::move(triggers);
  gone->joints = std::move(joints);
  // Ownership passes to the component as a raw pointer; the next Add takes it back into a
  // unique_ptr.
  if (keep) rb.kept_ = gone.release();
  else m.spareBodies.push_back(std::move(gone));
}

// Only registers the collider; placing it is left to a later sync. A refused one stays in the
// table without being marked dirty here, until Changed finds its geometry acceptable.
void PhysicsWorld::Add(Collider& collider) {
  Impl& m = *impl_;
  if (collider.state_) return;
  std::unique_ptr<ColliderState> owned;
  if (collider.kept_) {
    owned.reset(collider.kept_);
    collider.kept_ = nullptr;
  } else if (!m.spareColliders.empty()) {
    owned = std::move(m.spareColliders.back());
    m.spareColliders.pop_back();
  } else {
    owned = std::make_unique<ColliderState>();
  }
  ColliderState& c = *owned;
  c.collider = &collider;
  c.instanceId = collider.InstanceId();
  c.index = m.colliders.size();
  c.note.collider = &c;
  m.Watch(c.note, collider.transform());
  m.colliders.push_back(std::move(owned));
  collider.state_ = &c;
  collider.physics_ = this;
  // A degenerate shape is refused at once, so the log line comes with the call that made it.
  if (!m.Refuse(c, ProblemWith(collider.geometry(), collider.transform().lossyScale()))) m.MarkDirty(c, true);
}

void PhysicsWorld::Remove(Collider& collider, bool keep) {
  Impl& m = *impl_;
  ColliderState* c = collider.state_;
  if (!c) return;
  m.Unplace(*c);
  m.Unwatch(c->note);
  // Pairs are dropped by instance id, which has to be read before the entry is reset below.
  m.DropPairs(c->instanceId);
  if (c->dirty) EraseValue(m.dirtyColliders, c);
  size_t index = c->index;
  std::unique_ptr<ColliderState> gone = std::move(m.colliders[index]);
  if (index + 1 != m.colliders.size()) {
    m.colliders[index] = std::move(m.colliders.back());
    m.colliders[index]->index = index;
  }
  m.colliders.pop_back();
  collider.state_ = nullptr;
  collider.physics_ = nullptr;
  // Its library objects go now; the shell waits for the next collider.
  *gone = ColliderState{};
  if (keep) collider.kept_ = gone.release();
  else m.spareColliders.push_back(std::move(gone));
}

void PhysicsWorld::Targeted(BodyState& b) {
  // Several targets set before one step still give a single place in the list, and Remove can skip
  // its search when the flag is off.
  if (b.targeted) return;
  b.targeted = true;
  impl_->targets.push_back(&b);
}

void PhysicsWorld::MassChanged(Rigidbody& rb) {
  // Without an entry there is nothing to update: Add reads mass and kinematic flag afresh.
  if (!rb.state_) return;
  impl_->ApplyMass(*rb.state_, true);
  // Dynamic and kinematic bodies meet different things: the pairs are sorted out again.
  impl_->RefilterBody(*rb.state_);
  if (!rb.isKinematic()) impl_->UnparkJoinedTo(rb);
}

void PhysicsWorld::SettingsChanged(Rigidbody& rb) {
  if (rb.state_) impl_->ApplySettings(*rb.state_);
}

void PhysicsWorld::FilterChanged(Rigidbody& rb) {
  if (rb.state_) impl_->RefilterBody(*rb.state_);
}

void PhysicsWorld::Changed(Collider& collider) {
  ColliderState* c = collider.state_;
  if (!c) return;
  Impl& m = *impl_;
  // The same test as in Add, so a collider refused earlier can come in now, and an accepted one
  // can be refused.
  if (!m.Refuse(*c, ProblemWith(collider.geometry(), collider.transform().lossyScale()))) m.MarkDirty(*c, true);
}

void PhysicsWorld::Changed(CharacterJoint& joint, bool frame) {
  // Cleared even when the joint has no entry, so frames from before the change are not taken as
  // known when it is added later.
  if (frame) joint.framesKnown_ = false;
  JointState* j = joint.state_;
  if (!j) return;
  if (frame) impl_->UnparkEnds(joint);
  // A changed frame discards the constraint, while changed limits are applied to the existing one.
  if (frame) impl_->DestroyConstraint(*j);
  else if (j->constraint) impl_->ApplyLimits(*j);
}

// Builds no constraint: the joint goes on the pending list, and jointCount leaves it out until it
// has a constraint or rests.
void PhysicsWorld::Add(CharacterJoint& joint) {
  Impl& m = *impl_;
  if (joint.state_) return;
  std::unique_ptr<JointState> owned;
  if (joint.kept_) {
    owned.reset(joint.kept_);
    joint.kept_ = nullptr;
  } else if (!m.spareJoints.empty()) {
    owned = std::move(m.spareJoints.back());
    m.spareJoints.pop_back();
  } else {
    owned = std::make_unique<JointState>();
  }
  JointState& j = *owned;
  j.joint = &joint;
  j.index = m.joints.size();
  j.pending = false;
  m.joints.push_back(std::move(owned));
  joint.state_ = &j;
  joint.physics_ = this;
  m.MarkPending(j);
  m.UnparkEnds(joint);
}

void PhysicsWorld::Remove(CharacterJoint& joint, bool keep) {
  Impl& m = *impl_;
  JointState* j = joint.state_;
  if (!j) return;
  // The constraint goes while the entry still describes it; resetting the entry comes last.
  m.DestroyConstraint(*j);
  EraseValue(m.pendingJoints, j);
  size_t index = j->index;
  std::unique_ptr<JointState> gone = std::move(m.joints[index]);
  if (index + 1 != m.joints.size()) {
    m.joints[index] = std::move(m.joints.back());
    m.joints[index]->index = index;
  }
  m.joints.pop_back();
  joint.state_ = nullptr;
  joint.physics_ = nullptr;
  *gone = JointState{};
  if (keep) joint.kept_ = gone.release();
  else m.spareJoints.push_back(std::move(gone));
}

}  // namespace engine
