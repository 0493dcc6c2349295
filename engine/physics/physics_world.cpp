#include "engine/physics/physics_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// Friction of every surface; the library multiplies the two sides, so two surfaces meet at 0.6.
constexpr float kFriction = 0.7746f;
constexpr float kLinearSleep = 0.4f;   // m/s
constexpr float kAngularSleep = 0.5f;  // rad/s
// Longer rays lose precision in single precision; 10 km is far beyond any level.
constexpr float kMaxRayLength = 10000.0f;
// Joints pull their anchor together harder than the library's default, so a hard hit does not tear
// them apart.
constexpr float kJointLinearErp = 0.8f;
// Enough pooled contact pairs for 60 tumbling ragdolls, so steps never fall back on the heap.
constexpr int kPoolSize = 8192;

std::atomic<uint64_t> gLibraryAllocations{0};

void* CountingAlloc(size_t size) {
  gLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void CountingFree(void* block) { std::free(block); }

void InstallAllocationCounter() {
  // Blocks taken before this still come from malloc, so freeing them here stays right.
  static const bool installed = [] {
    btAlignedAllocSetCustom(CountingAlloc, CountingFree);
    return true;
  }();
  (void)installed;
}

btDefaultCollisionConstructionInfo PoolInfo() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  return info;
}

const ObjectTag& TagOf(const btCollisionObject* object) {
  return *static_cast<const ObjectTag*>(object->getUserPointer());
}

bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  return Meets(TagOf(a), TagOf(b)) && a->checkCollideWith(b) && b->checkCollideWith(a);
}

// Keeps pairs that can never touch out of the pair cache.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                       static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// The same rule for pairs already cached when a setting changed between two re-adds.
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && PairAllowed(a, b);
  }
};

// The part of an object that a contact point or ray hit touched.
ColliderState* ColliderOf(const ObjectTag& tag, int childIndex) {
  if (tag.collider) return tag.collider;
  if (!tag.body) return nullptr;
  const auto& solids = tag.body->solids;
  if (solids.size() == 1) return solids[0];
  auto i = static_cast<size_t>(childIndex);
  return childIndex >= 0 && i < solids.size() ? solids[i] : nullptr;
}

WorldPose PoseOf(const Transform& t) {
  constexpr int kMaxDepth = 64;
  const Transform* chain[kMaxDepth];
  int n = 0;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (n == kMaxDepth) return {t.position(), t.rotation(), t.lossyScale()};
    chain[n++] = p;
  }
  WorldPose w;
  for (int i = n - 1; i >= 0; --i) {
    const Transform* c = chain[i];
    w.position = w.position + w.rotation * Vec3::Scale(w.scale, c->localPosition());
    w.rotation = w.rotation * c->localRotation();
    w.scale = Vec3::Scale(w.scale, c->localScale());
  }
  return w;
}

void SetWorldPose(Transform& t, Vec3 position, Quat rotation) {
  Transform* parent = t.parent();
  if (!parent) {
    t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
    return;
  }
  WorldPose p = PoseOf(*parent);
  Quat inverse = p.rotation.Inverse();
  Vec3 d = inverse * (position - p.position);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  t.SetLocalPosition({div(d.x, p.scale.x), div(d.y, p.scale.y), div(d.z, p.scale.z)});
  t.SetLocalRotation(inverse * rotation);
}

