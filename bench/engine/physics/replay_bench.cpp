// A minute of level 10 as the built-in player plays it (chibis climbing as kinematic bones, falling
// as ragdolls, traps moving, balls thrown), recorded once, then replayed through the engine's physics
// world and through the physics library's own world built the same way. The ratio of the two is the
// engine's overhead in play; the target is at most 1.10.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/physics/level_ten_load.h"
#include "bench/engine/physics/physics_load.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using bench::LoadBody;
using bench::LoadEvent;
using bench::LoadJoint;
using bench::LoadShape;
using bench::PhysicsLoad;
using engine::Quat;
using engine::Vec3;
using Op = LoadEvent::Op;

constexpr double kWarmSeconds = 60;  // the field stands
constexpr double kSeconds = 60;

// Recorded on the first call and kept for the life of the program. The benchmark calls it ahead of
// its timing loop, so the recording is not timed, and the replays can hold references into it.
const PhysicsLoad& LevelTenLoad() {
  static const PhysicsLoad load = bench::RecordLevelTen(kWarmSeconds, kSeconds);
  return load;
}

// ---- through the engine ----

class EngineReplay {
 public:
  // The layer rules are set first, then all bodies are built, and the joints come in a second pass
  // because a joint may name a body that stands later in the list.
  explicit EngineReplay(const PhysicsLoad& load) : load_(load), physics_(*world_.GetSystem<engine::PhysicsWorld>()) {
    for (int a = 0; a < 32; ++a)
      for (int b = a; b < 32; ++b)
        if (load.ignored[a] & (1u << b)) physics_.IgnoreLayerCollision(a, b, true);
    bodies_.resize(load.bodies.size());
    for (size_t i = 0; i < load.bodies.size(); ++i) Build(load.bodies[i], bodies_[i]);
    for (size_t i = 0; i < load.bodies.size(); ++i)
      for (const LoadJoint& j : load.bodies[i].joints) Join(bodies_[i], j);
    physics_.SyncTransforms();
  }

  [[gnu::noinline]] void Step(size_t step) {
    // The events of a step are the half-open range between two neighbouring entries of stepStart,
    // which therefore needs one entry more than there are steps. They are applied before the
    // physics of the same step, as on the raw side.
    for (size_t e = load_.stepStart[step]; e < load_.stepStart[step + 1]; ++e) Apply(load_.events[e]);
    // Drives the physics world directly instead of through World::Step, so each call is one step
    // of the recorded length and the rest of the engine's frame is not measured.
    physics_.FixedStep(load_.step);
    physics_.AfterFixedStep();
  }
  size_t contacts() const { return physics_.contactCount(); }

 private:
  // The root carries the Rigidbody and the joints. Each variant is a child object with one set of
  // colliders, and Show keeps at most one of them active; -1 means that none has been shown yet.
  // The pointers do not own anything.
  struct Body {
    engine::GameObject* root = nullptr;
    engine::Rigidbody* rb = nullptr;
    std::vector<engine::GameObject*> variants;
    int variant = -1;
  };

  static void AddCollider(engine::GameObject& o, const LoadShape& s) {
    engine::Collider* c = nullptr;
    switch (s.geometry.kind) {
      case engine::ColliderGeometry::Kind::Box: {
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(s.geometry.size);
        c = &box;
        break;
      }
      case engine::ColliderGeometry::Kind::Sphere: {
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(s.geometry.radius);
        c = &sphere;
        break;
      }
      case engine::ColliderGeometry::Kind::Capsule: {
        auto& capsule = o.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(s.geometry.radius);
        capsule.SetHeight(s.geometry.height);
        capsule.SetDirection(s.geometry.direction);
        c = &capsule;
        break;
      }
    }
    c->SetIsTrigger(s.trigger);
  }

