/*
 * Plays level 10 with the bot and turns what happens to its bodies and static colliders into a
 * PhysicsLoad. RecordLevelTen runs the world through a warm-up, then switches on a Recorder
 * system. Its Before pass compares the scene with what the last step left and emits the
 * differences as events; its After pass reads where the step took the bodies, adds targets for
 * kinematic ones and keeps poses and velocities for the next comparison. Recorder entries, load
 * bodies and the body numbers in events share one numbering, so entries are added but never
 * removed.
 */
#include "bench/engine/physics/level_ten_load.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/lib/bot.h"
#include "content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/system.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace bench {
namespace {

using engine::Quat;
using engine::Vec3;
using Op = LoadEvent::Op;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The geometry as the physics world builds it for this scale, the scale worked in and the centre at
// the shape's own origin.
engine::ColliderGeometry Scaled(engine::ColliderGeometry g, Vec3 scale) {
  // A mirrored object has a negative scale; sizes and radii must stay positive.
  Vec3 s = Abs(scale);
  g.center = {};
  switch (g.kind) {
    case engine::ColliderGeometry::Kind::Box: g.size = Vec3::Scale(g.size, s); break;
    case engine::ColliderGeometry::Kind::Sphere: g.radius *= std::max(s.x, std::max(s.y, s.z)); break;
    case engine::ColliderGeometry::Kind::Capsule: {
      // Direction 0 is the x axis, 2 is z, anything else y. The height follows the scale along the
      // axis, the radius the larger of the other two: along y, scale (2, 3, 1) doubles the radius
      // and triples the height.
      const int d = g.direction;
      g.radius *= d == 0 ? std::max(s.y, s.z) : d == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
      g.height *= d == 0 ? s.x : d == 2 ? s.z : s.y;
      break;
    }
  }
  return g;
}

bool Near(Vec3 a, Vec3 b, float eps = 1e-5f) { return (a - b).SqrLength() <= eps * eps; }
bool Near(Quat a, Quat b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. The test against 1
  // holds for unit quaternions.
  float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return std::fabs(dot - 1) < 1e-6f;
}
// Tolerant on purpose: poses recomputed through transforms differ by rounding, and an exact
// comparison would make a new set of shapes out of each difference.
bool Near(const LoadShape& a, const LoadShape& b) {
  return a.geometry.kind == b.geometry.kind && a.layer == b.layer && a.trigger == b.trigger &&
         Near(a.geometry.size, b.geometry.size) && std::fabs(a.geometry.radius - b.geometry.radius) < 1e-5f &&
         std::fabs(a.geometry.height - b.geometry.height) < 1e-5f && a.geometry.direction == b.geometry.direction &&
         Near(a.position, b.position, 1e-4f) && Near(a.rotation, b.rotation);
}

// Watches the scene's bodies and static colliders around every physics step: before it (what the
// game did since the last one) and after it (where targets took kinematic bodies).
class Recorder final : public engine::System {
 public:
  Recorder(engine::World& world, PhysicsLoad& load) : world_(world), load_(load) {}

  int Priority() const override { return 99; }  // just before the physics step
  void FixedStep(float) override {
    if (on) Before();
  }
  void AfterFixedStep() override {
    if (on) After();
  }

  bool on = false;

 private:
  // The last known state of one entry, against which the next Before finds what changed. seen_[i]
  // belongs to load_.bodies[i].
  struct Seen {
    engine::ObjectId id;  // the rigidbody, or the static collider
    bool present = false;
    bool kinematic = false;
    uint16_t variant = 0;
    Vec3 position, velocity, angularVelocity;  // after the last step
    Quat rotation;
    Vec3 before;  // position before this step
    Quat beforeRotation;
    int64_t switched = -1;  // index of this step's Kinematic event, when it turned dynamic
    // Mass, drag and joints are read once, at the first Enter; a body that leaves and returns
    // keeps them.
    bool described = false;
  };

  // Returns the entry of an object, making one on first sight. Both vectors grow together to keep
  // their indices equal, and growing may move their elements, so a reference into either must not
  // be used after a call that adds an entry.
  uint32_t Track(engine::Object& o, bool rigid) {
    auto [it, fresh] = index_.try_emplace(o.InstanceId(), static_cast<uint32_t>(seen_.size()));
    if (fresh) {
      seen_.push_back({});
      seen_.back().id = o.Id();
      load_.bodies.push_back({});
      load_.bodies.back().rigid = rigid;
    }
    return it->second;
  }

