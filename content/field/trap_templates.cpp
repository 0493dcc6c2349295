// The seven trap templates and the thrown ball, built from the kinds' data assets in "Obstacles".
#include <cmath>
#include <functional>
#include <string>

#include "content/field/field.h"
#include "content/field/field_layers.h"
#include "content/field/template_values.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/platform/log.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "content/layers.h"
#include "game/Scripts/Chibi/Health.h"
#include "engine/tween/ease.h"
#include "game/Scripts/Obstacle/Ball.h"
#include "game/Scripts/Obstacle/BallThrowerObstacle.h"
#include "game/Scripts/Obstacle/JumperObstacle.h"
#include "game/Scripts/Obstacle/Obstacle.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/Obstacle/ObstacleTriggerHandler.h"
#include "game/Scripts/Obstacle/SpikeObstacle.h"
#include "game/Scripts/Obstacle/TurnObstacle.h"

namespace content {
namespace {

using engine::GameObject;
using engine::MaterialPtr;
using engine::PrimitiveType;
using engine::Quat;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

// The three colours of a trap: its kind's own, a darker shade of it, and steel for blades and springs.
struct Look {
  // Made once per kind at registration and shared by all traps of that kind, so recolouring one
  // trap's material recolours them all.
  MaterialPtr main, dark, steel;
};

Look LookOf(const std::string& kind, const TemplateValues& values) {
  // A kind whose asset gives no colour shows up in bright magenta.
  const engine::Color main = values.Color("color", "#FF00FF");
  const float shade = values.Float("shade", 0.55f);
  // Scales the three channels and keeps the result opaque: at the default shade of 0.55 a channel
  // of 0.8 becomes 0.44.
  const engine::Color dark{main.r * shade, main.g * shade, main.b * shade, 1};
  return {engine::MakeMaterial(kind, main), engine::MakeMaterial(kind + " Dark", dark),
          engine::MakeMaterial(kind + " Steel", values.Color("accent", "#C9D1DC"))};
}

// What a factory needs: the kind's data asset, its designer values and its colours.
struct Kind {
  // Not owned. The registered factory keeps this pointer and each trap it builds gets it too, so
  // the asset must stay loaded as long as either is in use.
  ObstacleDataSO* data = nullptr;
  // Held by value, because the factories read from it each time they build a trap, long after
  // registration has returned.
  TemplateValues values;
  Look look;
  // The thrown ball's colour, shown in the cannon's mouth.
  MaterialPtr ballLook;
};

// Where the wall behind the cells shows the traps' shadows.
constexpr float kWallShadowDepth = 1.3f;

// The layer defaults to the solid one, so a collider added to a plain node is solid for ragdolls
// and balls. Contact volumes and effects have to pass their own layer.
GameObject& Node(engine::World& w, const char* name, Transform& parent, Vec3 local, int layer = kObstacleLayer) {
  GameObject& go = w.CreateGameObject(name, &parent);
  go.SetLayer(layer);
  go.transform().SetLocalPosition(local);
  return go;
}

// A drawn primitive without a collider.
GameObject& Shape(engine::World& w, Transform& parent, PrimitiveType primitive, Vec3 local, Vec3 scale,
                  const MaterialPtr& material, Quat rotation = {}) {
  // The scale set below also acts on a collider added to the returned object later, which the
  // builders make use of with SolidBox.
  GameObject& go = Node(w, "Shape", parent, local);
  go.transform().SetLocalRotation(rotation);
  go.transform().SetLocalScale(scale);
  go.AddComponent<engine::MeshRenderer>(primitive, material);
  return go;
}

// Size and centre are in the object's own space. On a scaled Shape {1, 1, 1} therefore fits the
// drawn box exactly, while on an unscaled Node the numbers are world units.
void SolidBox(GameObject& go, Vec3 size, Vec3 center = {}) {
  auto& box = go.AddComponent<engine::BoxCollider>();
  box.SetSize(size);
  box.SetCenter(center);
}

// For parts that are moved by code: they push dynamic bodies but are themselves moved neither by
// hits nor by gravity.
engine::Rigidbody& Kinematic(GameObject& go) {
  auto& body = go.AddComponent<engine::Rigidbody>();
  body.SetIsKinematic(true);
  body.SetUseGravity(false);
  return body;
}

// The contact volume: a trigger on an object of its own, so that no solid collider reports through it.
GameObject& ContactVolume(engine::World& w, Transform& parent, Vec3 size, Vec3 center = {}) {
  GameObject& go = Node(w, "Contact Volume", parent, {}, kObstacleTriggerLayer);
  auto& box = go.AddComponent<engine::BoxCollider>();
  box.SetSize(size);
  box.SetCenter(center);
  box.SetIsTrigger(true);
  // The handler sits on the same object as the trigger collider, where the trigger's events
  // arrive.
  go.AddComponent<ObstacleTriggerHandler>();
  return go;
}

// Declared ahead for the overload below; the definition has to wait until HitSparks and Burst are
// known.
void AddHitSparks(engine::World& w, GameObject& contact, const Look& look);

// The contact volume of a kind, with its hit sparks.
GameObject& ContactVolume(engine::World& w, Transform& parent, Vec3 size, Vec3 center, const Look& look) {
  // Four arguments select the plain overload above, so this is no recursion.
  GameObject& go = ContactVolume(w, parent, size, center);
  AddHitSparks(w, go, look);
  return go;
}

// The common start of the seven builders: a root on the solid layer with a kinematic body and the
// kind's component, already tied to its data asset. `kind.data` must not be null, which
// RegisterTrapTemplates ensures by skipping kinds that failed to load. Parts that move on their
// own get a second kinematic body from their builder.
template <class Component>
Component& Root(engine::World& w, const Kind& kind) {
  GameObject& root = w.CreateGameObject(kind.data->obstacleName + " Obstacle");
  root.SetLayer(kObstacleLayer);
  Kinematic(root);
  auto& component = root.AddComponent<Component>();
  component.obstacleData = kind.data;
  return component;
}

// A quarter turn counter-clockwise sends the tip of a y-axis shape to -x. Cylinders and capsules
// look the same either way, but a cone turned like this points left, which the pike relies on.
const Quat kLying = Quat::Euler(0, 0, 90);   // a y-axis primitive turned along x
const Quat kFacing = Quat::Euler(90, 0, 0);  // a y-axis primitive turned to face the camera

// A soft shadow on the wall behind the trap: near the wall it is dark and wide, a dragged trap
// (lifted towards the camera) casts a smaller, fainter one.
void WallShadow(GameObject& root, Vec2 halfSize) {
  auto& shadow = root.AddComponent<engine::BlobShadow>();
  shadow.surface = engine::BlobShadow::Surface::Wall;
  // Just in front of the slots' tiles, whose default depth is 1.38; a shadow level behind them
  // would be hidden.
  shadow.level = kWallShadowDepth;
  shadow.halfSize = halfSize;
  // Shifted left and down, in keeping with the light from the upper right that the cells' slots
  // are drawn for.
  shadow.offset = {-0.14f, -0.2f};
  shadow.color = {0.02f, 0.02f, 0.08f, 0.45f};
  shadow.fadeDistance = 3.2f;
}

// Sparks in the trap's colour and a white-hot flash where a falling chibi is hit; only the look,
// the hit itself is the trigger handler's.
class HitSparks : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> sparks, flash;