  void Build(const LoadBody& spec, Body& b) {
    b.root = &world_.CreateGameObject("Body");
    // Built inactive: the body takes part only after its first Enter event.
    b.root->SetActive(false);
    if (spec.rigid) {
      b.rb = &b.root->AddComponent<engine::Rigidbody>();
      b.rb->SetMass(spec.mass);
      b.rb->SetDrag(spec.drag);
      b.rb->SetAngularDrag(spec.angularDrag);
      b.rb->SetUseGravity(spec.useGravity);
    }
    for (const auto& variant : spec.variants) {
      engine::GameObject& v = world_.CreateGameObject("Colliders", &b.root->transform());
      v.SetActive(false);
      for (const LoadShape& s : variant) {
        engine::GameObject& o = world_.CreateGameObject("Collider", &v.transform());
        o.SetLayer(s.layer);
        // A static body gets no offset from its shape: the pose in the event places the collider
        // itself, and the raw side's Place does the same. For a rigid body the pose is the root's,
        // and each collider hangs from it at its own offset.
        if (spec.rigid) {
          o.transform().SetLocalPosition(s.position);
          o.transform().SetLocalRotation(s.rotation);
        }
        AddCollider(o, s);
      }
      b.variants.push_back(&v);
    }
  }

  void Join(Body& own, const LoadJoint& j) {
    auto& joint = own.root->AddComponent<engine::CharacterJoint>();
    joint.SetConnectedBody(bodies_[j.connected].rb);
    joint.SetAxis(j.axis);
    joint.SetSwingAxis(j.swingAxis);
    joint.SetAnchor(j.anchor);
    joint.SetLowTwistLimit(j.lowTwist);
    joint.SetHighTwistLimit(j.highTwist);
    joint.SetSwing1Limit(j.swing1);
    joint.SetSwing2Limit(j.swing2);
    joint.SetEnableProjection(j.projection);
    joint.SetProjectionDistance(j.projectionDistance);
  }

  // The old set is switched off before the new one is switched on, so two variants are never
  // active together. Asking for the one already shown changes nothing.
  void Show(Body& b, int variant) {
    if (b.variant == variant) return;
    if (b.variant >= 0) b.variants[static_cast<size_t>(b.variant)]->SetActive(false);
    b.variant = variant;
    b.variants[static_cast<size_t>(variant)]->SetActive(true);
  }

  void Apply(const LoadEvent& e) {
    Body& b = bodies_[e.body];
    engine::Transform& t = b.root->transform();
    switch (e.op) {
      // The pose, the shapes and the kinematic flag are set before the root is activated, so a
      // body coming in from outside appears in the right place with the right colliders.
      // Velocities are set for dynamic bodies only.
      case Op::Enter:
        t.SetPosition(e.position);
        t.SetRotation(e.rotation);
        Show(b, e.variant);
        if (b.rb) b.rb->SetIsKinematic(e.kinematic);
        b.root->SetActive(true);
        if (b.rb && !e.kinematic) {
          b.rb->SetVelocity(e.velocity);
          b.rb->SetAngularVelocity(e.angularVelocity);
        }
        break;
      case Op::Leave: b.root->SetActive(false); break;
      case Op::Teleport:
        t.SetPosition(e.position);
        t.SetRotation(e.rotation);
        break;
      // Unlike Teleport, this gives the body a pose to move to during the step. Target, Kinematic
      // and Velocity use rb unchecked, so the recording may send them to rigid bodies only.
      case Op::Target:
        b.rb->MovePosition(e.position);
        b.rb->MoveRotation(e.rotation);
        break;
      case Op::Kinematic:
        b.rb->SetIsKinematic(e.kinematic);
        if (!e.kinematic) {
          b.rb->SetVelocity(e.velocity);
          b.rb->SetAngularVelocity(e.angularVelocity);
        }
        break;
      case Op::Velocity:
        b.rb->SetVelocity(e.velocity);
        b.rb->SetAngularVelocity(e.angularVelocity);
        break;
      case Op::Shapes: Show(b, e.variant); break;
    }
  }

  // Held by reference, so the recording must outlive the replay.
  const PhysicsLoad& load_;
  engine::World world_;
  engine::PhysicsWorld& physics_;
  std::vector<Body> bodies_;
};

// ---- the physics library alone ----

// The engine's settings, mirrored so both sides simulate the same world.
constexpr float kFriction = 0.7746f;
constexpr float kLinearSleep = 0.4f, kAngularSleep = 0.5f;
constexpr float kJointLinearErp = 0.8f;
constexpr int kPoolSize = 1024;

struct RawBody;

// What the pair filter reads: the engine's rule, in the library's terms.
struct Tag {
  // Null for a static object. A body's own tag and those of its triggers name the same body, which
  // is how Meets keeps them apart.
  RawBody* body = nullptr;
  // One bit per layer: layers are those the object's shapes lie on, meets those it may touch. A
  // body with several solids has the bits of all of them.
  uint32_t layers = 0, meets = 0;
  bool trigger = false, dynamic = false, active = false;
};

