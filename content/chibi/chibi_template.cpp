#include "content/chibi/chibi_template.h"

#include <memory>

#include "content/chibi/chibi_pose.h"
#include "content/layers.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_body.h"
#include "game/Scripts/Chibi/ChibiMaterialController.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/ChibiTriggerHandler.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Chibi/HealthBarBillboard.h"
#include "game/Scripts/Chibi/PlayerAnimatorController.h"
#include "game/Scripts/Chibi/RagdollHelper.h"

namespace content {
namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Transform;
using engine::Vec3;
using TandrelExtension::RagdollHelper;

// The model: a cartoon body about one unit tall with a big head, its root at the feet, facing +Z.
struct Model {
  static constexpr float kHipsHeight = 0.42f;
  static constexpr float kRagdollMass = 20;
  // Head sphere radius as a share of the shoulder distance.
  static constexpr float kHeadFactor = 0.9f;
  static constexpr float kTriggerRadius = 0.45f;
};

// The running height of every shipped level's floor, where the shadow lies.
constexpr float kShadowFloorHeight = -6.63f;

Transform& Bone(engine::World& w, const char* name, Transform& parent, Vec3 localPosition) {
  GameObject& bone = w.CreateGameObject(name, &parent);
  bone.SetLayer(kChibiLayer);
  bone.transform().SetLocalPosition(localPosition);
  return bone.transform();
}

struct Skeleton {
  Transform* hips;
  Transform* spine;
  Transform* head;
  Transform* upLeg[2];
  Transform* leg[2];
  Transform* foot[2];
  Transform* arm[2];
  Transform* foreArm[2];
  Transform* hand[2];
};

Skeleton BuildSkeleton(engine::World& w, Transform& model) {
  Skeleton s{};
  s.hips = &Bone(w, RagdollHelper::kPelvis, model, {0, Model::kHipsHeight, 0});
  const char* upLeg[2] = {RagdollHelper::kLeftHips, RagdollHelper::kRightHips};
  const char* leg[2] = {RagdollHelper::kLeftKnee, RagdollHelper::kRightKnee};
  const char* foot[2] = {RagdollHelper::kLeftFoot, RagdollHelper::kRightFoot};
  const char* toe[2] = {"mixamorig:LeftToeBase", "mixamorig:RightToeBase"};
  const char* shoulder[2] = {"mixamorig:LeftShoulder", "mixamorig:RightShoulder"};
  const char* arm[2] = {RagdollHelper::kLeftArm, RagdollHelper::kRightArm};
  const char* foreArm[2] = {RagdollHelper::kLeftElbow, RagdollHelper::kRightElbow};
  const char* hand[2] = {"mixamorig:LeftHand", "mixamorig:RightHand"};
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.0f : 1.0f;  // facing +Z, the chibi's left is -X
    s.upLeg[side] = &Bone(w, upLeg[side], *s.hips, {0.09f * x, -0.04f, 0});
    s.leg[side] = &Bone(w, leg[side], *s.upLeg[side], {0, -0.17f, 0});
    s.foot[side] = &Bone(w, foot[side], *s.leg[side], {0, -0.17f, 0});
    Bone(w, toe[side], *s.foot[side], {0, -0.03f, 0.08f});
  }
  s.spine = &Bone(w, RagdollHelper::kMiddleSpine, *s.hips, {0, 0.1f, 0});
  Transform& chest = Bone(w, "mixamorig:Spine1", *s.spine, {0, 0.1f, 0});
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.0f : 1.0f;
    Transform& sh = Bone(w, shoulder[side], chest, {0.04f * x, 0.04f, 0});
    s.arm[side] = &Bone(w, arm[side], sh, {0.07f * x, 0, 0});
    s.foreArm[side] = &Bone(w, foreArm[side], *s.arm[side], {0.13f * x, 0, 0});
    s.hand[side] = &Bone(w, hand[side], *s.foreArm[side], {0.12f * x, 0, 0});
  }
  Transform& neck = Bone(w, "mixamorig:Neck", chest, {0, 0.07f, 0});
  s.head = &Bone(w, RagdollHelper::kHead, neck, {0, 0.04f, 0});
  Bone(w, "mixamorig:HeadTop_End", *s.head, {0, 0.34f, 0});
  return s;
}

