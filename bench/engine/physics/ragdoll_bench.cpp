// 60 ragdolls of 11 bodies and 10 joints falling onto a floor: stepped through the engine (objects,
// components, World::Step) and as the same physics world driven directly. The ratio of the two is
// the engine's overhead; the target is at most 1.25.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/physics/ragdoll_chain.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using bench::BoneSpec;
using engine::Vec3;

constexpr int kSteps = 150;  // 3 s: the fall, the landing, the tumble
// The raw side steps by this length and derives its damping from it, so the checksums can agree
// only if the engine's fixed step is just as long.
constexpr float kStep = 0.02f;
// The engine's settings, mirrored so both sides simulate the same world.
constexpr float kFriction = 0.7746f;
// Bullet lets a body fall asleep after its speeds stay under both thresholds for a while. With
// different values the two piles would go to sleep at different moments and the timings would no
// longer cover the same work.
constexpr float kLinearSleep = 0.4f, kAngularSleep = 0.5f;
constexpr float kJointLinearErp = 0.8f;
constexpr int kPoolSize = 8192;

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

float AngularDamping(float drag, float step) { return 1 - std::pow(1 - drag * step, 1 / step); }

// The engine keeps pairs that never touch (bodies joined to each other) out of the pair cache; so
// does the direct side, or the two would hold different pairs and part ways after the first contact.
struct JoinedPairsApart final : btOverlapFilterCallback {
  // A callback installed in the pair cache replaces Bullet's own group and mask test, so this is
  // the whole rule for which pairs are kept. Both directions are asked because each body holds its
  // own list of bodies to ignore, filled when addConstraint is called with true.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return a->checkCollideWith(b) && b->checkCollideWith(a);
  }
};

// ---- the physics world alone ----

class RawScene {
 public:
  explicit RawScene(int ragdolls = bench::kRagdolls) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity({0, -9.81f, 0});
    // Installed before the first object is added, because the cache asks the filter when a pair is
    // created and does not go back over pairs it already holds.
    world_->getPairCache()->setOverlapFilterCallback(&filter_);