  // Appends an event with only the body, the op and, given a transform, the pose. Callers fill in
  // the rest through events.back(), before the next Emit.
  void Emit(uint32_t body, Op op, engine::Transform* t = nullptr) {
    LoadEvent e;
    e.body = body;
    e.op = op;
    if (t) {
      e.position = t->position();
      e.rotation = t->rotation();
    }
    load_.events.push_back(e);
  }

  // The colliders a body has now, in its object frame.
  uint16_t VariantOf(uint32_t index, engine::Rigidbody& rb) {
    // With collision detection off the set stays empty, and the empty set is recorded as a variant
    // like others.
    shapes_.clear();
    if (rb.detectCollisions()) {
      colliders_.clear();
      rb.gameObject().CollectInChildren(colliders_, false);
      const engine::Transform& bt = rb.transform();
      const Quat inverse = bt.rotation().Inverse();
      for (engine::Collider* c : colliders_) {
        // A child's collider may belong to another rigidbody further down, which records it
        // itself.
        if (!c->inWorld() || c->attachedRigidbody() != &rb) continue;
        const engine::Transform& ct = c->transform();
        LoadShape s;
        s.geometry = Scaled(c->geometry(), ct.lossyScale());
        // Only the body's position and rotation are undone, since scale already sits in the
        // geometry. With an unrotated body at (1, 0, 0), a collider centre at (1, 2, 0) is stored
        // as (0, 2, 0).
        s.position = inverse * (ct.TransformPoint(c->geometry().center) - bt.position());
        s.rotation = inverse * ct.rotation();
        s.layer = c->gameObject().layer();
        s.trigger = c->isTrigger();
        shapes_.push_back(s);
      }
    }
    auto& variants = load_.bodies[index].variants;
    for (size_t v = 0; v < variants.size(); ++v) {
      const auto& known = variants[v];
      // Shapes are compared pairwise in collection order, so the same colliders in another order
      // count as a new set.
      if (known.size() == shapes_.size() && std::equal(known.begin(), known.end(), shapes_.begin(),
                                                       [](const LoadShape& a, const LoadShape& b) { return Near(a, b); }))
        return static_cast<uint16_t>(v);
    }
    // A body whose colliders keep moving within it would have no end of sets; past a few it keeps its last.
    if (variants.size() >= 16) return static_cast<uint16_t>(variants.size() - 1);
    variants.push_back(shapes_);
    return static_cast<uint16_t>(variants.size() - 1);
  }

  void Describe(uint32_t index, engine::Rigidbody& rb) {
    LoadBody& b = load_.bodies[index];
    b.mass = rb.mass();
    b.drag = rb.drag();
    b.angularDrag = rb.angularDrag();
    b.useGravity = rb.useGravity();
    b.joints.clear();
    const Vec3 scale = rb.transform().lossyScale();
    for (const auto& component : rb.gameObject().components()) {
      auto* joint = engine::As<engine::CharacterJoint>(*component);
      if (!joint || !joint->connectedBody()) continue;
      LoadJoint j;
      j.connected = Track(*joint->connectedBody(), true);
      j.axis = joint->axis();
      j.swingAxis = joint->swingAxis();
      // The anchor gets the body's scale here, because a replayed body has a pose but no scale.
      j.anchor = Vec3::Scale(scale, joint->anchor());
      j.lowTwist = joint->lowTwistLimit();
      j.highTwist = joint->highTwistLimit();
      j.swing1 = joint->swing1Limit();
      j.swing2 = joint->swing2Limit();
      j.projection = joint->enableProjection();
      j.projectionDistance = joint->projectionDistance();
      // Indexed afresh instead of through b: Track above may have added a body and moved the
      // vector.
      load_.bodies[index].joints.push_back(j);
    }
  }