// The cartoon build: a big round head with hair and a face, a stout body, thick short limbs. The
// shapes are larger than the bones' spacing asks, so that a chibi reads at a glance from across the
// field; the ragdoll's volumes follow the bones, not these shapes.
struct Build {
  static constexpr float kOutlineWidth = 0.022f;
  static constexpr float kOutlineDepth = 0.2f;
  static constexpr engine::Color Skin() { return {1.0f, 0.86f, 0.74f, 1}; }
  static constexpr engine::Color Eye() { return {0.09f, 0.09f, 0.14f, 1}; }
  static constexpr engine::Color Cheek() { return {1.0f, 0.62f, 0.6f, 1}; }
};

engine::SkinnedBody::Part& Own(engine::SkinnedBody::Part& part, engine::Color color, bool outlined = true) {
  part.hasOwnColor = true;
  part.ownColor = color;
  part.outlined = outlined;
  return part;
}

// Primitives on the bones, drawn with the one material the chibi wears (the wave's colour), the
// face in its own colours and the hair in the material's outline colour.
void Dress(engine::SkinnedBody& body, const Skeleton& s) {
  body.outlineWidth = Build::kOutlineWidth;
  body.outlineDepth = Build::kOutlineDepth;
  body.AddPart(*s.hips, PrimitiveType::Sphere, {0, 0.01f, 0}, {0.32f, 0.24f, 0.25f});
  body.AddPart(*s.spine, PrimitiveType::Capsule, {0, 0.1f, 0}, {0.32f, 0.1f, 0.25f});
  Own(body.AddPart(*s.head, PrimitiveType::Sphere, {0, 0.2f, 0.01f}, {0.56f, 0.52f, 0.52f}), Build::Skin());
  body.AddPart(*s.head, PrimitiveType::Sphere, {0, 0.27f, -0.05f}, {0.6f, 0.5f, 0.52f}).colorProperty =
      "_OutlineColor";
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.0f : 1.0f;
    Own(body.AddPart(*s.head, PrimitiveType::Sphere, {0.1f * x, 0.17f, 0.245f}, {0.075f, 0.11f, 0.05f}),
        Build::Eye(), false);
    Own(body.AddPart(*s.head, PrimitiveType::Sphere, {0.17f * x, 0.09f, 0.2f}, {0.08f, 0.05f, 0.04f}),
        Build::Cheek(), false);
    body.AddPart(*s.upLeg[side], PrimitiveType::Capsule, {0, -0.085f, 0}, {0.13f, 0.085f, 0.13f});
    body.AddPart(*s.leg[side], PrimitiveType::Capsule, {0, -0.085f, 0}, {0.12f, 0.085f, 0.12f});
    body.AddPart(*s.foot[side], PrimitiveType::Sphere, {0, -0.02f, 0.04f}, {0.13f, 0.09f, 0.19f}).colorProperty =
        "_OutlineColor";
    body.AddPart(*s.arm[side], PrimitiveType::Capsule, {0.065f * x, 0, 0}, {0.1f, 0.065f, 0.1f},
                 engine::Quat::Euler(0, 0, 90));
    body.AddPart(*s.foreArm[side], PrimitiveType::Capsule, {0.06f * x, 0, 0}, {0.09f, 0.06f, 0.09f},
                 engine::Quat::Euler(0, 0, 90));
    Own(body.AddPart(*s.hand[side], PrimitiveType::Sphere, {0.03f * x, 0, 0}, {0.11f, 0.11f, 0.11f}), Build::Skin());
  }
}