    // btBoxShape takes half extents: 20 x 0.5 x 20 is the 40 x 1 x 40 box of EngineScene. Centred
    // at y = -0.5, its top face lies at y = 0.
    floorShape_ = std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20));
    floor_ = std::make_unique<btCollisionObject>();
    floor_->setCollisionShape(floorShape_.get());
    floor_->setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    floor_->setFriction(kFriction);
    // Bullet skips a pair when neither object is active, so with the floor asleep, a ragdoll that
    // has gone to sleep on it costs no more contact work.
    floor_->forceActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(floor_.get());

    for (int i = 0; i < ragdolls; ++i) AddRagdoll(bench::DropOf(i));
    // As the engine does: every body first, then the joints between them.
    for (auto& joint : joints_) world_->addConstraint(joint.get(), true);
  }

  ~RawScene() {
    // The world holds plain pointers and owns none of these. Joints go first, since removing one
    // also updates the two bodies it refers to, which must still be alive.
    for (auto& c : joints_) world_->removeConstraint(c.get());
    for (auto& b : bodies_) world_->removeRigidBody(b.get());
    world_->removeCollisionObject(floor_.get());
  }

  // With zero substeps allowed, Bullet takes exactly one step of the length given, with no
  // accumulator and no interpolation, so kSteps calls are kSteps steps.
  void Step() { world_->stepSimulation(kStep, 0); }
  // Sum of the pelvis heights: equal on both sides when they simulate the same world.
  double Checksum() const {
    double sum = 0;
    // AddRagdoll appends eleven bodies per ragdoll in table order, the pelvis first, so the
    // pelvises sit at 0, 11, 22 and so on. The pelvis collider is centred on its bone, so the
    // body's origin is the bone's position.
    for (size_t i = 0; i < bodies_.size(); i += 11) sum += bodies_[i]->getWorldTransform().getOrigin().y();
    return sum;
  }

 private:
  void AddRagdoll(const bench::Drop& drop) {
    const auto& bones = bench::Ragdoll();
    Vec3 position[11];
    Vec3 center[11];
    btRigidBody* body[11];
    for (size_t b = 0; b < bones.size(); ++b) {
      const BoneSpec& spec = bones[b];
      // Parents stand before their children in the table, so position, center and body of the
      // parent are already filled in. Bones start unturned, so adding offsets is enough: the left
      // knee lands at (-0.1, -0.1, 0) + (0, -0.45, 0) = (-0.1, -0.55, 0) from the drop position.
      position[b] = (spec.parent < 0 ? drop.position : position[spec.parent]) + spec.local;
      std::unique_ptr<btCollisionShape> shape;
      switch (spec.shape) {
        case BoneSpec::Shape::Box: shape = std::make_unique<btBoxShape>(Bt(spec.size * 0.5f)); break;
        case BoneSpec::Shape::Sphere: shape = std::make_unique<btSphereShape>(spec.radius); break;
        case BoneSpec::Shape::Capsule: {
          // Bullet's capsule height is the straight part without the caps, while spec.height is
          // the full length: a hip of height 0.45 and radius 0.07 has a cylinder of 0.31.
          float cylinder = spec.height - 2 * spec.radius;
          if (spec.direction == 0) shape = std::make_unique<btCapsuleShapeX>(spec.radius, cylinder);
          else shape = std::make_unique<btCapsuleShape>(spec.radius, cylinder);
          break;
        }
      }
      btVector3 inertia;
      // Inertia grows in proportion to mass, so the tensor is computed for a mass of 1 and then
      // scaled by the bone's mass.
      shape->calculateLocalInertia(1, inertia);
      inertia *= spec.mass;
      btRigidBody::btRigidBodyConstructionInfo info(spec.mass, nullptr, shape.get(), inertia);
      info.m_friction = kFriction;
      info.m_linearSleepingThreshold = kLinearSleep;
      info.m_angularSleepingThreshold = kAngularSleep;
      // EngineScene sets no angular drag, so 0.05 has to equal the engine's default for the two
      // sides to match.
      info.m_angularDamping = AngularDamping(0.05f, kStep);
      // The body's frame is its centre of mass, the collider's centre (worked out as the engine does, to
      // the last bit, so that both sides simulate exactly the same world).
      center[b] = (position[b] + spec.center) - position[b];
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(position[b] + center[b]));
      auto rb = std::make_unique<btRigidBody>(info);
      world_->addRigidBody(rb.get());
      body[b] = rb.get();
      bodies_.push_back(std::move(rb));
      shapes_.push_back(std::move(shape));

      // The pelvis has no parent and so no joint, which leaves ten joints for eleven bodies.
      if (spec.parent < 0) continue;
      Vec3 x = spec.axis.Normalized();
      // Takes the part of swingAxis along x away, so that x, y and z form a right-angled frame
      // with twist about x. The two axes must not be parallel, or y would have no direction. For
      // an elbow, x is forward and y is up, which makes z (-1, 0, 0).
      Vec3 y = (spec.swingAxis - x * Vec3::Dot(spec.swingAxis, x)).Normalized();
      Vec3 z = Vec3::Cross(x, y);
      // The constructor reads row by row, so the three axes become the columns of the matrix,
      // which turns joint space into body space.
      btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
      btQuaternion turn;
      basis.getRotation(turn);
      // The joint sits at the bone's own origin, expressed from each body's centre of mass. For
      // the left knee that is (0, 0.225, 0) in its own frame and (0, -0.45, 0) + (0, 0.225, 0) =
      // (0, -0.225, 0) in the thigh's. One turn serves both frames, as both bodies start unturned.
      btTransform inOwn(turn, Bt(-center[b]));
      btTransform inParent(turn, Bt((position[b] - position[spec.parent]) + (-center[spec.parent])));
      auto joint =
          std::make_unique<btGeneric6DofSpring2Constraint>(*body[b], *body[spec.parent], inOwn, inParent, RO_XZY);
      constexpr float d = engine::math::kDeg2Rad;
      // Equal lower and upper limits lock an axis, so the two joint origins are held together and
      // the joint can only turn.
      joint->setLinearLowerLimit({0, 0, 0});
      joint->setLinearUpperLimit({0, 0, 0});
      // X is the twist from low to high, Y swings evenly to both sides and Z is locked. A hip gets
      // -20 to 70 degrees of twist and 30 degrees of swing either way; a knee has a swing of 0 and
      // is left as a plain hinge.
      joint->setAngularLowerLimit({spec.low * d, -spec.swing * d, 0});
      joint->setAngularUpperLimit({spec.high * d, spec.swing * d, 0});
      // Axes 0 to 2 are the linear ones. The angular axes, 3 to 5, keep the library's default
      // error correction.
      for (int axis = 0; axis < 3; ++axis) joint->setParam(BT_CONSTRAINT_STOP_ERP, kJointLinearErp, axis);
      joints_.push_back(std::move(joint));
    }
    // Only the pelvis is thrown; the other bones are dragged along through the joints, as in
    // EngineScene.
    body[0]->setLinearVelocity(Bt(drop.kick));
  }

  // Members are destroyed in reverse order, so joints go before bodies, bodies before their
  // shapes, and the world before the solver, broadphase, dispatcher and configuration it points
  // to. Keep this order when adding members.
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  JoinedPairsApart filter_;
  std::unique_ptr<btCollisionShape> floorShape_;
  std::unique_ptr<btCollisionObject> floor_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints_;
};