  void OnTriggerEnter(engine::Collider& other) override {
    auto* health = other.gameObject().GetComponent<Health>();
    // Only colliders whose own object carries a Health count, and only while it can be hurt and is
    // not dead, so a body lying on the trap gives no more sparks.
    if (!health || !health->IsDamagable || health->IsDead) return;
    const Vec3 at = other.transform().position();
    for (engine::ParticleSystem* ps : {sparks.Get(), flash.Get()})
      if (ps) {
        // The emitter is moved to the chibi in world space before it emits. It is an object of its
        // own, so the contact volume stays where it is.
        ps->transform().SetPosition(at);
        // 14 sparks and 3 flash particles per hit. With the limit of 48 set in Burst, three
        // overlapping hits still get all their sparks (42).
        ps->Emit(ps == sparks.Get() ? 14 : 3);
      }
  }
};

// Builds an emitter that stays silent by itself: it does not loop, does not play on awake and has
// a rate of zero, so particles appear only through Emit.
engine::ParticleSystem& Burst(engine::World& w, Transform& parent, engine::Color color, float speed, Vec2 size,
                              float life) {
  GameObject& go = Node(w, "Hit Sparks", parent, {}, kDefaultLayer);
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.main.loop = false;
  ps.main.playOnAwake = false;
  // The given life and speed are upper bounds: a life of 0.55 gives 0.33 to 0.55 seconds, a speed
  // of 5 gives 2.5 to 5.
  ps.main.startLifetime = {life * 0.6f, life};
  ps.main.startSpeed = {speed * 0.5f, speed};
  ps.main.startSize = {size.x, size.y};
  ps.main.startColor = color;
  ps.main.gravityModifier = 0.8f;
  ps.main.maxParticles = 48;
  ps.emission.rateOverTime = 0;
  ps.shape.kind = engine::ParticleSystem::Shape::Kind::Sphere;
  ps.shape.radius = 0.15f;
  ps.overLifetime.fadeColor = true;
  ps.overLifetime.endColor = {color.r, color.g, color.b, 0};
  ps.overLifetime.endSize = 0.4f;
  return ps;
}

void AddHitSparks(engine::World& w, GameObject& contact, const Look& look) {
  auto& hit = contact.AddComponent<HitSparks>();
  // This `root` is the contact volume, not the trap, so both emitters hang beneath the part that
  // hits.
  Transform& root = contact.transform();
  hit.sparks = &Burst(w, root, look.main->color, 5, {0.12f, 0.26f}, 0.55f);
  // Larger, slower and much shorter than the sparks: it is gone after 0.16 seconds at most.
  hit.flash = &Burst(w, root, {1, 0.97f, 0.85f, 1}, 1.2f, {0.5f, 0.8f}, 0.16f);
}

// Turns a y-axis shape so that it points along the angle (degrees, 0 = +x, counter-clockwise).
Quat Pointing(float degrees) { return Quat::Euler(0, 0, degrees - 90); }

// Spike: a row of steel cones on a sleeve, thrust up out of a block.
GameObject& BuildSpike(engine::World& w, const Kind& kind) {
  auto& spike = Root<SpikeObstacle>(w, kind);
  Transform& root = spike.transform();
  const Look& look = kind.look;
  GameObject& base = Shape(w, root, PrimitiveType::Box, {0, -0.5f, 0}, {1.2f, 0.3f, 0.7f}, look.main);
  // The block is a scaled Shape, so the unit box becomes 1.2 x 0.3 x 0.7.
  SolidBox(base, {1, 1, 1});
  Shape(w, root, PrimitiveType::Box, {0, -0.66f, 0}, {1.26f, 0.06f, 0.74f}, look.dark);
  for (float x : {-0.45f, 0.45f}) Shape(w, root, PrimitiveType::Sphere, {x, -0.5f, -0.35f}, {0.09f, 0.09f, 0.04f}, look.steel);
  // The two end points are children of the root, not of the spike, so they stay put while the
  // spike travels between them. They can be moved in the asset.
  GameObject& first = Node(w, "First Pos", root, kind.values.Vec3("restPosition", {0, -0.35f, 0}));
  GameObject& target = Node(w, "Target Pos", root, kind.values.Vec3("strikePosition", {0, 0.35f, 0}));
  // The spike starts exactly at its rest position, whatever the asset says, so it does not jump
  // when its motion begins.
  GameObject& body = Node(w, "Spike", root, first.transform().localPosition());
  Shape(w, body.transform(), PrimitiveType::Box, {0, -0.28f, 0}, {1.1f, 0.16f, 0.5f}, look.dark);
  for (float z : {0.1f, -0.1f})
    for (int i = 0; i < 4; ++i) {
      // The front row is shifted by half a step to stand in the gaps of the back one. The back
      // cones are at -0.39, -0.13, 0.13 and 0.39, the front ones at -0.26, 0 and 0.26; the fourth
      // would be at 0.52, past the sleeve, and is dropped by the next line.
      const float x = -0.39f + 0.26f * static_cast<float>(i) + (z < 0 ? 0.13f : 0.0f);
      if (x > 0.5f) continue;
      // The centre of a cone is raised by this same amount, so both rows stand on y -0.2 and the
      // front one rises higher.
      const float height = z < 0 ? 0.27f : 0.22f;
      Shape(w, body.transform(), PrimitiveType::Cone, {x, -0.2f + height, z}, {0.19f, height, 0.19f}, look.steel);
    }
  // The body carries its own kinematic body, so it can be moved apart from the block, which stays
  // with the root.
  spike.spikebody = &Kinematic(body);
  SolidBox(body, {1.0f, 0.8f, 0.4f}, {0, 0.02f, 0});
  // Hung beneath the spike so that it travels along. It is a little larger than the solid box,
  // above all in depth (0.9 against 0.4), so a chibi enters it although the solid part holds the
  // ragdoll off.
  ContactVolume(w, body.transform(), {1.1f, 0.9f, 0.9f}, {0, 0.05f, 0}, look);
  spike.firstPos = &first.transform();
  spike.targetPos = &target.transform();
  spike.moveDuration = kind.values.Float("moveDuration", 1);
  WallShadow(root.gameObject(), {0.75f, 0.55f});
  return root.gameObject();
}

// Pike: a spear with a steel head thrust sideways out of its housing.
GameObject& BuildPike(engine::World& w, const Kind& kind) {
  auto& pike = Root<SpikeObstacle>(w, kind);
  Transform& root = pike.transform();
  const Look& look = kind.look;
  GameObject& housing = Shape(w, root, PrimitiveType::Box, {0.48f, 0, 0}, {0.36f, 0.6f, 0.7f}, look.main);
  SolidBox(housing, {1, 1, 1});
  Shape(w, root, PrimitiveType::Box, {0.31f, 0, 0}, {0.06f, 0.36f, 0.5f}, look.dark);
  for (float y : {-0.2f, 0.2f}) Shape(w, root, PrimitiveType::Sphere, {0.48f, y, -0.36f}, {0.08f, 0.08f, 0.04f}, look.steel);
  // By default the pike strikes from x 0.15 to -0.55, that is 0.7 units to the left, away from the
  // housing on the right.
  GameObject& first = Node(w, "First Pos", root, kind.values.Vec3("restPosition", {0.15f, 0, 0}));
  GameObject& target = Node(w, "Target Pos", root, kind.values.Vec3("strikePosition", {-0.55f, 0, 0}));
  GameObject& body = Node(w, "Pike", root, first.transform().localPosition());
  Shape(w, body.transform(), PrimitiveType::Cylinder, {0.1f, 0, 0}, {0.12f, 0.42f, 0.12f}, look.dark, kLying);
  Shape(w, body.transform(), PrimitiveType::Cylinder, {-0.33f, 0, 0}, {0.2f, 0.03f, 0.2f}, look.main, kLying);
  // kLying turns the cone's tip to -x, so the head leads the strike. Striking to the right would
  // need the opposite turn here as well as new end points.
  Shape(w, body.transform(), PrimitiveType::Cone, {-0.52f, 0, 0}, {0.24f, 0.17f, 0.12f}, look.steel, kLying);
  pike.spikebody = &Kinematic(body);
  auto& shaft = body.AddComponent<engine::CapsuleCollider>();
  // Direction 0 is the x axis, along which the shaft lies.
  shaft.SetDirection(0);
  shaft.SetRadius(0.12f);
  // The height includes the round ends: around the centre at -0.05 the solid shaft reaches from
  // -0.6 to 0.5, and the contact volume below from -0.65 to 0.55.
  shaft.SetHeight(1.1f);
  shaft.SetCenter({-0.05f, 0, 0});
  ContactVolume(w, body.transform(), {1.2f, 0.45f, 0.9f}, {-0.05f, 0, 0}, look);
  pike.firstPos = &first.transform();
  pike.targetPos = &target.transform();
  pike.moveDuration = kind.values.Float("moveDuration", 0.8f);
  WallShadow(root.gameObject(), {0.7f, 0.4f});
  return root.gameObject();
}

// Saw: a toothed steel disc with a coloured hub, spinning in front of its stand.
GameObject& BuildSaw(engine::World& w, const Kind& kind) {
  auto& saw = Root<TurnObstacle>(w, kind);
  Transform& root = saw.transform();
  const Look& look = kind.look;
  // Disc, teeth, holes, collider and contact volume all follow this one value; the stand and the
  // shadow do not, so a much larger blade needs those adjusted too.
  const float radius = kind.values.Float("radius", 0.6f);
  Shape(w, root, PrimitiveType::Box, {0, -0.38f, 0.3f}, {0.26f, 0.76f, 0.12f}, look.dark);
  Shape(w, root, PrimitiveType::Box, {0, -0.74f, 0.3f}, {0.6f, 0.1f, 0.3f}, look.dark);
  // An unscaled node that holds all spinning parts, so they turn as one about its centre and the
  // collider radii below are in plain units.
  GameObject& disc = Node(w, "Blade", root, {});
  // Scales of round primitives are diameters: with a radius of 0.6 the disc is 1.08 wide, 0.54
  // from centre to edge, and the teeth at 0.57 stick out over it. The layers that follow are each
  // a little nearer to the camera so that they are not hidden.
  Shape(w, disc.transform(), PrimitiveType::Cylinder, {}, {radius * 1.8f, 0.04f, radius * 1.8f}, look.steel, kFacing);
  Shape(w, disc.transform(), PrimitiveType::Cylinder, {0, 0, -0.03f}, {radius * 1.25f, 0.02f, radius * 1.25f}, look.main,
        kFacing);
  Shape(w, disc.transform(), PrimitiveType::Cylinder, {0, 0, -0.06f}, {0.26f, 0.03f, 0.26f}, look.dark, kFacing);
  constexpr int kTeeth = 14;
  for (int i = 0; i < kTeeth; ++i) {
    // The teeth are 360 / 14, about 25.7 degrees, apart. Pointing(angle) alone would turn a tooth
    // straight outwards; the 25 degrees taken off give it its lean.
    const float angle = 360.0f * static_cast<float>(i) / kTeeth;
    const float rad = angle * 3.14159265f / 180.0f;
    // Leaning forwards along the spin, as a saw's teeth do.
    Shape(w, disc.transform(), PrimitiveType::Cone, {radius * 0.95f * std::cos(rad), radius * 0.95f * std::sin(rad), 0},
          {0.16f, 0.09f, 0.05f}, look.steel, Pointing(angle - 25));
  }
  // Three dark spots at 30, 150 and 270 degrees, which make the spin visible on an otherwise round
  // face.
  for (int i = 0; i < 3; ++i) {
    const float rad = (120.0f * static_cast<float>(i) + 30) * 3.14159265f / 180.0f;
    Shape(w, disc.transform(), PrimitiveType::Cylinder, {radius * 0.42f * std::cos(rad), radius * 0.42f * std::sin(rad), -0.05f},
          {0.12f, 0.02f, 0.12f}, look.dark, kFacing);
  }
  // TurnObstacle serves both the saw and the bar. Despite the field's name the body here belongs
  // to a disc with a sphere collider.
  saw.capsulebody = &Kinematic(disc);
  disc.AddComponent<engine::SphereCollider>().SetRadius(radius);
  // Put together by hand because ContactVolume makes boxes, whose corners would reach beyond a
  // round blade. It needs the same parts: trigger layer, trigger flag, handler and sparks.
  GameObject& contact = Node(w, "Contact Volume", disc.transform(), {}, kObstacleTriggerLayer);
  auto& sphere = contact.AddComponent<engine::SphereCollider>();
  // 0.12 beyond the solid blade, so contact is noticed before the blade pushes the chibi away:
  // 0.72 against 0.6 by default.
  sphere.SetRadius(radius + 0.12f);
  sphere.SetIsTrigger(true);
  contact.AddComponent<ObstacleTriggerHandler>();
  AddHitSparks(w, contact, look);
  saw.rotationSpeed = kind.values.Float("rotationSpeed", 360);
  WallShadow(root.gameObject(), {0.7f, 0.7f});
  return root.gameObject();
}

// Turn: a striped bar with weighted ends spinning about its hub.
GameObject& BuildTurn(engine::World& w, const Kind& kind) {
  auto& turn = Root<TurnObstacle>(w, kind);
  Transform& root = turn.transform();
  const Look& look = kind.look;
  // The bar, its bands, its ends and both capsules are measured from this, while their thickness
  // is fixed.
  const float length = kind.values.Float("length", 1.6f);
  Shape(w, root, PrimitiveType::Cylinder, {0, 0, 0.14f}, {0.42f, 0.08f, 0.42f}, look.dark, kFacing);
  Shape(w, root, PrimitiveType::Box, {0, -0.4f, 0.2f}, {0.16f, 0.8f, 0.1f}, look.dark);
  GameObject& bar = Node(w, "Bar", root, {});
  // A capsule primitive is two units long, hence half the length as its scale.
  Shape(w, bar.transform(), PrimitiveType::Capsule, {}, {0.26f, length / 2, 0.26f}, look.main, kLying);
  // The band positions are laid out for a bar of 1.6 and stretched with it: at a length of 2 the
  // band at 0.45 moves to 0.5625.
  for (float x : {-0.45f, -0.2f, 0.2f, 0.45f})
    Shape(w, bar.transform(), PrimitiveType::Cylinder, {x * length / 1.6f, 0, 0}, {0.28f, 0.035f, 0.28f}, look.dark, kLying);
  // The weights sit at 92% of the half length, at 0.736 either side for the default bar, each with
  // four studs pointing outwards a quarter turn apart.
  for (float x : {-length / 2, length / 2}) {
    Shape(w, bar.transform(), PrimitiveType::Sphere, {x * 0.92f, 0, 0}, {0.34f, 0.34f, 0.34f}, look.steel);
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f})
      Shape(w, bar.transform(), PrimitiveType::Cone, {x * 0.92f + 0.17f * std::cos(a * 0.0174533f), 0.17f * std::sin(a * 0.0174533f), 0},
            {0.1f, 0.07f, 0.1f}, look.steel, Pointing(a));
  }
  Shape(w, bar.transform(), PrimitiveType::Cylinder, {0, 0, -0.12f}, {0.2f, 0.04f, 0.2f}, look.steel, kFacing);
  turn.capsulebody = &Kinematic(bar);
  auto& capsule = bar.AddComponent<engine::CapsuleCollider>();
  capsule.SetDirection(0);
  capsule.SetRadius(0.15f);
  capsule.SetHeight(length);
  // A capsule like the bar itself, so that the volume stays close to it at every angle of the
  // spin.
  GameObject& contact = Node(w, "Contact Volume", bar.transform(), {}, kObstacleTriggerLayer);
  auto& volume = contact.AddComponent<engine::CapsuleCollider>();
  volume.SetDirection(0);
  // Wide enough for the weighted ends with their studs, which stand out further than the solid
  // capsule of 0.15 does.
  volume.SetRadius(0.35f);
  volume.SetHeight(length + 0.2f);
  volume.SetIsTrigger(true);
  contact.AddComponent<ObstacleTriggerHandler>();
  AddHitSparks(w, contact, look);
  turn.rotationSpeed = kind.values.Float("rotationSpeed", 150);
  WallShadow(root.gameObject(), {0.6f, 0.6f});
  return root.gameObject();
}