  void Before() {
    // Marks where this step's events begin. Targets emitted later by After land in the same range,
    // as the next mark is set only at the next Before.
    load_.stepStart.push_back(load_.events.size());
    for (Seen& s : seen_) s.switched = -1;
    world_.FindObjectsOfType(bodies_, true);
    // Every body has its entry before any is looked at: joints name the bodies they hold.
    for (engine::Rigidbody* rb : bodies_) Track(*rb, true);
    for (engine::Rigidbody* rb : bodies_) {
      const uint32_t index = Track(*rb, true);
      Seen& s = seen_[index];
      engine::Transform& t = rb->transform();
      // Kept apart from s.position, which is the pose after the previous step: After needs the
      // pose from which this step moves the body.
      s.before = t.position();
      s.beforeRotation = t.rotation();
      const bool present = rb->isActiveAndEnabled();
      if (!present) {
        if (s.present) Emit(index, Op::Leave);
        s.present = false;
        continue;
      }
      const uint16_t variant = VariantOf(index, *rb);
      // Enter carries the whole state, so the body skips the comparisons below, which would have
      // nothing older to compare with.
      if (!s.present) {
        if (!s.described) Describe(index, *rb);
        s.described = true;
        Emit(index, Op::Enter, &t);
        LoadEvent& e = load_.events.back();
        e.kinematic = rb->isKinematic();
        e.variant = variant;
        e.velocity = rb->velocity();
        e.angularVelocity = rb->angularVelocity();
        s.present = true;
        s.kinematic = rb->isKinematic();
        s.variant = variant;
        s.position = t.position();
        s.rotation = t.rotation();
        s.velocity = e.velocity;
        s.angularVelocity = e.angularVelocity;
        continue;
      }
      if (variant != s.variant) {
        Emit(index, Op::Shapes);
        load_.events.back().variant = variant;
        s.variant = variant;
      }
      if (rb->isKinematic() != s.kinematic) {
        s.kinematic = rb->isKinematic();
        Emit(index, Op::Kinematic);
        load_.events.back().kinematic = s.kinematic;
        // The event's velocity is not known yet; After fills it in through this index.
        if (!s.kinematic) s.switched = static_cast<int64_t>(load_.events.size() - 1);
      }
      // Compared with the pose the last step left, so motion made by the physics itself is not
      // recorded, only moves made since.
      if (!Near(t.position(), s.position) || !Near(t.rotation(), s.rotation)) Emit(index, Op::Teleport, &t);
      // A body that turned dynamic in this step is left out, as its Kinematic event already
      // carries a velocity.
      if (!s.kinematic && s.switched < 0 &&
          (!Near(rb->velocity(), s.velocity, 1e-4f) || !Near(rb->angularVelocity(), s.angularVelocity, 1e-4f))) {
        Emit(index, Op::Velocity);
        load_.events.back().velocity = rb->velocity();
        load_.events.back().angularVelocity = rb->angularVelocity();
      }
    }
    // A destroyed body is no longer found by the search above, so its Leave comes from an id that
    // does not resolve. The entry stays, since earlier events refer to its index.
    for (Seen& s : seen_) {
      if (s.present && load_.bodies[&s - seen_.data()].rigid && !engine::Object::Resolve(s.id)) {
        Emit(static_cast<uint32_t>(&s - seen_.data()), Op::Leave);
        s.present = false;
      }
    }
    // Static colliders: one entry each, placed in the world.
    world_.FindObjectsOfType(colliders_, true);
    for (engine::Collider* c : colliders_) {
      // Colliders attached to a rigidbody are already recorded in that body's variants.
      if (c->attachedRigidbody()) continue;
      auto found = index_.find(c->InstanceId());
      const bool present = c->inWorld();
      // A collider that has not been in the world yet gets no entry until it enters.
      if (found == index_.end() && !present) continue;
      const uint32_t index = Track(*c, false);
      Seen& s = seen_[index];
      if (!present) {
        if (s.present) Emit(index, Op::Leave);
        s.present = false;
        continue;
      }
      const engine::Transform& t = c->transform();
      // The pose in the shape stays at its default and travels in the events instead, so a static
      // collider that moves needs no new variant.
      LoadShape shape;
      shape.geometry = Scaled(c->geometry(), t.lossyScale());
      shape.layer = c->gameObject().layer();
      shape.trigger = c->isTrigger();
      const Vec3 position = t.TransformPoint(c->geometry().center);
      const Quat rotation = t.rotation();
      auto& variants = load_.bodies[index].variants;
      uint16_t variant = 0;
      while (variant < variants.size() && !Near(variants[variant][0], shape)) ++variant;
      if (variant == variants.size()) variants.push_back({shape});
      // A changed static shape is recorded as Leave followed by Enter, not as Shapes.
      if (!s.present || variant != s.variant) {
        if (s.present) Emit(index, Op::Leave);
        // No transform is passed because the pose is the collider's centre, not its object's
        // origin: an unscaled, unrotated object at the origin with centre (0, 1, 0) enters at (0,
        // 1, 0).
        Emit(index, Op::Enter);
        LoadEvent& e = load_.events.back();
        e.variant = variant;
        e.position = position;
        e.rotation = rotation;
        s.present = true;
        s.variant = variant;
      } else if (!Near(position, s.position) || !Near(rotation, s.rotation)) {
        Emit(index, Op::Teleport);
        load_.events.back().position = position;
        load_.events.back().rotation = rotation;
      }
      // Stored here because After goes through rigidbodies only.
      s.position = position;
      s.rotation = rotation;
    }
    for (Seen& s : seen_) {
      if (s.present && !load_.bodies[&s - seen_.data()].rigid && !engine::Object::Resolve(s.id)) {
        Emit(static_cast<uint32_t>(&s - seen_.data()), Op::Leave);
        s.present = false;
      }
    }
  }