// The bar over the chibi's head: a dark frame and a fill that empties towards its left end. The
// billboard turns the bar's forward towards the camera, so the fill stands a little forward of the
// frame, and the bar's +X is the screen's left.
GameObject& HealthBar(engine::World& w, Transform& parent, Health& health) {
  GameObject& bar = w.CreateGameObject("HealthBar", &parent);
  bar.transform().SetLocalPosition({0, 1.0f, 0});
  bar.AddComponent<HealthBarBillboard>();
  GameObject& back = w.CreateGameObject("Background", &bar.transform());
  back.transform().SetLocalScale({0.5f, 0.08f, 1});
  back.AddComponent<engine::MeshRenderer>(PrimitiveType::Quad,
                                          engine::MakeMaterial("HealthBarBack", engine::Color::FromHex("#2B2B3A")));
  GameObject& fill = w.CreateGameObject("Fill", &bar.transform());
  fill.transform().SetLocalPosition({0.23f, 0, 0.01f});
  GameObject& fillShape = w.CreateGameObject("FillShape", &fill.transform());
  fillShape.transform().SetLocalPosition({-0.23f, 0, 0});
  fillShape.transform().SetLocalScale({0.46f, 0.05f, 1});
  fillShape.AddComponent<engine::MeshRenderer>(PrimitiveType::Quad,
                                               engine::MakeMaterial("HealthBarFill", engine::Color::FromHex("#E8413C")));
  health.healthBar = &bar.transform();
  health.healthSizer = &fill.transform();
  bar.SetActive(false);
  return bar;
}

// The model under the root: skeleton and body, with the ragdoll the construction tool builds on it.
Skeleton AddFigure(engine::World& w, GameObject& root) {
  auto& ragdoll = root.AddComponent<RagdollHelper>();
  GameObject& model = w.CreateGameObject("Model", &root.transform());
  const Skeleton s = BuildSkeleton(w, model.transform());
  auto& body = model.AddComponent<engine::SkinnedBody>();
  Dress(body, s);
  ragdoll.Reset();
  ragdoll.CreateRagdoll(Model::kRagdollMass, 0, Model::kHeadFactor, true, false);
  return s;
}

GameObject& BuildChibi(engine::World& w) {
  GameObject& root = w.CreateGameObject(kChibiTemplate);
  root.SetLayer(kChibiLayer);
  auto& machine = root.AddComponent<ChibiStateMachine>();
  root.AddComponent<ChibiMaterialController>();
  auto& animController = root.AddComponent<PlayerAnimatorController>();
  const Skeleton s = AddFigure(w, root);
  machine.chibibody = s.hips->gameObject().GetComponent<engine::Rigidbody>();

  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(engine::HumanoidController());
  animator.SetPoseSource(std::make_unique<ChibiPose>());
  animController.animator = &animator;

  // What traps detect: a trigger volume that tumbles with the hips.
  GameObject& trigger = w.CreateGameObject("Trigger", s.hips);
  trigger.SetLayer(kChibiTriggerLayer);
  auto& volume = trigger.AddComponent<engine::SphereCollider>();
  volume.SetRadius(Model::kTriggerRadius);
  volume.SetIsTrigger(true);
  auto& health = trigger.AddComponent<Health>();
  trigger.AddComponent<ChibiTriggerHandler>();
  HealthBar(w, *s.hips, health);
  auto& shadow = s.hips->gameObject().AddComponent<engine::BlobShadow>();
  shadow.level = kShadowFloorHeight;
  shadow.halfSize = {0.42f, 0.2f};
  shadow.fadeDistance = 6;
  return root;
}

}  // namespace

GameObject& BuildRagdollFigure(engine::World& world, std::string name) {
  GameObject& root = world.CreateGameObject(std::move(name));
  AddFigure(world, root);
  return root;
}

void RegisterChibiTemplate(engine::World& world) { world.templates().Register(kChibiTemplate, BuildChibi); }

}  // namespace content