// Ball thrower: a cannon on a wheeled carriage, its mouth up, a ball showing in it.
GameObject& BuildBallThrower(engine::World& w, const Kind& kind) {
  auto& thrower = Root<BallThrowerObstacle>(w, kind);
  Transform& root = thrower.transform();
  const Look& look = kind.look;
  GameObject& base = Shape(w, root, PrimitiveType::Box, {0, -0.5f, 0}, {0.8f, 0.26f, 0.6f}, look.dark);
  SolidBox(base, {1, 1, 1});
  // Each wheel gets a steel hub slightly nearer to the camera, which would otherwise vanish in the
  // wheel.
  for (float x : {-0.42f, 0.42f}) {
    Shape(w, root, PrimitiveType::Cylinder, {x, -0.52f, -0.1f}, {0.36f, 0.05f, 0.36f}, look.dark, kFacing);
    Shape(w, root, PrimitiveType::Cylinder, {x, -0.52f, -0.16f}, {0.12f, 0.03f, 0.12f}, look.steel, kFacing);
  }
  GameObject& barrel = Shape(w, root, PrimitiveType::Cylinder, {0, -0.02f, 0}, {0.46f, 0.33f, 0.46f}, look.main);
  // The cylinder primitive is one unit wide and two tall, so the box has to be {1, 2, 1} to cover
  // it; scaled, that makes 0.46 x 0.66 x 0.46.
  SolidBox(barrel, {1, 2, 1});
  Shape(w, root, PrimitiveType::Sphere, {0, -0.36f, 0}, {0.56f, 0.4f, 0.56f}, look.main);
  for (float y : {-0.12f, 0.12f}) Shape(w, root, PrimitiveType::Cylinder, {0, y, 0}, {0.5f, 0.03f, 0.5f}, look.dark);
  Shape(w, root, PrimitiveType::Cylinder, {0, 0.32f, 0}, {0.6f, 0.06f, 0.6f}, look.steel);
  // Only a picture of a ball: it has neither body nor collider and stays in the mouth, while the
  // thrown balls are built by BuildBall.
  Shape(w, root, PrimitiveType::Sphere, {0, 0.34f, 0}, {0.34f, 0.34f, 0.34f}, kind.ballLook);
  // The cannon has no moving part, so the volume hangs on the root.
  ContactVolume(w, root, {1.0f, 1.0f, 0.9f}, {0, -0.15f, 0}, look);
  // High enough for a new ball to clear the cannon: with the default ball radius of 0.22 its
  // underside is at 0.40, above the steel rim that ends at 0.38. A larger ball needs a higher
  // mouth.
  GameObject& mouth = Node(w, "Spawn Position", root, kind.values.Vec3("mouth", {0, 0.62f, 0}));
  thrower.spawnPosition = &mouth.transform();
  thrower.forcePower = kind.values.Float("forcePower", 9);
  WallShadow(root.gameObject(), {0.6f, 0.65f});
  return root.gameObject();
}