// Two shapes of one body never meet. A pair with a trigger needs a rigid body on at least one
// side, kinematic or not, while two solids need a dynamic one, so a kinematic bone and a static
// wall make no pair. Last come the layers: if a may not meet layer 5, bit 5 of a.meets is clear
// and b.layers = 32 gives 0.
bool Meets(const Tag& a, const Tag& b) {
  if (!a.active || !b.active) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) {
    if (!a.body && !b.body) return false;
  } else if (!a.dynamic && !b.dynamic) {
    return false;
  }
  // Looking from a's side alone is enough as long as the recorded table is symmetric, that is,
  // ignored[a] has bit b exactly when ignored[b] has bit a.
  return (a.meets & b.layers) != 0;
}

// Every object added to the world must have a Tag as its user pointer, since it is read here
// without a check. The last two tests drop bodies joined to each other.
bool Allowed(const btCollisionObject* a, const btCollisionObject* b) {
  return Meets(*static_cast<const Tag*>(a->getUserPointer()), *static_cast<const Tag*>(b->getUserPointer())) &&
         a->checkCollideWith(b) && b->checkCollideWith(a);
}

struct Filter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return Allowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                   static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Asked again for cached pairs in every step. That matters for joints: Enter puts a body in the
// world, where pairs may form at once, and BuildJoint joins it to its neighbour only later; from
// then on such a pair is refused here.
struct Dispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && Allowed(a, b);
  }
};