int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(Vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Text(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}
std::string Text(Vec3 v) { return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")"; }

// Capsule radius scale: the larger of the two axes across the capsule.
float AcrossScale(Vec3 scale, int direction) {
  switch (direction) {
    case 0: return std::max(scale.y, scale.z);
    case 2: return std::max(scale.x, scale.y);
    default: return std::max(scale.x, scale.z);
  }
}
float AlongScale(Vec3 scale, int direction) { return direction == 0 ? scale.x : direction == 2 ? scale.z : scale.y; }

// Empty when the shape can be built; else what is wrong with it.
std::string ProblemWith(const ColliderGeometry& g, Vec3 scale) {
  using Kind = ColliderGeometry::Kind;
  if (!Finite(g.center)) return "center " + Text(g.center) + " is not a number";
  if (!Finite(scale)) return "the object's scale " + Text(scale) + " is not a number";
  Vec3 s = Abs(scale);
  switch (g.kind) {
    case Kind::Box:
      if (!Finite(g.size) || !(MinOf(g.size) > 0)) return "size " + Text(g.size) + " must be above zero on every axis";
      if (!(MinOf(Vec3::Scale(g.size, s)) > 0)) return "the object's scale " + Text(scale) + " flattens it";
      return {};
    case Kind::Sphere:
      if (!std::isfinite(g.radius) || !(g.radius > 0)) return "radius " + Text(g.radius) + " must be above zero";
      if (!(g.radius * MaxOf(s) > 0)) return "the object's scale " + Text(scale) + " flattens it";
      return {};
    case Kind::Capsule:
      if (!std::isfinite(g.radius) || !(g.radius > 0)) return "radius " + Text(g.radius) + " must be above zero";
      if (!std::isfinite(g.height) || g.height < 0) return "height " + Text(g.height) + " must not be negative";
      if (g.direction < 0 || g.direction > 2) return "direction " + std::to_string(g.direction) + " must be 0, 1 or 2";
      if (!(g.radius * AcrossScale(s, g.direction) > 0)) return "the object's scale " + Text(scale) + " flattens it";
      return {};
  }
  return "unknown shape";
}

std::unique_ptr<btCollisionShape> BuildShape(const ColliderGeometry& g, Vec3 scale) {
  using Kind = ColliderGeometry::Kind;
  Vec3 s = Abs(scale);
  switch (g.kind) {
    case Kind::Box:
      return std::make_unique<btBoxShape>(ToBt(Vec3::Scale(g.size, s) * 0.5f));
    case Kind::Sphere:
      return std::make_unique<btSphereShape>(g.radius * MaxOf(s));
    case Kind::Capsule: {
      float radius = g.radius * AcrossScale(s, g.direction);
      float cylinder = g.height * AlongScale(s, g.direction) - 2 * radius;
      if (cylinder <= 0) return std::make_unique<btSphereShape>(radius);
      if (g.direction == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
      if (g.direction == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

float Volume(const ColliderGeometry& g, Vec3 scale) {
  using Kind = ColliderGeometry::Kind;
  constexpr float kPi = math::kPi;
  Vec3 s = Abs(scale);
  switch (g.kind) {
    case Kind::Box: {
      Vec3 size = Vec3::Scale(g.size, s);
      return size.x * size.y * size.z;
    }
    case Kind::Sphere: {
      float r = g.radius * MaxOf(s);
      return 4.0f / 3.0f * kPi * r * r * r;
    }
    case Kind::Capsule: {
      float r = g.radius * AcrossScale(s, g.direction);
      float cylinder = std::max(0.0f, g.height * AlongScale(s, g.direction) - 2 * r);
      return kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
    }
  }
  return 0;
}

bool SameGeometry(const ColliderGeometry& a, const ColliderGeometry& b) {
  return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
         a.height == b.height && a.direction == b.direction;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  constexpr float kEps = 1e-6f;
  return (a.getOrigin() - b.getOrigin()).length2() < kEps * kEps &&
         std::fabs(btFabs(a.getRotation().dot(b.getRotation())) - 1) < kEps;
}

// Damping per second that keeps (1 - drag * step) of the velocity each step.
float DampingFor(float drag, float step) {
  if (drag <= 0 || step <= 0) return 0;
  float keep = 1 - drag * step;
  if (keep <= 0) return 1;
  return 1 - std::pow(keep, 1 / step);
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Two colliders overlapping, ordered by creation so callbacks run in a stable order.
struct TriggerPair {
  int32_t firstInstance = 0;
  int32_t secondInstance = 0;
  ObjectId first;
  ObjectId second;
  bool operator<(const TriggerPair& o) const {
    return firstInstance != o.firstInstance ? firstInstance < o.firstInstance : secondInstance < o.secondInstance;
  }
  bool operator==(const TriggerPair& o) const {
    return firstInstance == o.firstInstance && secondInstance == o.secondInstance;
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& o)
      : owner(o),
        configuration(PoolInfo()),
        dispatcher(&configuration),
        world(&dispatcher, &broadphase, &solver, &configuration) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Every bounding box is refreshed each step, sleeping and static ones too: the broadphase then never
    // moves an object between its two trees, which is what would take memory from the heap mid-play.
    world.setForceUpdateAllAabbs(true);
    world.setGravity(ToBt(o.gravity_));
    for (uint32_t& row : allowed) row = 0xFFFFFFFFu;
  }
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration configuration;
  FilteringDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  PairFilter filter;

  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<BodyState*> writeOrder;  // parents before children
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<JointState>> joints;
  std::vector<ColliderState*> dirtyColliders;
  std::vector<BodyState*> dirtyBodies;
  std::vector<JointState*> pendingJoints;
  uint32_t allowed[32];  // bit b of row a: layers a and b meet
  bool orderDirty = false;
  bool refilterAll = false;
  float stepDelta = 0.02f;
  uint64_t nextSequence = 1;

  // Trigger overlaps of this step and the last, and those that began in this step.
  std::vector<TriggerPair> overlapping;
  std::vector<TriggerPair> previous;
  std::vector<TriggerPair> entered;
  std::vector<ObjectId> receivers;

  // registration
  void Enter(btCollisionObject& object);
  void Leave(btCollisionObject& object);
  void MarkDirty(ColliderState& c, bool rebuild);
  void TakeOut(BodyState& b);
  void DestroyConstraint(JointState& j);
  void MarkPending(JointState& j);
  void Unplace(ColliderState& c);
  void DropPairs(int32_t colliderInstance);
  bool Refuse(ColliderState& c, const std::string& problem);
  void ReAdd(btCollisionObject& object);
  void RefilterBody(BodyState& b);

  // settings
  void ApplyMass(BodyState& b, bool wake);
  void ApplySettings(BodyState& b);
  uint32_t MeetsOf(uint32_t layers) const;

  // before a step or a query
  void Sync();
  void Flush();
  void ProcessCollider(ColliderState& c);
  BodyState* ResolveOwner(const ColliderState& c) const;
  void RebuildBody(BodyState& b);
  bool BuildJoint(JointState& j);
  void ApplyLimits(JointState& j);
  void Teleport(BodyState& b);
  void ApplyTargets();
  void MoveTriggers();

  // after a step
  void Project(BodyState& b);
  void WriteBack();
  void CollectOverlaps();
  void DispatchEntered();
  bool DispatchTo(GameObject& target, ObjectId other);
};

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

// ---- registration ----

void PhysicsWorld::Impl::MarkDirty(ColliderState& c, bool rebuild) {
  c.rebuild = c.rebuild || rebuild;
  if (c.dirty) return;
  c.dirty = true;
  dirtyColliders.push_back(&c);
}

void PhysicsWorld::Impl::TakeOut(BodyState& b) {
  while (!b.joints.empty()) DestroyConstraint(*b.joints.back());
  if (b.inWorld) {
    Leave(*b.body);
    b.inWorld = false;
  }
  if (!b.dirty) {
    b.dirty = true;
    dirtyBodies.push_back(&b);
  }
}

void PhysicsWorld::Impl::DestroyConstraint(JointState& j) {
  if (j.constraint) {
    world.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  if (j.own) EraseValue(j.own->joints, &j);
  if (j.connected) EraseValue(j.connected->joints, &j);
  j.own = nullptr;
  j.connected = nullptr;
  MarkPending(j);
}

void PhysicsWorld::Impl::MarkPending(JointState& j) {
  if (j.pending) return;
  j.pending = true;
  pendingJoints.push_back(&j);
}

void PhysicsWorld::Impl::Unplace(ColliderState& c) {
  if (!c.placed) return;
  c.placed = false;
  if (c.object) Leave(*c.object);
  if (BodyState* b = c.body) {
    if (c.trigger) {
      EraseValue(b->triggers, &c);
    } else {
      EraseValue(b->solids, &c);
      TakeOut(*b);
    }
  }
  c.body = nullptr;
}

void PhysicsWorld::Impl::DropPairs(int32_t instance) {
  auto involves = [instance](const TriggerPair& p) {
    return p.firstInstance == instance || p.secondInstance == instance;
  };
  previous.erase(std::remove_if(previous.begin(), previous.end(), involves), previous.end());
}

bool PhysicsWorld::Impl::Refuse(ColliderState& c, const std::string& problem) {
  if (problem.empty()) {
    c.refused = false;
    return false;
  }
  Unplace(c);
  DropPairs(c.instanceId);
  if (!c.refused) {
    c.refused = true;
    LogError(std::string(c.collider->typeName()) + " on \"" + c.collider->name() + "\" refused: " + problem +
             "; it takes no part in physics until fixed");
  }
  return true;
}

void PhysicsWorld::Impl::ReAdd(btCollisionObject& object) {
  // A fresh proxy drops cached pairs and contacts, so the filter decides again.
  if (!object.getBroadphaseHandle()) return;
  Leave(object);
  Enter(object);
}

void PhysicsWorld::Impl::Enter(btCollisionObject& object) {
  if (auto* body = btRigidBody::upcast(&object)) world.addRigidBody(body);
  else world.addCollisionObject(&object);
}

void PhysicsWorld::Impl::Leave(btCollisionObject& object) {
  if (!object.getBroadphaseHandle()) return;
  if (auto* body = btRigidBody::upcast(&object)) world.removeRigidBody(body);
  else world.removeCollisionObject(&object);
}

void PhysicsWorld::Impl::RefilterBody(BodyState& b) {
  TakeOut(b);
  for (ColliderState* t : b.triggers) {
    t->tag.active = b.rigidbody->detectCollisions();
    ReAdd(*t->object);
  }
}

uint32_t PhysicsWorld::Impl::MeetsOf(uint32_t layers) const {
  uint32_t meets = 0;
  for (int l = 0; l < 32; ++l)
    if (layers & (1u << l)) meets |= allowed[l];
  return meets;
}

// ---- settings ----

void PhysicsWorld::Impl::ApplyMass(BodyState& b, bool wake) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rigidbody;
  if (rb.isKinematic()) {
    body.setMassProps(0, btVector3(0, 0, 0));
    // Kinematic, not static: the library then sweeps it and lets it push.
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() &
                           ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    body.setMassProps(rb.mass(), b.unitInertia * rb.mass());
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    if (wake) body.activate(true);
  }
  body.updateInertiaTensor();
  b.tag.dynamic = !rb.isKinematic();
}

void PhysicsWorld::Impl::ApplySettings(BodyState& b) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rigidbody;
  if (rb.useGravity()) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(owner.gravity_));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.setDamping(DampingFor(rb.drag(), stepDelta), DampingFor(rb.angularDrag(), stepDelta));
  RigidbodyConstraints c = rb.constraints();
  auto free = [c](RigidbodyConstraints bit) { return HasAny(c, bit) ? 0.0f : 1.0f; };
  body.setLinearFactor({free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                        free(RigidbodyConstraints::FreezePositionZ)});
  body.setAngularFactor({free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                         free(RigidbodyConstraints::FreezeRotationZ)});
}

// ---- before a step or a query ----

void PhysicsWorld::Impl::Sync() {
  if (refilterAll) {
    refilterAll = false;
    for (auto& b : bodies) TakeOut(*b);
    for (auto& c : colliders) {
      if (!c->placed || !c->object) continue;
      c->tag.meets = MeetsOf(c->tag.layers);
      ReAdd(*c->object);
    }
  }
  for (auto& b : bodies) {
    const Transform& t = b->rigidbody->transform();
    if (b->seen.Matches(t)) continue;
    b->seen.Take(t);
    Teleport(*b);
    int depth = DepthOf(t);
    if (depth != b->depth) {
      b->depth = depth;
      orderDirty = true;
    }
  }
  for (auto& c : colliders) {
    const Collider& collider = *c->collider;
    if (!c->seen.Matches(collider.transform())) MarkDirty(*c, false);
    else if (c->placed && collider.gameObject().layer() != c->layer) MarkDirty(*c, true);
  }
  Flush();
}

void PhysicsWorld::Impl::Flush() {
  // Colliders first (they decide the bodies' shapes), then bodies, then the joints between them.
  for (size_t i = 0; i < dirtyColliders.size(); ++i) ProcessCollider(*dirtyColliders[i]);
  dirtyColliders.clear();
  for (size_t i = 0; i < dirtyBodies.size(); ++i) RebuildBody(*dirtyBodies[i]);
  dirtyBodies.clear();
  if (!pendingJoints.empty()) {
    size_t kept = 0;
    for (size_t i = 0; i < pendingJoints.size(); ++i) {
      JointState* j = pendingJoints[i];
      if (BuildJoint(*j)) j->pending = false;
      else pendingJoints[kept++] = j;
    }
    pendingJoints.resize(kept);
  }
  if (orderDirty) {
    orderDirty = false;
    std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyState* a, const BodyState* b) {
      return a->depth != b->depth ? a->depth < b->depth : a->sequence < b->sequence;
    });
  }
}

BodyState* PhysicsWorld::Impl::ResolveOwner(const ColliderState& c) const {
  const GameObject& own = c.collider->gameObject();
  // The body on the collider's own object is always the nearest.
  if (c.body && &c.body->rigidbody->gameObject() == &own) return c.body;
  for (const Transform* t = &own.transform(); t; t = t->parent()) {
    for (const auto& component : t->gameObject().components()) {
      auto* rb = dynamic_cast<const Rigidbody*>(component.get());
      if (rb && rb->state_) return rb->state_;
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::ProcessCollider(ColliderState& c) {
  c.dirty = false;
  Collider& collider = *c.collider;
  const Transform& t = collider.transform();
  c.seen.Take(t);
  ColliderGeometry g = collider.geometry();
  WorldPose pose = PoseOf(t);
  if (Refuse(c, ProblemWith(g, pose.scale))) return;

  BodyState* owner = ResolveOwner(c);
  Vec3 center = pose.TransformPoint(g.center);
  btTransform local;
  if (owner) {
    WorldPose ownerPose = PoseOf(owner->rigidbody->transform());
    Quat inverse = ownerPose.rotation.Inverse();
    local = ToBt(inverse * (center - ownerPose.position), inverse * pose.rotation);
  } else {
    local = ToBt(center, pose.rotation);
  }
  int layer = collider.gameObject().layer();
  bool trigger = collider.isTrigger();
  bool sameShape = c.placed && !c.rebuild && owner == c.body && trigger == c.trigger && layer == c.layer &&
                   SameGeometry(g, c.geometry) && pose.scale == c.scale;
  if (sameShape) {
    if (SameTransform(local, c.local)) return;
    if (!owner) {
      c.local = local;
      c.object->setWorldTransform(local);
      world.updateSingleAabb(c.object.get());
      return;
    }
    if (trigger) {
      c.local = local;  // placed with its body before the next step
      return;
    }
  }

  Unplace(c);
  c.rebuild = false;
  c.geometry = g;
  c.scale = pose.scale;
  c.trigger = trigger;
  c.layer = layer;
  c.local = local;
  c.shape = BuildShape(g, pose.scale);
  c.body = owner;
  c.placed = true;
  if (owner && !trigger) {
    owner->solids.push_back(&c);
    TakeOut(*owner);
    return;
  }
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& object = *c.object;
  object.setCollisionShape(c.shape.get());
  int flags = owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object.setCollisionFlags(flags);
  object.setFriction(kFriction);
  c.tag = {};
  c.tag.body = owner;
  c.tag.collider = &c;
  c.tag.layers = 1u << layer;
  c.tag.meets = allowed[layer];
  c.tag.trigger = trigger;
  c.tag.active = owner ? owner->rigidbody->detectCollisions() : true;
  object.setUserPointer(&c.tag);
  if (owner) {
    object.setWorldTransform(owner->body->getWorldTransform() * owner->centerOfMass.inverse() * local);
    owner->triggers.push_back(&c);
  } else {
    object.setWorldTransform(local);
  }
  // Static solids never wake up on their own; a static trigger stays awake to see sleeping bodies.
  object.forceActivationState(!owner && !trigger ? ISLAND_SLEEPING : ACTIVE_TAG);
  Enter(object);
}

void PhysicsWorld::Impl::RebuildBody(BodyState& b) {
  b.dirty = false;
  Rigidbody& rb = *b.rigidbody;
  btCollisionShape* shape = &b.empty;
  btTransform com = btTransform::getIdentity();
  btVector3 unit(0.1f, 0.1f, 0.1f);
  size_t n = b.solids.size();
  if (n == 1) {
    shape = b.solids[0]->shape.get();
    com = b.solids[0]->local;
    shape->calculateLocalInertia(1, unit);
  } else if (n > 1) {
    if (!b.compound) b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    std::vector<btScalar> masses(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
      compound.addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
      masses[i] = Volume(b.solids[i]->geometry, b.solids[i]->scale);
      total += masses[i];
    }
    for (btScalar& m : masses) m = total > 0 ? m / total : 1.0f / static_cast<float>(n);
    compound.calculatePrincipalAxisTransform(masses.data(), com, unit);
    btTransform toPrincipal = com.inverse();
    for (size_t i = 0; i < n; ++i)
      compound.updateChildTransform(static_cast<int>(i), toPrincipal * b.solids[i]->local, i + 1 == n);
    shape = &compound;
  }
  b.centerOfMass = com;
  b.unitInertia = unit;
  b.body->setCollisionShape(shape);
  btTransform objectWorld = PoseOf(rb.transform()).ToBt();
  b.body->setWorldTransform(objectWorld * com);
  b.body->setInterpolationWorldTransform(objectWorld * com);
  // A changed shape wakes the body; a new body told to sleep before its first step sleeps on.
  ApplyMass(b, b.added || b.body->getActivationState() != ISLAND_SLEEPING);
  ApplySettings(b);
  uint32_t layers = 0;
  for (const ColliderState* s : b.solids) layers |= 1u << s->layer;
  b.tag.layers = layers;
  b.tag.meets = MeetsOf(layers);
  b.tag.active = rb.detectCollisions() && n > 0;
  Enter(*b.body);
  b.inWorld = true;
  b.added = true;
  b.seen.Take(rb.transform());
  for (ColliderState* t : b.triggers)
    t->object->setWorldTransform(b.body->getWorldTransform() * com.inverse() * t->local);
  // Its joints, taken out with it, are made again after the bodies with the new centre of mass.
}

bool PhysicsWorld::Impl::BuildJoint(JointState& j) {
  CharacterJoint& joint = *j.joint;
  Rigidbody* ownBody = joint.GetComponent<Rigidbody>();
  if (!ownBody) {
    if (!j.warned) {
      j.warned = true;
      LogError("CharacterJoint on \"" + joint.name() + "\" needs a Rigidbody on its object");
    }
    return false;
  }
  BodyState* own = ownBody->state_;
  BodyState* connected = nullptr;
  if (joint.connectedBody_.Id()) {
    Rigidbody* other = joint.connectedBody_.Get();
    if (!other) return false;  // destroyed: the joint holds nothing
    if (other == ownBody) {
      if (!j.warned) {
        j.warned = true;
        LogError("CharacterJoint on \"" + joint.name() + "\" is connected to its own body");
      }
      return false;
    }
    connected = other->state_;
    if (!connected || !connected->inWorld) return false;
  }
  if (!own || !own->inWorld) return false;

  if (!joint.framesKnown_) {
    WorldPose ownPose = PoseOf(ownBody->transform());
    Vec3 x = joint.axis_.Normalized();
    if (x.SqrLength() == 0) x = {1, 0, 0};
    Vec3 y = (joint.swingAxis_ - x * Vec3::Dot(joint.swingAxis_, x)).Normalized();
    if (y.SqrLength() == 0) {
      // A swing axis along the twist axis: any axis across it.
      y = Vec3::Cross(x, std::fabs(x.y) < 0.9f ? Vec3::Up() : Vec3::Right()).Normalized();
    }
    Vec3 z = Vec3::Cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform frameInOwn(basis, ToBt(Vec3::Scale(ownPose.scale, joint.anchor_)));
    btTransform jointWorld = ownPose.ToBt() * frameInOwn;
    btTransform frameInConnected =
        connected ? PoseOf(connected->rigidbody->transform()).ToBt().inverse() * jointWorld : jointWorld;
    joint.ownFramePosition_ = FromBt(frameInOwn.getOrigin());
    joint.ownFrameRotation_ = FromBt(frameInOwn.getRotation());
    joint.connectedFramePosition_ = FromBt(frameInConnected.getOrigin());
    joint.connectedFrameRotation_ = FromBt(frameInConnected.getRotation());
    joint.framesKnown_ = true;
  }
  btTransform frameInOwn = ToBt(joint.ownFramePosition_, joint.ownFrameRotation_);
  btTransform frameInConnected = ToBt(joint.connectedFramePosition_, joint.connectedFrameRotation_);
  btTransform frameA = own->centerOfMass.inverse() * frameInOwn;
  btTransform frameB = connected ? connected->centerOfMass.inverse() * frameInConnected : frameInConnected;
  btRigidBody& other = connected ? *connected->body : btTypedConstraint::getFixedBody();
  // Twist on the first axis; the second swing is the middle one and so stays within 90 degrees.
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*own->body, other, frameA, frameB, RO_XZY);
  ApplyLimits(j);
  world.addConstraint(j.constraint.get(), connected != nullptr);
  j.own = own;
  j.connected = connected;
  own->joints.push_back(&j);
  if (connected) connected->joints.push_back(&j);
  return true;
}

void PhysicsWorld::Impl::ApplyLimits(JointState& j) {
  const CharacterJoint& joint = *j.joint;
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  float low = std::clamp(std::min(joint.lowTwistLimit_, joint.highTwistLimit_), -180.0f, 180.0f);
  float high = std::clamp(std::max(joint.lowTwistLimit_, joint.highTwistLimit_), -180.0f, 180.0f);
  float swing1 = std::clamp(joint.swing1Limit_, 0.0f, 180.0f);
  float swing2 = std::clamp(joint.swing2Limit_, 0.0f, 90.0f);
  constexpr float d = math::kDeg2Rad;
  c.setAngularLowerLimit(btVector3(low * d, -swing1 * d, -swing2 * d));
  c.setAngularUpperLimit(btVector3(high * d, swing1 * d, swing2 * d));
  for (int axis = 0; axis < 3; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kJointLinearErp, axis);
}

void PhysicsWorld::Impl::Teleport(BodyState& b) {
  btTransform com = PoseOf(b.rigidbody->transform()).ToBt() * b.centerOfMass;
  b.body->setWorldTransform(com);
  b.body->setInterpolationWorldTransform(com);
  if (!b.rigidbody->isKinematic()) b.body->activate(true);
  if (b.inWorld) world.updateSingleAabb(b.body.get());
}

void PhysicsWorld::Impl::ApplyTargets() {
  for (auto& b : bodies) {
    if (!b->hasTargetPosition && !b->hasTargetRotation) continue;
    btTransform objectWorld = b->body->getWorldTransform() * b->centerOfMass.inverse();
    if (b->hasTargetPosition) objectWorld.setOrigin(ToBt(b->targetPosition));
    if (b->hasTargetRotation) objectWorld.setRotation(ToBt(b->targetRotation.Normalized()));
    b->hasTargetPosition = b->hasTargetRotation = false;
    btTransform com = objectWorld * b->centerOfMass;
    b->body->setWorldTransform(com);
    if (b->rigidbody->isKinematic()) {
      // The step sweeps from the last pose to this one and gives the body that velocity.
      b->movedByTarget = true;
    } else {
      b->body->setInterpolationWorldTransform(com);
      b->body->activate(true);
    }
  }
}

void PhysicsWorld::Impl::MoveTriggers() {
  for (auto& b : bodies) {
    if (b->triggers.empty()) continue;
    btTransform objectWorld = b->body->getWorldTransform() * b->centerOfMass.inverse();
    for (ColliderState* t : b->triggers) t->object->setWorldTransform(objectWorld * t->local);
  }
}

// ---- after a step ----

void PhysicsWorld::Impl::Project(BodyState& b) {
  for (JointState* j : b.joints) {
    if (j->own != &b || !j->joint->enableProjection_) continue;
    btGeneric6DofSpring2Constraint& c = *j->constraint;
    btTransform ownWorld = b.body->getWorldTransform();
    btVector3 ownAnchor = ownWorld * c.getFrameOffsetA().getOrigin();
    btVector3 otherAnchor = j->connected ? j->connected->body->getWorldTransform() * c.getFrameOffsetB().getOrigin()
                                         : c.getFrameOffsetB().getOrigin();
    btVector3 error = otherAnchor - ownAnchor;
    if (error.length() <= j->joint->projectionDistance_) continue;
    ownWorld.setOrigin(ownWorld.getOrigin() + error);
    b.body->setWorldTransform(ownWorld);
    b.body->setInterpolationWorldTransform(ownWorld);
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (BodyState* b : writeOrder) {
    if (!b->inWorld) continue;
    Transform& t = b->rigidbody->transform();
    bool write;
    if (b->rigidbody->isKinematic()) {
      // Kinematic bodies follow their transform; only a target moves the transform.
      write = b->movedByTarget;
      b->movedByTarget = false;
      if (!write) continue;
    } else {
      // Awake bodies moved; a sleeping one is put back if a parent's write moved it.
      Project(*b);
      write = b->activeBeforeStep || b->body->isActive() || !b->seen.Matches(t);
    }
    if (write) {
      btTransform objectWorld = b->body->getWorldTransform() * b->centerOfMass.inverse();
      SetWorldPose(t, FromBt(objectWorld.getOrigin()), FromBt(objectWorld.getRotation()));
      for (ColliderState* c : b->solids) c->seen.Take(c->collider->transform());
      for (ColliderState* c : b->triggers) c->seen.Take(c->collider->transform());
    }
    b->seen.Take(t);
  }
}

void PhysicsWorld::Impl::CollectOverlaps() {
  overlapping.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const ObjectTag& a = TagOf(m->getBody0());
    const ObjectTag& b = TagOf(m->getBody1());
    if (!a.trigger && !b.trigger) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > 0) continue;
      ColliderState* ca = ColliderOf(a, p.m_index0);
      ColliderState* cb = ColliderOf(b, p.m_index1);
      if (!ca || !cb || !(allowed[ca->layer] & (1u << cb->layer))) continue;
      if (cb->instanceId < ca->instanceId) std::swap(ca, cb);
      overlapping.push_back({ca->instanceId, cb->instanceId, ca->collider->Id(), cb->collider->Id()});
    }
  }
  std::sort(overlapping.begin(), overlapping.end());
  overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
  entered.clear();
  std::set_difference(overlapping.begin(), overlapping.end(), previous.begin(), previous.end(),
                      std::back_inserter(entered));
  previous.swap(overlapping);
}

void PhysicsWorld::Impl::DispatchEntered() {
  // Callbacks may disable or destroy colliders: every call checks both sides again.
  auto live = [](ObjectId id) -> Collider* {
    auto* c = static_cast<Collider*>(Object::Resolve(id));
    return c && c->state_ && !c->state_->refused ? c : nullptr;
  };
  for (size_t i = 0; i < entered.size(); ++i) {
    TriggerPair pair = entered[i];
    Collider* first = live(pair.first);
    Collider* second = live(pair.second);
    if (!first || !second) continue;
    GameObject* firstBody = first->attachedRigidbody() ? &first->attachedRigidbody()->gameObject() : nullptr;
    GameObject* secondBody = second->attachedRigidbody() ? &second->attachedRigidbody()->gameObject() : nullptr;
    if (firstBody == &first->gameObject()) firstBody = nullptr;
    if (secondBody == &second->gameObject()) secondBody = nullptr;
    ObjectId firstBodyId = firstBody ? firstBody->Id() : ObjectId{};
    ObjectId secondBodyId = secondBody ? secondBody->Id() : ObjectId{};
    ObjectId targets[4] = {first->gameObject().Id(), second->gameObject().Id(), firstBodyId, secondBodyId};
    ObjectId others[4] = {pair.second, pair.first, pair.second, pair.first};
    for (int k = 0; k < 4; ++k) {
      if (!targets[k]) continue;
      if (!live(pair.first) || !live(pair.second)) break;
      auto* target = static_cast<GameObject*>(Object::Resolve(targets[k]));
      if (target && !DispatchTo(*target, others[k])) break;
    }
  }
  entered.clear();
}

bool PhysicsWorld::Impl::DispatchTo(GameObject& target, ObjectId otherId) {
  if (!target.activeInHierarchy()) return true;
  receivers.clear();
  for (const auto& c : target.components()) receivers.push_back(c->Id());
  for (ObjectId id : receivers) {
    auto* other = static_cast<Collider*>(Object::Resolve(otherId));
    if (!other || !other->state_) return false;
    auto* c = static_cast<Component*>(Object::Resolve(id));
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      c->OnTriggerEnter(*other);
    } catch (const std::exception& e) {
      LogError("OnTriggerEnter of " + c->name() + " failed: " + e.what());
    } catch (...) {
      LogError("OnTriggerEnter of " + c->name() + " failed");
    }
  }
  return true;
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() {
  InstallAllocationCounter();
  impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  if (dt <= 0) return;
  if (dt != m.stepDelta) {
    m.stepDelta = dt;
    for (auto& b : m.bodies) m.ApplySettings(*b);
  }
  m.Sync();
  m.ApplyTargets();
  m.MoveTriggers();
  for (auto& b : m.bodies) b->activeBeforeStep = b->body->isActive();
  // One step of exactly dt: no substeps, no interpolation, the same result for the same input.
  m.world.stepSimulation(dt, 0);
  ++steps_;
  m.WriteBack();
  m.CollectOverlaps();
}

void PhysicsWorld::AfterFixedStep() { impl_->DispatchEntered(); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  gravity_ = gravity;
  Impl& m = *impl_;
  m.world.setGravity(ToBt(gravity));
  for (auto& b : m.bodies) {
    m.ApplySettings(*b);
    if (!b->rigidbody->isKinematic()) b->body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    LogError("IgnoreLayerCollision: layers must lie in 0..31 (got " + std::to_string(a) + ", " + std::to_string(b) +
             ")");
    return;
  }
  Impl& m = *impl_;
  uint32_t before = m.allowed[a];
  if (ignore) {
    m.allowed[a] &= ~(1u << b);
    m.allowed[b] &= ~(1u << a);
  } else {
    m.allowed[a] |= 1u << b;
    m.allowed[b] |= 1u << a;
  }
  if (m.allowed[a] != before) m.refilterAll = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(impl_->allowed[a] & (1u << b));
}

int PhysicsWorld::solverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
  impl_->world.getSolverInfo().m_numIterations = std::clamp(iterations, 1, 100);
}

void PhysicsWorld::SyncTransforms() {
  impl_->Sync();
  impl_->MoveTriggers();
}

namespace {

// Nearest hit on the layers of a mask, seen per collider (parts of one body may lie on other layers).
struct NearestHit final : btCollisionWorld::RayResultCallback {
  NearestHit(uint32_t m, bool t) : mask(m), triggers(t) {
    // The exact ray-versus-shape test: the quick one is off by millimetres on round shapes.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  uint32_t mask;
  bool triggers;
  ColliderState* collider = nullptr;
  btVector3 normal;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectTag& tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return tag.active && (triggers || !tag.trigger) && (tag.layers & mask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = ColliderOf(TagOf(r.m_collisionObject), child);
    if (!c || !(mask & (1u << c->layer))) return m_closestHitFraction;
    collider = c;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                          QueryTriggers triggers) {
  Vec3 direction = ray.direction.Normalized();
  if (!(maxDistance > 0) || direction.SqrLength() == 0 || !Finite(ray.origin) || !Finite(direction)) return false;
  SyncTransforms();
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(ray.origin);
  btVector3 to = ToBt(ray.origin + direction * length);
  NearestHit nearest(layerMask, triggers == QueryTriggers::Collide);
  impl_->world.rayTest(from, to, nearest);
  if (!nearest.collider) return false;
  float fraction = nearest.m_closestHitFraction;
  hit.point = FromBt(from.lerp(to, fraction));
  hit.normal = FromBt(nearest.normal).Normalized();
  hit.distance = fraction * length;
  hit.collider = nearest.collider->collider;
  hit.rigidbody = nearest.collider->body ? nearest.collider->body->rigidbody : nullptr;
  return true;
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  for (const auto& c : impl_->colliders) n += c->placed ? 1 : 0;
  return n;
}

size_t PhysicsWorld::jointCount() const {
  size_t n = 0;
  for (const auto& j : impl_->joints) n += j->constraint ? 1 : 0;
  return n;
}

uint64_t PhysicsWorld::LibraryAllocationCount() { return gLibraryAllocations.load(std::memory_order_relaxed); }

// ---- components coming and going ----

void PhysicsWorld::Add(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.state_) return;
  auto owned = std::make_unique<BodyState>();
  BodyState& b = *owned;
  b.rigidbody = &rb;
  b.index = m.bodies.size();
  b.sequence = m.nextSequence++;
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &b.empty, btVector3(0.1f, 0.1f, 0.1f));
  info.m_friction = kFriction;
  info.m_linearSleepingThreshold = kLinearSleep;
  info.m_angularSleepingThreshold = kAngularSleep;
  b.body = std::make_unique<btRigidBody>(info);
  b.tag.body = &b;
  b.body->setUserPointer(&b.tag);
  b.depth = DepthOf(rb.transform());
  b.seen.Take(rb.transform());
  b.body->setWorldTransform(PoseOf(rb.transform()).ToBt());
  m.ApplyMass(b, true);
  m.ApplySettings(b);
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
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->state_) m.MarkDirty(*c->state_, false);
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  Impl& m = *impl_;
  BodyState* b = rb.state_;
  if (!b) return;
  m.TakeOut(*b);
  EraseValue(m.dirtyBodies, b);
  b->dirty = false;
  // Its colliders find their new owner (a parent body, or none) before the next step.
  for (ColliderState* c : b->triggers) {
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
  if (index + 1 != m.bodies.size()) {
    m.bodies[index] = std::move(m.bodies.back());
    m.bodies[index]->index = index;
  }
  m.bodies.pop_back();
  rb.state_ = nullptr;
  rb.physics_ = nullptr;
}

void PhysicsWorld::Add(Collider& collider) {
  Impl& m = *impl_;
  if (collider.state_) return;
  auto owned = std::make_unique<ColliderState>();
  ColliderState& c = *owned;
  c.collider = &collider;
  c.instanceId = collider.InstanceId();
  c.index = m.colliders.size();
  m.colliders.push_back(std::move(owned));
  collider.state_ = &c;
  collider.physics_ = this;
  // A degenerate shape is refused at once, so the log line comes with the call that made it.
  if (!m.Refuse(c, ProblemWith(collider.geometry(), collider.transform().lossyScale()))) m.MarkDirty(c, true);
}

void PhysicsWorld::Remove(Collider& collider) {
  Impl& m = *impl_;
  ColliderState* c = collider.state_;
  if (!c) return;
  m.Unplace(*c);
  m.DropPairs(c->instanceId);
  if (c->dirty) EraseValue(m.dirtyColliders, c);
  size_t index = c->index;
  if (index + 1 != m.colliders.size()) {
    m.colliders[index] = std::move(m.colliders.back());
    m.colliders[index]->index = index;
  }
  m.colliders.pop_back();
  collider.state_ = nullptr;
  collider.physics_ = nullptr;
}

void PhysicsWorld::MassChanged(Rigidbody& rb) {
  if (!rb.state_) return;
  impl_->ApplyMass(*rb.state_, true);
  // Dynamic and kinematic bodies meet different things: the pairs are sorted out again.
  impl_->RefilterBody(*rb.state_);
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
  if (!m.Refuse(*c, ProblemWith(collider.geometry(), collider.transform().lossyScale()))) m.MarkDirty(*c, true);
}

void PhysicsWorld::Changed(CharacterJoint& joint, bool frame) {
  if (frame) joint.framesKnown_ = false;
  JointState* j = joint.state_;
  if (!j) return;
  if (frame) impl_->DestroyConstraint(*j);
  else if (j->constraint) impl_->ApplyLimits(*j);
}

void PhysicsWorld::Add(CharacterJoint& joint) {
  Impl& m = *impl_;
  if (joint.state_) return;
  auto owned = std::make_unique<JointState>();
  JointState& j = *owned;
  j.joint = &joint;
  j.index = m.joints.size();
  j.pending = false;
  m.joints.push_back(std::move(owned));
  joint.state_ = &j;
  joint.physics_ = this;
  m.MarkPending(j);
}

void PhysicsWorld::Remove(CharacterJoint& joint) {
  Impl& m = *impl_;
  JointState* j = joint.state_;
  if (!j) return;
  m.DestroyConstraint(*j);
  EraseValue(m.pendingJoints, j);
  size_t index = j->index;
  if (index + 1 != m.joints.size()) {
    m.joints[index] = std::move(m.joints.back());
    m.joints[index]->index = index;
  }
  m.joints.pop_back();
  joint.state_ = nullptr;
  joint.physics_ = nullptr;
}

}  // namespace engine