// Jumper: a spring pad, a coil on a plate with the striped platform that rides on top of it.
GameObject& BuildJumper(engine::World& w, const Kind& kind) {
  auto& jumper = Root<JumperObstacle>(w, kind);
  Transform& root = jumper.transform();
  const Look& look = kind.look;
  GameObject& plate = Shape(w, root, PrimitiveType::Box, {0, -0.57f, 0}, {1.2f, 0.14f, 0.7f}, look.dark);
  SolidBox(plate, {1, 1, 1});
  // The coil's origin is at its foot, so scaling this object along y stretches the spring upwards
  // from the plate.
  GameObject& coil = Node(w, "Spiral", root, {0, -0.5f, 0});
  // The fraction is cut off, so 4.9 gives 4 rings. Zero or less gives none, and the division in
  // the loop is then never reached.
  const int rings = static_cast<int>(kind.values.Float("rings", 4));
  const float height = kind.values.Float("coilHeight", 0.62f);
  for (int i = 0; i < rings; ++i) {
    // Each ring sits in the middle of its share of the height: four rings on 0.62 are at 0.0775,
    // 0.2325, 0.3875 and 0.5425.
    const float y = height * (static_cast<float>(i) + 0.5f) / static_cast<float>(rings);
    Shape(w, coil.transform(), PrimitiveType::Cylinder, {0, y, 0}, {0.75f, 0.035f, 0.45f},
          i % 2 == 0 ? look.steel : look.main);
  }
  Shape(w, coil.transform(), PrimitiveType::Cylinder, {0, height / 2, 0}, {0.18f, height / 2, 0.18f}, look.dark);
  // A child of the coil, so it rises and sinks as the coil is scaled and marks where the spring
  // ends.
  GameObject& top = Node(w, "Top Point", coil.transform(), {0, height + 0.07f, 0});
  // A child of the root instead, since beneath the coil it would be squashed along with it. It
  // starts level with the top point: -0.5 + 0.62 + 0.07 = 0.19.
  GameObject& platform = Node(w, "Platform", root, {0, -0.5f + height + 0.07f, 0});
  Shape(w, platform.transform(), PrimitiveType::Box, {}, {1.2f, 0.14f, 0.7f}, look.main);
  for (float x : {-0.36f, 0.0f, 0.36f})
    Shape(w, platform.transform(), PrimitiveType::Box, {x, 0, -0.36f}, {0.16f, 0.1f, 0.02f}, look.steel,
          Quat::Euler(0, 0, 0));
  SolidBox(platform, {1.2f, 0.14f, 0.7f});
  jumper.followerRb = &Kinematic(platform);
  // Hung on the platform so that it rides along, reaching from just below the platform's centre to
  // 0.45 above it, where a chibi lands.
  ContactVolume(w, platform.transform(), {1.3f, 0.5f, 0.9f}, {0, 0.2f, 0}, look);
  jumper.spiralParent = &coil.transform();
  jumper.topPoint = &top.transform();
  jumper.minScaleValue = kind.values.Float("minScaleValue", 0.35f);
  jumper.maxScaleValue = kind.values.Float("maxScaleValue", 1.6f);
  // For the three durations the component's own initial values are the fallback, so their defaults
  // are kept in JumperObstacle and not here.
  jumper.backStrainDuration = kind.values.Float("backStrainDuration", jumper.backStrainDuration);
  jumper.fowardStrainDuration = kind.values.Float("fowardStrainDuration", jumper.fowardStrainDuration);
  jumper.normalizeDuration = kind.values.Float("normalizeDuration", jumper.normalizeDuration);
  const std::string ease = kind.values.Text("ease", "OutQuad");
  // An unknown name leaves `ease` as the component was created with, and is logged again for each
  // jumper built.
  if (auto parsed = engine::ParseEase(ease)) jumper.ease = *parsed;
  else engine::LogError("The jumper's ease \"" + ease + "\" is unknown; OutQuad is used");
  WallShadow(root.gameObject(), {0.75f, 0.5f});
  return root.gameObject();
}