// ---- the same through the engine ----

class EngineScene {
 public:
  explicit EngineScene(int ragdolls = bench::kRagdolls) : physics_(*world_.GetSystem<engine::PhysicsWorld>()) {
    engine::GameObject& floor = world_.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    for (int i = 0; i < ragdolls; ++i) AddRagdoll(bench::DropOf(i));
    physics_.SyncTransforms();  // the bodies and joints join the world before the clock starts
  }

  // Callers run frames until this count has grown far enough, so they do not depend on one frame
  // being one physics step.
  int64_t steps() const { return physics_.stepCount(); }
  double Checksum() const {
    double sum = 0;
    // The counterpart of the body origins summed in RawScene: there, the origin of a body is its
    // centre of mass.
    for (engine::Rigidbody* p : pelvis_) sum += p->worldCenterOfMass().y;
    return sum;
  }
  void Frame() { world_.Step(); }

 private:
  void AddRagdoll(const bench::Drop& drop) {
    const auto& bones = bench::Ragdoll();
    engine::GameObject& root = world_.CreateGameObject("Chibi");
    // The root carries no body. It puts the hierarchy at the drop position, from which the raw
    // side starts adding its offsets.
    root.transform().SetPosition(drop.position);
    engine::GameObject* object[11];
    engine::Rigidbody* body[11];
    for (size_t b = 0; b < bones.size(); ++b) {
      const BoneSpec& spec = bones[b];
      engine::Transform& parent = spec.parent < 0 ? root.transform() : object[spec.parent]->transform();
      engine::GameObject& bone = world_.CreateGameObject(spec.name, &parent);
      bone.transform().SetLocalPosition(spec.local);
      switch (spec.shape) {
        case BoneSpec::Shape::Box: {
          auto& c = bone.AddComponent<engine::BoxCollider>();
          c.SetCenter(spec.center);
          c.SetSize(spec.size);
          break;
        }
        case BoneSpec::Shape::Sphere: {
          auto& c = bone.AddComponent<engine::SphereCollider>();
          c.SetCenter(spec.center);
          c.SetRadius(spec.radius);
          break;
        }
        case BoneSpec::Shape::Capsule: {
          auto& c = bone.AddComponent<engine::CapsuleCollider>();
          c.SetCenter(spec.center);
          c.SetRadius(spec.radius);
          c.SetHeight(spec.height);
          c.SetDirection(spec.direction);
          break;
        }
      }
      auto& rb = bone.AddComponent<engine::Rigidbody>();
      rb.SetMass(spec.mass);
      object[b] = &bone;
      body[b] = &rb;
      if (spec.parent < 0) continue;
      auto& joint = bone.AddComponent<engine::CharacterJoint>();
      // The parent's Rigidbody exists by now, because the table lists parents first.
      joint.SetConnectedBody(body[spec.parent]);
      joint.SetAxis(spec.axis);
      joint.SetSwingAxis(spec.swingAxis);
      joint.SetLowTwistLimit(spec.low);
      joint.SetHighTwistLimit(spec.high);
      joint.SetSwing1Limit(spec.swing);
      // The second swing is locked, matching the zero limits on the raw side's Z axis.
      joint.SetSwing2Limit(0);
      joint.SetEnableProjection(true);
    }
    body[0]->SetVelocity(drop.kick);
    pelvis_.push_back(body[0]);
  }

  // Declared before physics_, whose initializer asks this world for the system; members are
  // initialized in the order of declaration.
  engine::World world_;
  std::vector<engine::Rigidbody*> pelvis_;

