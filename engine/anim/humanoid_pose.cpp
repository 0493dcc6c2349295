/*
 * Animates a humanoid skeleton by formula, without recorded clips. Bind finds the bones by name
 * and stores each one's rest rotation and swing axis. Apply then maps the state's name to a
 * motion, gets a target angle per joint from Targets, eases the kept angles towards it and writes
 * the local rotations. HumanoidController supplies a state machine whose state names match those
 * motions.
 */
#include "engine/anim/humanoid_pose.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"

namespace engine {
namespace {

// Depth-first search by exact name, the object itself included.
Transform* FindDeep(Transform& t, std::string_view name) {
  if (t.gameObject().name() == name) return &t;
  for (Transform* c : t.children())
    if (Transform* found = FindDeep(*c, name)) return found;
  return nullptr;
}

constexpr float kBlendRate = 12.0f;  // per second: most of a change of state is done in 0.2 s

}  // namespace

std::string_view HumanoidPose::BoneName(Joint joint) {
  switch (joint) {
    case Hips: return "mixamorig:Hips";
    case LeftUpLeg: return "mixamorig:LeftUpLeg";
    case LeftLeg: return "mixamorig:LeftLeg";
    case RightUpLeg: return "mixamorig:RightUpLeg";
    case RightLeg: return "mixamorig:RightLeg";
    case Spine: return "mixamorig:Spine";
    case LeftArm: return "mixamorig:LeftArm";
    case LeftForeArm: return "mixamorig:LeftForeArm";
    case RightArm: return "mixamorig:RightArm";
    case RightForeArm: return "mixamorig:RightForeArm";
    case Head: return "mixamorig:Head";
    case kJointCount: break;
  }
  return {};
}

// The pose the skeleton holds at this moment becomes its rest pose, so bind before anything else
// has moved the bones. Joints whose bone is not found stay empty and are skipped by Apply.
void HumanoidPose::Bind(Transform& root) {
  const Vec3 forward = root.forward();
  const Vec3 down = -root.up();
  for (int j = 0; j < kJointCount; ++j) {
    Bone& b = bones_[size_t(j)];
    b = {};
    angles_[size_t(j)] = 0;
    Transform* t = FindDeep(root, BoneName(static_cast<Joint>(j)));
    if (!t) continue;
    b.bone = t;
    b.rest = t->localRotation();
    // Which way the limb points: towards its first child, else on from its parent.
    Vec3 dir;
    if (t->childCount() > 0) dir = t->GetChild(0)->position() - t->position();
    else if (t->parent()) dir = t->position() - t->parent()->position();
    dir = dir.Normalized();
    // A bone lying right on its neighbour gives no direction, so it is taken to hang down.
    if (dir.SqrLength() < 0.5f) dir = down;
    // The axis is square to both the limb and the forward direction, so a positive angle swings
    // the limb to the front and a negative one to the back. This is why knees get negative angles
    // and elbows positive ones.
    Vec3 axis = Vec3::Cross(dir, forward);
    // A limb that already points forward or backward gives no usable cross product.
    if (axis.SqrLength() < 1e-6f) axis = root.right();
    const Quat parentRotation = t->parent() ? t->parent()->rotation() : Quat{};
    const Quat toParent = parentRotation.Inverse();
    // A local rotation is expressed in the parent's space, so the world axis is brought there once
    // and stays right when the parent turns.
    b.swingAxis = (toParent * axis).Normalized();
    b.lower = Quat{};
    const bool arm = j == LeftArm || j == RightArm;
    // Below 0.5 the arm is within 30 degrees of horizontal. An arm held straight out is turned
    // down by 65 degrees, which leaves it 25 degrees off vertical.
    if (arm && std::fabs(Vec3::Dot(dir, root.up())) < 0.5f) {
      // A sideways arm is first brought down most of the way, then swung.
      Vec3 lowerAxis = (toParent * Vec3::Cross(dir, down)).Normalized();
      b.lower = Quat::AngleAxis(65.0f, lowerAxis);
      Vec3 hanging = Quat::AngleAxis(65.0f, Vec3::Cross(dir, down)) * dir;
      // The swing is applied after the lowering, so its axis has to come from the lowered
      // direction.
      b.swingAxis = (toParent * Vec3::Cross(hanging, forward)).Normalized();
    }
  }
  // Makes the next Apply choose the motion afresh and take its pose without easing.
  lastState_ = -1;
}

// Fills in degrees away from rest, with joints not mentioned at 0. A phase from 0 to 1 is one full
// sine cycle, so a loop joins without a jump. When running at phase 0.25, s is 1: the left thigh
// is at 45 and the right at -45, the left knee at -20 and the right at -65, and each arm swings
// against the leg on its side.
void HumanoidPose::Targets(Motion motion, float phase, std::array<float, kJointCount>& a) const {
  a.fill(0);
  const float w = 2.0f * math::kPi * phase;
  const float s = std::sin(w);
  if (motion == Motion::Running) {
    a[LeftUpLeg] = 45 * s;
    a[RightUpLeg] = -45 * s;
    a[LeftLeg] = -20 - 45 * std::max(0.0f, -s);
    a[RightLeg] = -20 - 45 * std::max(0.0f, s);
    a[LeftArm] = -40 * s;
    a[RightArm] = 40 * s;
    a[LeftForeArm] = a[RightForeArm] = 70;
    a[Spine] = 10;
    a[Head] = -5;
  } else if (motion == Motion::Walking) {
    a[LeftUpLeg] = 25 * s;
    a[RightUpLeg] = -25 * s;
    a[LeftLeg] = -5 - 25 * std::max(0.0f, -s);
    a[RightLeg] = -5 - 25 * std::max(0.0f, s);
    a[LeftArm] = -20 * s;
    a[RightArm] = 20 * s;
    a[LeftForeArm] = a[RightForeArm] = 20;
    a[Spine] = 3;
  } else if (motion == Motion::Climbing) {
    // Arms stay raised and reach in turn. At s = 1 the left arm is at 175 and the right at 125,
    // while the left thigh lifts to 65 and its knee bends to -70.
    a[LeftArm] = 150 + 25 * s;
    a[RightArm] = 150 - 25 * s;
    a[LeftForeArm] = 30 + 30 * std::max(0.0f, -s);
    a[RightForeArm] = 30 + 30 * std::max(0.0f, s);
    a[LeftUpLeg] = 35 + 30 * std::max(0.0f, s);
    a[RightUpLeg] = 35 + 30 * std::max(0.0f, -s);
    a[LeftLeg] = -40 - 30 * std::max(0.0f, s);
    a[RightLeg] = -40 - 30 * std::max(0.0f, -s);
    a[Head] = -10;
  } else if (motion == Motion::Idle) {
    a[Spine] = 2 * s;
    a[Head] = 2 * std::sin(w + 1.0f);
    a[LeftArm] = 3 * s;
    a[RightArm] = 3 * s;
    a[LeftForeArm] = a[RightForeArm] = 8;
  }
}

void HumanoidPose::Apply(const PoseContext& c) {
  // The first pose after binding is taken as it is; later changes ease in.
  const float k = lastState_ < 0 ? 1.0f : std::min(1.0f, c.deltaTime * kBlendRate);
  if (c.stateIndex != lastState_) {
    const std::string& name = c.state.name;
    // The name is compared only when the state index changes. A name not listed here eases the
    // body back to its rest pose.
    motion_ = name == "Running"    ? Motion::Running
              : name == "Walking"  ? Motion::Walking
              : name == "Climbing" ? Motion::Climbing
              : name == "Idle"     ? Motion::Idle
                                   : Motion::Rest;
    lastState_ = c.stateIndex;
  }
  std::array<float, kJointCount> target;
  Targets(motion_, c.phase, target);
  for (int j = 0; j < kJointCount; ++j) {
    Bone& b = bones_[size_t(j)];
    Transform* t = b.bone.Get();
    if (!t) continue;
    float& angle = angles_[size_t(j)];
    // At 60 frames per second k is 0.2, so a gap of 10 degrees shrinks to 8 in one frame. From a
    // step of 1/12 s upwards k is 1 and the target is reached at once.
    angle += (target[size_t(j)] - angle) * k;
    // Read from right to left: rest, then lowering, then swing. Starting from the stored rest
    // instead of the current rotation keeps errors from adding up over frames.
    t->SetLocalRotation(Quat::AngleAxis(angle, b.swingAxis) * b.lower * b.rest);
  }
}

// Built on the first call and shared by all callers. Idle comes first and so is the default state.
// An "AnimMode" outside 0 to 3 matches no transition and leaves the current state running.
AnimatorControllerPtr HumanoidController() {
  static const AnimatorControllerPtr controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Humanoid";
    c->AddInt("AnimMode", 0);
    c->AddState("Idle", 2.0f);
    c->AddState("Running", 0.6f);
    c->AddState("Walking", 1.0f);
    c->AddState("Climbing", 0.9f);
    c->WhenInt("AnimMode", 0, "Idle").WhenInt("AnimMode", 1, "Running").WhenInt("AnimMode", 2, "Walking");
    c->WhenInt("AnimMode", 3, "Climbing");
    return c;
  }();
  return controller;
}

}  // namespace engine