  void After() {
    for (engine::Rigidbody* rb : bodies_) {
      // bodies_ was gathered before the step, and a body may have been destroyed or disabled
      // since.
      if (!engine::Object::IsAlive(rb) || !rb->isActiveAndEnabled()) continue;
      const uint32_t index = index_.at(rb->InstanceId());
      Seen& s = seen_[index];
      engine::Transform& t = rb->transform();
      // A kinematic body that moved during the step was driven there, so its end pose becomes the
      // target of this same step. One that stayed put gets no event.
      if (s.kinematic && (!Near(t.position(), s.before) || !Near(t.rotation(), s.beforeRotation))) {
        Emit(index, Op::Target, &t);
      }
      s.position = t.position();
      s.rotation = t.rotation();
      s.velocity = rb->velocity();
      s.angularVelocity = rb->angularVelocity();
      if (s.switched >= 0) {
        // Completes the Kinematic event emitted in Before with the velocity read after the step.
        load_.events[static_cast<size_t>(s.switched)].velocity = s.velocity;
        load_.events[static_cast<size_t>(s.switched)].angularVelocity = s.angularVelocity;
      }
    }
  }

  engine::World& world_;
  PhysicsLoad& load_;
  std::unordered_map<int32_t, uint32_t> index_;  // instance id -> entry
  std::vector<Seen> seen_;
  std::vector<engine::Rigidbody*> bodies_;
  std::vector<engine::Collider*> colliders_;
  std::vector<LoadShape> shapes_;
};

}  // namespace

PhysicsLoad RecordLevelTen(double warmSeconds, double seconds) {
  PhysicsLoad load;
  // This data is static and not tied to a world, so it is cleared before the world is built and
  // again once the scope below has destroyed it.
  Tandrel::ActionManager::ClearActionManagerData();
  {
    engine::WorldConfig config;
    config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
    config.seed = 3;
    engine::World world(config);
    content::Register(world);
    // Set before Main loads, so the scene starts with the level in place.
    Tandrel::PrefManager::SetLevel(10);
    world.LoadSceneNow("Main");
    Recorder& recorder = world.AddSystem<Recorder>(world, load);
    app::Bot bot(3);
    app::LevelWatch watch;
    // Plays up to a game time, or stops early when the watch reports true, so a load may hold
    // fewer steps than asked for.
    auto play = [&](double until) {
      while (world.time().time < until) {
        bot.Tick(world);
        world.Step();
        if (watch.Observe(world)) break;
      }
    };
    play(warmSeconds);
    auto* physics = world.GetSystem<engine::PhysicsWorld>();
    load.step = static_cast<float>(world.time().fixedDeltaTime);
    // Row a collects a bit for each ignored partner: layers 3 and 5 set bit 5 in row 3 and, when
    // the loop reaches it, bit 3 in row 5.
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b)
        if (physics->GetIgnoreLayerCollision(a, b)) load.ignored[a] |= 1u << b;
    // Switched between frames, so each recorded Before has its After. With no entries yet, the
    // first recorded step emits Enter for everything present.
    recorder.on = true;
    play(warmSeconds + seconds);
    recorder.on = false;
    // The closing mark ends the last step's range: 50 recorded steps give 51 marks, and steps()
    // returns 50.
    load.stepStart.push_back(load.events.size());
  }
  Tandrel::ActionManager::ClearActionManagerData();
  return load;
}

}  // namespace bench