  engine::PhysicsWorld& physics_;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_RagdollsRawPhysics(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    // A new scene for each iteration starts every run from the same drop. Building and destroying
    // it fall outside the two clock readings, and manual timing reports just what lies between
    // them.
    RawScene scene;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) scene.Step();
    double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    total += seconds;
    // Overwritten in each iteration, so the last run's value is shown. Compare it with the
    // checksum of BM_RagdollsThroughEngine: a difference means the two sides did not simulate the
    // same motion.
    state.counters["checksum"] = scene.Checksum();
  }
  state.counters["us_per_step"] = total / static_cast<double>(state.iterations() * kSteps) * 1e6;
}
BENCHMARK(BM_RagdollsRawPhysics)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RagdollsThroughEngine(benchmark::State& state) {
  double total = 0;
  int64_t steps = 0;
  uint64_t lateAllocations = 0;
  int64_t lateSteps = 0;
  for (auto _ : state) {
    EngineScene scene;
    int64_t first = scene.steps();
    auto start = std::chrono::steady_clock::now();
    while (scene.steps() - first < kSteps) scene.Frame();
    double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    total += seconds;
    // Adds the steps really taken, so the time per step stays right even if the last frame runs
    // past kSteps.
    steps += scene.steps() - first;
    state.counters["checksum"] = scene.Checksum();
    // Heap blocks the physics library takes once the pile has formed (untimed): arrays grow while new
    // contacts keep appearing, then stop.
    while (scene.steps() - first < 400) scene.Frame();
    // The count is read before and after at least 100 further steps, beginning at step 400 or
    // later, and the difference is added up over the iterations.
    uint64_t before = engine::PhysicsWorld::LibraryAllocationCount();
    int64_t from = scene.steps();
    while (scene.steps() - from < 100) scene.Frame();
    lateAllocations += engine::PhysicsWorld::LibraryAllocationCount() - before;
    lateSteps += scene.steps() - from;
  }
  state.counters["us_per_step"] = total / static_cast<double>(steps) * 1e6;
  state.counters["library_allocs_per_step"] = static_cast<double>(lateAllocations) / static_cast<double>(lateSteps);
}
BENCHMARK(BM_RagdollsThroughEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Both in turn, so the ratio compares runs made under the same machine load.
void BM_RagdollsEngineOverRaw(benchmark::State& state) {
  double raw = 0, through = 0;
  for (auto _ : state) {
    {
      // The inner block destroys the raw scene before the engine's is built, so the two never hold
      // memory at the same time.
      RawScene scene;
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kSteps; ++i) scene.Step();
      raw += Seconds(std::chrono::steady_clock::now() - start);
    }
    EngineScene scene;
    int64_t first = scene.steps();
    auto start = std::chrono::steady_clock::now();
    while (scene.steps() - first < kSteps) scene.Frame();
    double seconds = Seconds(std::chrono::steady_clock::now() - start);
    through += seconds;
    // The reported time is the engine's alone; the raw side shows up only in the counters.
    state.SetIterationTime(seconds);
  }
  // A ratio of summed times, so longer runs weigh more than they would in a mean of the ratios of
  // single runs.
  state.counters["ratio"] = through / raw;
  state.counters["raw_ms_per_run"] = raw / static_cast<double>(state.iterations()) * 1e3;
  state.counters["engine_ms_per_run"] = through / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_RagdollsEngineOverRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Seconds per step of 20, 60 and 200 ragdolls on each side, each side's run taken in turn.
struct Growth {
  double raw[3] = {};
  double engine[3] = {};
};

void BM_RagdollGrowthAgainstRaw(benchmark::State& state) {
  // DropOf starts a new layer after every 60 ragdolls: 20 fill part of one layer, 60 fill it, and
  // 200 make three full layers and 20 in a fourth, so the pile gets higher as well as larger.
  constexpr int kCounts[3] = {20, 60, 200};
  Growth g;
  for (auto _ : state) {
    double iteration = 0;
    for (int k = 0; k < 3; ++k) {
      {
        RawScene scene(kCounts[k]);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) scene.Step();
        g.raw[k] += Seconds(std::chrono::steady_clock::now() - start);
      }
      EngineScene scene(kCounts[k]);
      int64_t first = scene.steps();
      auto start = std::chrono::steady_clock::now();
      while (scene.steps() - first < kSteps) scene.Frame();
      double seconds = Seconds(std::chrono::steady_clock::now() - start);
      g.engine[k] += seconds;
      iteration += seconds;
    }
    // One iteration is reported as the engine's time for all three sizes together.
    state.SetIterationTime(iteration);
  }
  const double n = static_cast<double>(state.iterations() * kSteps);
  for (int k = 0; k < 3; ++k) {
    state.counters["raw_us_" + std::to_string(kCounts[k])] = g.raw[k] / n * 1e6;
    state.counters["engine_us_" + std::to_string(kCounts[k])] = g.engine[k] / n * 1e6;
  }
  // The engine's growth over the library's: 1 means the engine adds a fixed share at every size.
  state.counters["growth_20_to_60"] = (g.engine[1] / g.engine[0]) / (g.raw[1] / g.raw[0]);
  state.counters["growth_60_to_200"] = (g.engine[2] / g.engine[1]) / (g.raw[2] / g.raw[1]);
  // Equals the product of the two growths above: 1.05 and 1.02 give 1.071.
  state.counters["growth_20_to_200"] = (g.engine[2] / g.engine[0]) / (g.raw[2] / g.raw[0]);
}
BENCHMARK(BM_RagdollGrowthAgainstRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