// Trap: a jaw plate, two toothed jaws sprung open on a plate; it hurts on contact and does
// nothing else.
GameObject& BuildTrap(engine::World& w, const Kind& kind) {
  // The plain Obstacle component is enough: nothing here moves, so there is no second body and the
  // contact volume sits on the root.
  auto& trap = Root<Obstacle>(w, kind);
  Transform& root = trap.transform();
  const Look& look = kind.look;
  GameObject& block = Shape(w, root, PrimitiveType::Box, {0, -0.42f, 0}, {1.2f, 0.2f, 0.7f}, look.dark);
  SolidBox(block, {1, 1, 1});
  Shape(w, root, PrimitiveType::Cylinder, {0, -0.3f, -0.05f}, {0.3f, 0.06f, 0.3f}, look.steel, kFacing);
  // The sign mirrors both place and tilt: the left jaw is at x -0.3, turned by 28 degrees, the
  // right one at 0.3, turned by -28.
  for (float side : {-1.0f, 1.0f}) {
    GameObject& jaw = Node(w, "Jaw", root, {side * 0.3f, -0.18f, 0});
    jaw.transform().SetLocalRotation(Quat::Euler(0, 0, -side * 28));
    Shape(w, jaw.transform(), PrimitiveType::Box, {}, {0.62f, 0.12f, 0.55f}, look.main);
    // The teeth are placed in the jaw's own space, at -0.23, -0.075, 0.08 and 0.235, and so tilt
    // with it.
    for (int i = 0; i < 4; ++i)
      Shape(w, jaw.transform(), PrimitiveType::Cone, {-0.23f + 0.155f * static_cast<float>(i), 0.14f, 0},
            {0.13f, 0.09f, 0.13f}, look.steel);
  }
  ContactVolume(w, root, {1.3f, 0.8f, 0.9f}, {0, -0.15f, 0}, look);
  WallShadow(root.gameObject(), {0.75f, 0.45f});
  return root.gameObject();
}

