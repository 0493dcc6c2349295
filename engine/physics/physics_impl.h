#pragma once
// The physics world's insides, shared by its files (registration, the sync, contacts, queries);
// only the engine's physics files include this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace engine {

class GameObject;
class Transform;

namespace physics_detail {

// Friction of every surface; the library multiplies the two sides, so two surfaces meet at 0.6.
inline constexpr float kFriction = 0.7746f;
inline constexpr float kLinearSleep = 0.4f;   // m/s
inline constexpr float kAngularSleep = 0.5f;  // rad/s
// Longer rays lose precision in single precision; 10 km is far beyond any level.
inline constexpr float kMaxRayLength = 10000.0f;
// Joints pull their anchor together harder than the library's default, so a hard hit does not tear
// them apart.
inline constexpr float kJointLinearErp = 0.8f;
// Pooled contact pairs: ten levels played by the built-in player keep at most 177 at once (seeds 3,
// 5 and 7), so this leaves twice that to spare without touching a megabyte of pool at start-up;
// past it the library takes blocks from the heap and plays on the same.
inline constexpr int kPoolSize = 384;

// Heap blocks the library has taken (blocks it gave back and took again not counted), through its
// allocator hook.
void InstallAllocationCounter();
uint64_t LibraryAllocations();
btDefaultCollisionConstructionInfo PoolInfo();

inline const ObjectTag& TagOf(const btCollisionObject* object) {
  return *static_cast<const ObjectTag*>(object->getUserPointer());
}

inline bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  return Meets(TagOf(a), TagOf(b)) && a->checkCollideWith(b) && b->checkCollideWith(a);
}

// Keeps pairs that can never touch out of the pair cache.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Static solids and kinematic bodies never meet one another; their broadphase groups say so
    // without a look at the objects (most of the pairs a moving trap or a resting field offers).
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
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
ColliderState* ColliderOf(const ObjectTag& tag, int childIndex);

WorldPose PoseOf(const Transform& t);
void SetWorldPose(Transform& t, Vec3 position, Quat rotation);
int DepthOf(const Transform& t);
bool Finite(Vec3 v);

// shapes
// Empty when the shape can be built; else what is wrong with it.
std::string ProblemWith(const ColliderGeometry& g, Vec3 scale);
std::unique_ptr<btCollisionShape> BuildShape(const ColliderGeometry& g, Vec3 scale);
float Volume(const ColliderGeometry& g, Vec3 scale);
bool SameGeometry(const ColliderGeometry& a, const ColliderGeometry& b);
bool SameTransform(const btTransform& a, const btTransform& b);

// Damping per second that keeps (1 - drag * step) of the velocity each step.
float DampingFor(float drag, float step);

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

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& o)
      : owner(o),
        configuration(PoolInfo()),
        dispatcher(&configuration),
        world(&dispatcher, &broadphase, &solver, &configuration) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // The step refreshes the bounding boxes of awake objects only; a static one is refreshed when it is
    // moved. Static and sleeping objects so settle in the broadphase's tree of the fixed, and a moved
    // object's query walks a small tree of movers (the blocks that move takes come from the library's
    // free lists).
    world.setForceUpdateAllAabbs(false);
    world.setGravity(ToBt(o.gravity_));
    for (uint32_t& row : allowed) row = 0xFFFFFFFFu;
    // Room for the trigger overlaps of a busy level, so that a step with more of them adds nothing.
    overlapping.reserve(kTriggerPairRoom);
    previous.reserve(kTriggerPairRoom);
    entered.reserve(kTriggerPairRoom);
    receivers.reserve(kTriggerPairRoom);
    // Room for the busiest level (about 250 bodies and as many colliders at once, pooled ones
    // coming and going), so that a new high of them in play adds nothing.
    bodies.reserve(kEntryRoom);
    writeOrder.reserve(kEntryRoom);
    dirtyBodies.reserve(kEntryRoom);
    colliders.reserve(kEntryRoom);
    dirtyColliders.reserve(kEntryRoom);
    joints.reserve(kEntryRoom);
    pendingJoints.reserve(kEntryRoom);
    moves.notes.reserve(2 * kEntryRoom);
    targets.reserve(kEntryRoom);
    triggerBodies.reserve(kEntryRoom);
  }
  ~Impl();

  static constexpr size_t kTriggerPairRoom = 512;
  static constexpr size_t kEntryRoom = 512;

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
  // Shells of colliders that left, reused so a chibi's colliders coming and going take no heap block.
  std::vector<std::unique_ptr<ColliderState>> spareColliders;
  // Entries of bodies and joints that left, kept for the next ones (ragdolls rejoin at every fall).
  std::vector<std::unique_ptr<BodyState>> spareBodies;
  std::vector<std::unique_ptr<JointState>> spareJoints;
  std::vector<Collider*> below;  // scratch: colliders below a new body
  std::vector<std::unique_ptr<JointState>> joints;
  std::vector<ColliderState*> dirtyColliders;
  std::vector<BodyState*> dirtyBodies;
  std::vector<JointState*> pendingJoints;
  MoveQueue moves;
  std::vector<BodyState*> targets;        // bodies with a kinematic target for the next step
  std::vector<BodyState*> triggerBodies;  // bodies with trigger colliders, moved along each step
  uint32_t allowed[32];  // bit b of row a: layers a and b meet
  // Something joined the world or a joint began waiting since the waiting joints were last tried.
  bool retryJoints = false;
  bool orderDirty = false;
  bool refilterAll = false;
  // A body was moved since the bounding boxes were last brought up to date.
  bool boundsStale = false;
  float stepDelta = 0.02f;
  uint64_t nextSequence = 1;

  // Trigger overlaps of this step and the last, and those that began in this step.
  std::vector<TriggerPair> overlapping;
  std::vector<TriggerPair> previous;
  std::vector<TriggerPair> entered;
  std::vector<ObjectId> receivers;

  // registration
  void Watch(MoveNote& note, Transform& t);
  void Unwatch(MoveNote& note);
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
  // A joint holds it to a dynamic body: it must stay in the world even when it touches nothing.
  bool HoldsDynamic(const BodyState& b) const;
  // Bodies waiting outside the world that a joint ties to `rb` (turned dynamic), or the joint's ends
  // (added or reconnected), are brought in to be looked at again.
  void UnparkJoinedTo(const Rigidbody& rb);
  void UnparkEnds(CharacterJoint& joint);
  bool BuildJoint(JointState& j);
  void ApplyLimits(JointState& j);
  void Look(BodyState& b);
  void Look(ColliderState& c);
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

}  // namespace engine