// Box sizes are halved for Bullet, and a capsule loses its two caps: height 1 and radius 0.2 leave
// a cylinder of 0.6. If nothing is left, as with height 0.2 and radius 0.15, the capsule becomes a
// sphere of the same radius.
std::unique_ptr<btCollisionShape> ShapeOf(const engine::ColliderGeometry& g) {
  switch (g.kind) {
    case engine::ColliderGeometry::Kind::Box: return std::make_unique<btBoxShape>(engine::ToBt(g.size * 0.5f));
    case engine::ColliderGeometry::Kind::Sphere: return std::make_unique<btSphereShape>(g.radius);
    case engine::ColliderGeometry::Kind::Capsule: {
      float cylinder = g.height - 2 * g.radius;
      if (cylinder <= 0) return std::make_unique<btSphereShape>(g.radius);
      if (g.direction == 0) return std::make_unique<btCapsuleShapeX>(g.radius, cylinder);
      if (g.direction == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, cylinder);
      return std::make_unique<btCapsuleShape>(g.radius, cylinder);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

// Used to share a body's mass among its solids. A capsule counts as a cylinder plus one whole
// sphere: radius 0.5 and height 2 give 0.785 + 0.524 = 1.309.
float Volume(const engine::ColliderGeometry& g) {
  constexpr float kPi = 3.14159265f;
  switch (g.kind) {
    case engine::ColliderGeometry::Kind::Box: return g.size.x * g.size.y * g.size.z;
    case engine::ColliderGeometry::Kind::Sphere: return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
    case engine::ColliderGeometry::Kind::Capsule: {
      float r = g.radius, cylinder = std::max(0.0f, g.height - 2 * r);
      return kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
    }
  }
  return 0;
}

// Turns drag into the damping for which Bullet's (1 - damping)^step equals 1 - drag * step: drag 1
// at step 0.02 gives 1 - 0.98^50, about 0.636. Once drag * step reaches 1 the result is 1, a full
// stop in a single step, which also keeps pow away from a negative base.
float Damping(float drag, float step) {
  if (drag <= 0) return 0;
  float keep = 1 - drag * step;
  return keep <= 0 ? 1 : 1 - std::pow(keep, 1 / step);
}

// A trigger of a rigid body is a collision object of its own, moved along in Step. local is its
// pose in the body's object frame, not in the centre of mass frame. The object points at the shape
// and the tag beside it, so a RawTrigger stays at one address on the heap.
struct RawTrigger {
  std::unique_ptr<btCollisionShape> shape;
  btCollisionObject object;
  btTransform local;
  Tag tag;
};

// com is the centre of mass frame seen from the object's frame, and unitInertia is the inertia for
// a mass of 1. Without solids, shape points to the empty member of the same struct, so a variant
// must not be copied or moved; unique_ptr keeps it in place.
struct RawVariant {
  std::vector<std::unique_ptr<btCollisionShape>> solids;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  btCollisionShape* shape = &empty;
  btTransform com = btTransform::getIdentity();
  btVector3 unitInertia{0.1f, 0.1f, 0.1f};
  uint32_t layers = 0;
  std::vector<std::unique_ptr<RawTrigger>> triggers;
};

struct RawJoint;

struct RawBody {
  const LoadBody* spec = nullptr;
  std::unique_ptr<btRigidBody> body;         // rigid
  std::unique_ptr<btCollisionObject> fixed;  // static
  Tag tag;
  std::vector<std::unique_ptr<RawVariant>> variants;
  int variant = 0;
  bool kinematic = false;
  bool inWorld = false;
  bool parked = false;  // kinematic and touching nothing: kept out of the world, as the engine does
  // A joint is listed at both of its ends, so either body can take it down on leaving and ask for
  // it again on entering.
  std::vector<RawJoint*> joints;
};

// The constraint exists only while both ends are in the world. The two frames are kept in object
// space and survive it, so a joint built again has the same rest pose.
struct RawJoint {
  RawBody* own = nullptr;
  RawBody* connected = nullptr;
  const LoadJoint* spec = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  bool framesKnown = false;
  btTransform frameInOwn, frameInConnected;
};

class RawReplay {
 public:
  explicit RawReplay(const PhysicsLoad& load) : load_(load) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<Dispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity({0, -9.81f, 0});
    // Bullet now skips the bounding boxes of inactive objects, which is why Place has to refresh
    // the box of a static body it moves.
    world_->setForceUpdateAllAabbs(false);
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    for (int a = 0; a < 32; ++a) allowed_[a] = ~load.ignored[a];

    // Sized once, before any pointer into it is taken: joints, tags and user pointers refer to the
    // elements, and a later reallocation would leave them dangling.
    bodies_.resize(load.bodies.size());
    for (size_t i = 0; i < load.bodies.size(); ++i) Build(load.bodies[i], bodies_[i]);
    for (size_t i = 0; i < load.bodies.size(); ++i) {
      for (const LoadJoint& j : load.bodies[i].joints) {
        auto joint = std::make_unique<RawJoint>();
        joint->own = &bodies_[i];
        joint->connected = &bodies_[j.connected];
        joint->spec = &j;
        joint->own->joints.push_back(joint.get());
        joint->connected->joints.push_back(joint.get());
        joints_.push_back(std::move(joint));
      }
    }
  }

  // Constraints are removed while their bodies are alive, then Leave takes out the bodies and
  // triggers. The world owns none of them, so it must let go of them before the members are
  // destroyed.
  ~RawReplay() {
    for (auto& j : joints_)
      if (j->constraint) world_->removeConstraint(j->constraint.get());
    for (auto& b : bodies_) Leave(b);
  }

  [[gnu::noinline]] void Step(size_t step) {
    for (size_t e = load_.stepStart[step]; e < load_.stepStart[step + 1]; ++e) Apply(load_.events[e]);
    // Joints wait until all events of the step are applied, so that both ends have their pose and
    // are in the world. A joint queued by both ends is built at the first entry and skipped at the
    // second.
    for (RawJoint* j : pending_) BuildJoint(*j);
    pending_.clear();
    // Triggers ride along with their bodies.
    for (RawBody& b : bodies_) {
      if (!b.inWorld || !b.body) continue;
      RawVariant& v = *b.variants[static_cast<size_t>(b.variant)];
      if (v.triggers.empty()) continue;
      // A body's transform is that of its centre of mass. Undoing com gives the object's pose, and
      // local then places the trigger where the body stands as the step begins.
      btTransform objectWorld = b.body->getWorldTransform() * v.com.inverse();
      for (auto& t : v.triggers) t->object.setWorldTransform(objectWorld * t->local);
    }
    // With zero substeps allowed, Bullet takes one step of exactly this length.
    world_->stepSimulation(load_.step, 0);
  }
  size_t contacts() const { return static_cast<size_t>(dispatcher_->getNumManifolds()); }

 private:
  // Gathers what any of the given layers may touch: for layers 2 and 5, a mask of 36, the result
  // is allowed_[2] | allowed_[5].
  uint32_t MeetsOf(uint32_t layers) const {
    uint32_t meets = 0;
    for (int l = 0; l < 32; ++l)
      if (layers & (1u << l)) meets |= allowed_[l];
    return meets;
  }

  void Build(const LoadBody& spec, RawBody& b) {
    b.spec = &spec;
    for (const auto& shapes : spec.variants) {
      auto v = std::make_unique<RawVariant>();
      std::vector<const LoadShape*> solids;
      for (const LoadShape& s : shapes) {
        // Only triggers on rigid bodies become separate objects. A static body's trigger goes on
        // to the solids, and Enter gives it the flag that switches off contact response.
        if (s.trigger && spec.rigid) {
          auto t = std::make_unique<RawTrigger>();
          t->shape = ShapeOf(s.geometry);
          t->local = engine::ToBt(s.position, s.rotation);
          t->object.setCollisionShape(t->shape.get());
          t->object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
          t->object.setFriction(kFriction);
          t->tag = {&b, 1u << s.layer, MeetsOf(1u << s.layer), true, false, true};
          t->object.setUserPointer(&t->tag);
          v->triggers.push_back(std::move(t));
          continue;
        }
        solids.push_back(&s);
        v->solids.push_back(ShapeOf(s.geometry));
        v->layers |= 1u << s.layer;
      }
      // A single solid is used directly, without a compound around it: the centre of mass frame is
      // then the solid's own pose, rotation included.
      if (solids.size() == 1) {
        v->shape = v->solids[0].get();
        v->com = engine::ToBt(solids[0]->position, solids[0]->rotation);
        v->shape->calculateLocalInertia(1, v->unitInertia);
      } else if (solids.size() > 1) {
        v->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
        std::vector<btScalar> masses;
        float total = 0;
        for (size_t i = 0; i < solids.size(); ++i) {
          v->compound->addChildShape(engine::ToBt(solids[i]->position, solids[i]->rotation), v->solids[i].get());
          masses.push_back(Volume(solids[i]->geometry));
          total += masses.back();
        }
        // Shares of the mass by volume, adding up to 1 so that the resulting inertia is for a unit
        // mass: volumes 3 and 1 become 0.75 and 0.25. Without any volume, all solids get equal
        // shares.
        for (btScalar& m : masses) m = total > 0 ? m / total : 1.0f / static_cast<float>(masses.size());
        // Yields the common centre of mass and the principal axes as com. Bullet wants a body's
        // shape centred there with a diagonal inertia, so the children are then expressed in that
        // frame; the compound's bounds are recomputed once, with the last child.
        v->compound->calculatePrincipalAxisTransform(masses.data(), v->com, v->unitInertia);
        btTransform toPrincipal = v->com.inverse();
        for (size_t i = 0; i < solids.size(); ++i)
          v->compound->updateChildTransform(static_cast<int>(i),
                                            toPrincipal * engine::ToBt(solids[i]->position, solids[i]->rotation),
                                            i + 1 == solids.size());
        v->shape = v->compound.get();
      }
      b.variants.push_back(std::move(v));
    }
    // A body seen only as the far end of a joint never joined the world: it has no colliders.
    if (b.variants.empty()) b.variants.push_back(std::make_unique<RawVariant>());
    if (spec.rigid) {
      // Shape and inertia are placeholders here: Enter sets both from the current variant each
      // time the body goes into the world.
      btRigidBody::btRigidBodyConstructionInfo info(spec.mass, nullptr, b.variants[0]->shape, {0.1f, 0.1f, 0.1f});
      info.m_friction = kFriction;
      info.m_linearSleepingThreshold = kLinearSleep;
      info.m_angularSleepingThreshold = kAngularSleep;
      b.body = std::make_unique<btRigidBody>(info);
      b.tag.body = &b;
      b.body->setUserPointer(&b.tag);
    } else {
      b.fixed = std::make_unique<btCollisionObject>();
      b.fixed->setFriction(kFriction);
      b.fixed->setUserPointer(&b.tag);
    }
  }

  // The reverse of Place, for rigid bodies only: Place stores object * com, so multiplying by the
  // inverse of com gives the object's pose back.
  btTransform ObjectPose(const RawBody& b) const {
    return b.body->getWorldTransform() * b.variants[static_cast<size_t>(b.variant)]->com.inverse();
  }

  // Expects the body to be out of the world, with variant, kinematic and pose already set.
  // Everything the pair filter reads must be in place before the object is added, since pairs may
  // be formed at that moment.
  void Enter(RawBody& b) {
    RawVariant& v = *b.variants[static_cast<size_t>(b.variant)];
    if (!b.body) {
      const LoadShape& s = b.spec->variants[static_cast<size_t>(b.variant)][0];
      b.fixed->setCollisionShape(v.solids[0].get());
      b.fixed->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      b.tag = {nullptr, 1u << s.layer, MeetsOf(1u << s.layer), s.trigger, false, true};
      // A solid static object sleeps, so Bullet skips its pairs with sleeping bodies. A trigger
      // stays active and goes on being tested against bodies at rest inside it.
      b.fixed->forceActivationState(s.trigger ? ACTIVE_TAG : ISLAND_SLEEPING);
      world_->addCollisionObject(b.fixed.get());
      b.inWorld = true;
      return;
    }
    // A parked body can touch nothing, so it is not added and its joints are not built; Leave and
    // Shapes still treat it as present.
    if (b.kinematic && v.solids.empty() && v.triggers.empty()) {
      b.parked = true;
      return;
    }
    btRigidBody& body = *b.body;
    const LoadBody& spec = *b.spec;
    body.setCollisionShape(v.shape);
    if (b.kinematic) {
      // Setting a mass of 0 makes Bullet mark the body as static, so the next statement clears
      // that flag again and marks it as kinematic.
      body.setMassProps(0, {0, 0, 0});
      body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setLinearVelocity({0, 0, 0});
      body.setAngularVelocity({0, 0, 0});
      // Keeps a kinematic body from falling asleep while it stands still between targets.
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body.setCollisionFlags(body.getCollisionFlags() &
                             ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
      body.setMassProps(spec.mass, v.unitInertia * spec.mass);
      // activate cannot leave DISABLE_DEACTIVATION, so a body that was kinematic before needs the
      // state forced, or it would never sleep again.
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    body.updateInertiaTensor();
    if (spec.useGravity) {
      // addRigidBody gives the world's gravity to every dynamic body without this flag, so it must
      // be settled before the body is added. Bullet stores gravity as a force, so the mass has to
      // be set earlier still.
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity({0, -9.81f, 0});
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity({0, 0, 0});
    }
    body.setDamping(Damping(spec.drag, load_.step), Damping(spec.angularDrag, load_.step));
    b.tag.layers = v.layers;
    b.tag.meets = MeetsOf(v.layers);
    b.tag.dynamic = !b.kinematic;
    b.tag.active = !v.solids.empty();
    world_->addRigidBody(&body);
    for (auto& t : v.triggers) {
      t->object.setWorldTransform(body.getWorldTransform() * v.com.inverse() * t->local);
      t->object.forceActivationState(ACTIVE_TAG);
      world_->addCollisionObject(&t->object);
    }
    b.inWorld = true;
    for (RawJoint* j : b.joints) pending_.push_back(j);
  }

  // Must run while b.variant still names the variant that was entered, since it is that one's
  // triggers that are removed. Constraints are destroyed, but their frames stay in the RawJoint.
  // For a body that is parked or absent, it just clears parked.
  void Leave(RawBody& b) {
    b.parked = false;
    if (!b.inWorld) return;
    b.inWorld = false;
    if (!b.body) {
      world_->removeCollisionObject(b.fixed.get());
      return;
    }
    for (RawJoint* j : b.joints) {
      if (!j->constraint) continue;
      world_->removeConstraint(j->constraint.get());
      j->constraint.reset();
    }
    for (auto& t : b.variants[static_cast<size_t>(b.variant)]->triggers) world_->removeCollisionObject(&t->object);
    world_->removeRigidBody(b.body.get());
  }

  void BuildJoint(RawJoint& j) {
    // If one end is missing the joint is dropped from the queue without harm: that end's own Enter
    // will queue it again.
    if (j.constraint || !j.own->inWorld || !j.connected->inWorld) return;
    const LoadJoint& spec = *j.spec;
    // The connected body's frame is taken from the poses at the first build. Later builds reuse
    // it, so a ragdoll that re-enters in a bent pose keeps its original rest pose and limits.
    if (!j.framesKnown) {
      btTransform ownPose = ObjectPose(*j.own);
      Vec3 x = spec.axis.Normalized();
      if (x.SqrLength() == 0) x = {1, 0, 0};
      Vec3 y = (spec.swingAxis - x * Vec3::Dot(spec.swingAxis, x)).Normalized();
      // A swing axis parallel to the twist axis leaves nothing after the projection, so another
      // perpendicular is chosen. With both axes up, x.y is 1, Right is used instead, and y becomes
      // (0, 0, -1).
      if (y.SqrLength() == 0) y = Vec3::Cross(x, std::fabs(x.y) < 0.9f ? Vec3::Up() : Vec3::Right()).Normalized();
      Vec3 z = Vec3::Cross(x, y);
      btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
      j.frameInOwn = btTransform(basis, engine::ToBt(spec.anchor));
      j.frameInConnected = ObjectPose(*j.connected).inverse() * (ownPose * j.frameInOwn);
      j.framesKnown = true;
    }
    // The stored frames are in object space, while Bullet measures from the centre of mass, which
    // differs between variants, so they are converted for the current variant at every build.
    btTransform frameA = j.own->variants[static_cast<size_t>(j.own->variant)]->com.inverse() * j.frameInOwn;
    btTransform frameB =
        j.connected->variants[static_cast<size_t>(j.connected->variant)]->com.inverse() * j.frameInConnected;
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*j.own->body, *j.connected->body, frameA, frameB,
                                                                    RO_XZY);
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    c.setLinearLowerLimit({0, 0, 0});
    c.setLinearUpperLimit({0, 0, 0});
    // Limits given the wrong way round are swapped, 70 and -20 becoming -20 to 70, because Bullet
    // takes a lower limit above the upper one as a free axis.
    float low = std::clamp(std::min(spec.lowTwist, spec.highTwist), -180.0f, 180.0f);
    float high = std::clamp(std::max(spec.lowTwist, spec.highTwist), -180.0f, 180.0f);
    float swing1 = std::clamp(spec.swing1, 0.0f, 180.0f);
    // Z is the middle angle of the RO_XZY order, which only runs from -90 to 90 degrees, hence the
    // tighter bound than for the first swing.
    float swing2 = std::clamp(spec.swing2, 0.0f, 90.0f);
    constexpr float d = engine::math::kDeg2Rad;
    c.setAngularLowerLimit({low * d, -swing1 * d, -swing2 * d});
    c.setAngularUpperLimit({high * d, swing1 * d, swing2 * d});
    for (int axis = 0; axis < 3; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kJointLinearErp, axis);
    world_->addConstraint(&c, true);
  }

  void Place(RawBody& b, const LoadEvent& e, bool teleport) {
    btTransform objectWorld = engine::ToBt(e.position, e.rotation);
    if (!b.body) {
      b.fixed->setWorldTransform(objectWorld);
      if (b.inWorld) world_->updateSingleAabb(b.fixed.get());
      return;
    }
    btTransform com = objectWorld * b.variants[static_cast<size_t>(b.variant)]->com;
    b.body->setWorldTransform(com);
    // Bullet derives a kinematic body's velocity from the distance between its interpolation
    // transform and its new one. Moving both makes a teleport a jump without speed; leaving the
    // old one makes a target a motion: 0.1 in a step of 0.02 s pushes other bodies at 5 per
    // second.
    if (teleport) b.body->setInterpolationWorldTransform(com);
    if (!b.kinematic) b.body->activate(true);
  }

  void Apply(const LoadEvent& e) {
    RawBody& b = bodies_[e.body];
    switch (e.op) {
      case Op::Enter:
        // Leaves first, with the old variant still set, and is placed before it enters, so it is
        // added to the broadphase at its new pose.
        Leave(b);
        b.variant = e.variant;
        b.kinematic = e.kinematic;
        Place(b, e, true);
        Enter(b);
        if (b.body && !b.kinematic) {
          b.body->setLinearVelocity(engine::ToBt(e.velocity));
          b.body->setAngularVelocity(engine::ToBt(e.angularVelocity));
        }
        break;
      case Op::Leave: Leave(b); break;
      case Op::Teleport: Place(b, e, true); break;
      case Op::Target: Place(b, e, false); break;
      case Op::Kinematic:
        // A change between kinematic and dynamic goes through the world's door again, because
        // mass, flags and filter tag are all set in Enter. The joints are rebuilt later in the
        // same step.
        Leave(b);
        b.kinematic = e.kinematic;
        Enter(b);
        if (!b.kinematic) {
          b.body->setLinearVelocity(engine::ToBt(e.velocity));
          b.body->setAngularVelocity(engine::ToBt(e.angularVelocity));
        }
        break;
      case Op::Velocity:
        b.body->setLinearVelocity(engine::ToBt(e.velocity));
        b.body->setAngularVelocity(engine::ToBt(e.angularVelocity));
        // Setting a velocity does not wake a sleeping body, so it is woken here.
        b.body->activate(true);
        break;
      case Op::Shapes: {
        // Read before Leave, which clears both flags. A body outside the world just changes its
        // variant and stays out.
        const bool was = b.inWorld || b.parked;
        // Taken with the old variant's com and applied again with the new one's, so the object
        // stays where it is although its centre of mass may shift.
        btTransform objectWorld = ObjectPose(b);
        Leave(b);
        b.variant = e.variant;
        btTransform com = objectWorld * b.variants[static_cast<size_t>(b.variant)]->com;
        b.body->setWorldTransform(com);
        b.body->setInterpolationWorldTransform(com);
        if (was) Enter(b);
        break;
      }
    }
  }

  // The order of these members is also the order of teardown in reverse: constraints are destroyed
  // before the bodies they refer to, and the world before the parts it was given.
  const PhysicsLoad& load_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  Filter filter_;
  uint32_t allowed_[32] = {};
  std::vector<RawBody> bodies_;
  std::vector<std::unique_ptr<RawJoint>> joints_;
  std::vector<RawJoint*> pending_;
};

// CPU time of this thread: on a shared machine the wall clock also counts the time other processes
// had the core, which is noise in a ratio.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both sides in turn on the same recording, so the ratio compares runs made under the same load; the
// figure is the median of the ratios of each turn.
void BM_LevelTenReplayEngineOverLibrary(benchmark::State& state) {
  const PhysicsLoad& load = LevelTenLoad();
  double raw = 0, through = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    double rawTurn = 0;
    {
      // The block ends the raw replay before the engine's is built, and construction and teardown
      // of both stay outside the clock readings.
      RawReplay replay(load);
      const double start = ThreadSeconds();
      for (size_t i = 0; i < load.steps(); ++i) replay.Step(i);
      rawTurn = ThreadSeconds() - start;
    }
    EngineReplay replay(load);
    const double start = ThreadSeconds();
    for (size_t i = 0; i < load.steps(); ++i) replay.Step(i);
    const double seconds = ThreadSeconds() - start;
    raw += rawTurn;
    through += seconds;
    // One ratio per turn, so that a turn disturbed by the machine spoils a single entry and not
    // the median.
    ratios.push_back(seconds / rawTurn);
    // Just the engine's time is reported as the iteration's; the library's is in the counters.
    state.SetIterationTime(seconds);
  }
  std::sort(ratios.begin(), ratios.end());
  // Touching pairs summed over the replay on each side (untimed): equal loads give close figures.
  {
    // New replays on both sides, stepped in lockstep from the start of the recording, so the
    // counts belong to the same steps.
    RawReplay raw(load);
    EngineReplay engine(load);
    double rawContacts = 0, engineContacts = 0;
    for (size_t i = 0; i < load.steps(); ++i) {
      raw.Step(i);
      engine.Step(i);
      rawContacts += static_cast<double>(raw.contacts());
      engineContacts += static_cast<double>(engine.contacts());
    }
    // At least 1, so an empty recording does not divide by zero.
    const double n = std::max<double>(1, static_cast<double>(load.steps()));
    state.counters["library_contacts"] = rawContacts / n;
    state.counters["engine_contacts"] = engineContacts / n;
  }
  const double steps = static_cast<double>(state.iterations()) * static_cast<double>(load.steps());
  // After sorting, the middle entry is the median: with nine turns, index 4, the fifth smallest.
  state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["ratio_min"] = ratios.empty() ? 0 : ratios.front();
  state.counters["ratio_max"] = ratios.empty() ? 0 : ratios.back();
  state.counters["library_us_per_step"] = raw / steps * 1e6;
  state.counters["engine_us_per_step"] = through / steps * 1e6;
  state.counters["bodies"] = static_cast<double>(load.bodies.size());
  state.counters["events_per_step"] =
      static_cast<double>(load.events.size()) / std::max<double>(1, static_cast<double>(load.steps()));
}
BENCHMARK(BM_LevelTenReplayEngineOverLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