// The thrown ball: a dynamic sphere on the ball layer.
GameObject& BuildBall(engine::World& w, const TemplateValues& values, const MaterialPtr& material) {
  GameObject& go = w.CreateGameObject(kBallTemplate);
  go.SetLayer(kBallLayer);
  const float radius = values.Float("radius", 0.22f);
  go.AddComponent<engine::MeshRenderer>(PrimitiveType::Sphere, material);
  go.transform().SetLocalScale({radius * 2, radius * 2, radius * 2});
  // Neither kinematic nor without gravity, unlike the bodies of the traps: once thrown, the ball
  // is left to the physics.
  auto& body = go.AddComponent<engine::Rigidbody>();
  body.SetMass(values.Float("mass", 1));
  // The radius is in the ball's own space and the object is scaled to the diameter, so 0.5 always
  // matches the drawn sphere: 0.5 x 0.44 = 0.22. Putting `radius` here would apply it twice.
  go.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
  go.AddComponent<Ball>().lifeDuration = values.Float("lifeDuration", 2);
  return go;
}

// Ties a kind to the name of its asset file, the name its template is registered under and the
// function that builds it.
struct KindEntry {
  ObstacleType type;
  const char* file;
  const char* templateName;
  GameObject& (*build)(engine::World&, const Kind&);
};

