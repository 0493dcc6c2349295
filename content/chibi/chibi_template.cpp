#include "content/chibi/chibi_template.h"

#include <memory>

#include "content/chibi/chibi_pose.h"
#include "content/layers.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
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

// Primitives on the bones, all drawn with the one material the chibi wears.
void Dress(engine::SkinnedBody& body, const Skeleton& s) {
  body.AddPart(*s.hips, PrimitiveType::Sphere, {0, 0, 0}, {0.26f, 0.2f, 0.2f});
  body.AddPart(*s.spine, PrimitiveType::Capsule, {0, 0.09f, 0}, {0.24f, 0.1f, 0.18f});
  body.AddPart(*s.head, PrimitiveType::Sphere, {0, 0.15f, 0}, {0.36f, 0.34f, 0.34f}).colorProperty = "_OutlineColor";
  for (int side = 0; side < 2; ++side) {
    body.AddPart(*s.upLeg[side], PrimitiveType::Capsule, {0, -0.085f, 0}, {0.09f, 0.09f, 0.09f});
    body.AddPart(*s.leg[side], PrimitiveType::Capsule, {0, -0.085f, 0}, {0.08f, 0.09f, 0.08f});
    body.AddPart(*s.foot[side], PrimitiveType::Box, {0, -0.02f, 0.03f}, {0.08f, 0.05f, 0.14f});
    const float x = side == 0 ? -1.0f : 1.0f;
    body.AddPart(*s.arm[side], PrimitiveType::Capsule, {0.065f * x, 0, 0}, {0.07f, 0.06f, 0.07f},
                 engine::Quat::Euler(0, 0, 90));
    body.AddPart(*s.foreArm[side], PrimitiveType::Capsule, {0.06f * x, 0, 0}, {0.06f, 0.06f, 0.06f},
                 engine::Quat::Euler(0, 0, 90));
    body.AddPart(*s.hand[side], PrimitiveType::Sphere, {0.02f * x, 0, 0}, {0.07f, 0.07f, 0.07f});
  }
}

// The bar over the chibi's head: a dark frame and a fill that shrinks from both ends.
GameObject& HealthBar(engine::World& w, Transform& parent, Health& health) {
  GameObject& bar = w.CreateGameObject("HealthBar", &parent);
  bar.transform().SetLocalPosition({0, 0.75f, 0});
  bar.AddComponent<HealthBarBillboard>();
  GameObject& back = w.CreateGameObject("Background", &bar.transform());
  back.transform().SetLocalScale({0.5f, 0.08f, 1});
  back.AddComponent<engine::MeshRenderer>(PrimitiveType::Quad,
                                          engine::MakeMaterial("HealthBarBack", engine::Color::FromHex("#2B2B3A")));
  GameObject& fill = w.CreateGameObject("Fill", &bar.transform());
  fill.transform().SetLocalPosition({0, 0, -0.01f});
  GameObject& fillShape = w.CreateGameObject("FillShape", &fill.transform());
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