// The one list of kinds, used for registration as well as for lookup by name. Entries are found by
// their type, so their order is free, but a new kind needs a line here and the template names must
// agree with PrefabManager.json.
constexpr KindEntry kKinds[] = {
    {ObstacleType::Spike, "Spike", "Spike Trap", BuildSpike},
    {ObstacleType::Saw, "Saw", "Saw Trap", BuildSaw},
    {ObstacleType::Trap, "Trap", "Plain Trap", BuildTrap},
    {ObstacleType::Pike, "Pike", "Pike Trap", BuildPike},
    {ObstacleType::BallThrower, "BallThrower", "Ball Thrower Trap", BuildBallThrower},
    {ObstacleType::Jumper, "Jumper", "Jumper Trap", BuildJumper},
    {ObstacleType::Turn, "Turn", "Turn Trap", BuildTurn},
};

}  // namespace

const char* TrapTemplateName(ObstacleType type) {
  for (const KindEntry& entry : kKinds)
    if (entry.type == type) return entry.templateName;
  return nullptr;
}

// Loads the assets right away but builds no trap yet: each kind gets a factory that runs when its
// template is asked for. A kind that fails is skipped and the others are still registered.
void RegisterTrapTemplates(engine::World& world) {
  for (const KindEntry& entry : kKinds) {
    const std::string path = std::string(kObstaclesFolder) + "/" + entry.file;
    Kind kind;
    kind.data = world.resources().Load<ObstacleDataSO>(path);
    if (!kind.data) continue;  // logged by the resources; the spawner reports the missing template
    // Guards against mixed-up files: a Saw file whose data says Spike would otherwise give a trap
    // that looks like a saw and carries the spike's data.
    if (kind.data->obstacleType != entry.type) {
      engine::LogError(path + " describes the kind " + ToString(kind.data->obstacleType) + ", not " +
                       ToString(entry.type) + "; its template is left out");
      continue;
    }
    kind.values = ReadTemplateValues(path, "template");
    kind.look = LookOf(kind.data->obstacleName, kind.values);
    // Done for all kinds, though only the ball thrower shows it; the others simply get the white
    // fallback.
    kind.ballLook = engine::MakeMaterial("Ball", kind.values.Child("ball").Color("color", "#FFFFFF"));
    // The factory takes its own copy of `kind`, as the local one ends with this round of the loop.
    // The copy still shares the asset and the materials.
    world.templates().Register(entry.templateName,
                               [kind, build = entry.build](engine::World& w) -> GameObject& { return build(w, kind); });
    // The ball has no asset of its own; its values come from the "ball" member of the thrower's.
    // If that asset is missing or of the wrong kind, the ball template is not registered either.
    if (entry.type == ObstacleType::BallThrower) {
      TemplateValues ball = kind.values.Child("ball");
      // Read from the same key as `ballLook` above, so the ball that flies has the colour of the
      // one in the mouth.
      MaterialPtr material = engine::MakeMaterial("Ball", ball.Color("color", "#FFFFFF"));
      world.templates().Register(kBallTemplate, [ball, material](engine::World& w) -> GameObject& {
        return BuildBall(w, ball, material);
      });
    }
  }
}

}  // namespace content
