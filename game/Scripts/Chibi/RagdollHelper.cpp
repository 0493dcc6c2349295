/*
 * Builds a ragdoll from a rig's bones, driven by a table of entries linked to their parents.
 * CreateRagdoll rebuilds and checks that table, removes old physics components, then adds
 * capsules, torso boxes, a head sphere, bodies and joints, and finally scales the masses; later
 * steps read the table and the components made earlier. At play time Reset finds the bones by name
 * and UpdateRagdollStatus switches their bodies and colliders.
 */
#include "game/Scripts/Chibi/RagdollHelper.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "framework/Extensions/Log.h"
#include "framework/Extensions/TransformExt.h"

namespace TandrelExtension {

using engine::Transform;
using engine::Vec3;

namespace {

// Returns a reference, so an axis chosen at run time can be written as well as read; an index
// other than 0 or 1 means z.
float& At(Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float At(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Every component of type T on the transform and beneath it.
template <class T>
std::vector<T*> Below(const Transform& t, bool includeSelf) {
  std::vector<T*> out;
  if (includeSelf) return t.gameObject().GetComponentsInChildren<T>(true);
  for (Transform* child : t.children()) {
    std::vector<T*> part = child->gameObject().GetComponentsInChildren<T>(true);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Destruction is immediate because CreateRagdoll adds components of the same types right after
// Cleanup, and a lookup must not find an old one.
template <class T>
void DestroyAll(const std::vector<T*>& components) {
  engine::World& world = engine::World::Current();
  for (T* c : components) world.DestroyImmediate(c);
}

}  // namespace

void RagdollHelper::Bounds::Encapsulate(Vec3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// ---- play time ----

void RagdollHelper::Reset() {
  auto find = [this](const char* name) { return TransformExt::FindDeepChild(transform(), name); };
  pelvis = find(kPelvis);
  // Without a pelvis the search stops here, and the other bone references keep what they held.
  if (!pelvis) {
    Tandrel::Log::WarningMessage("Mixamo Rig Not Found", Tandrel::Colors::yellow, Tandrel::Style::Normal);
    return;
  }
  leftHips = find(kLeftHips);
  leftKnee = find(kLeftKnee);
  leftFoot = find(kLeftFoot);
  rightHips = find(kRightHips);
  rightKnee = find(kRightKnee);
  rightFoot = find(kRightFoot);
  leftArm = find(kLeftArm);
  leftElbow = find(kLeftElbow);
  rightArm = find(kRightArm);
  rightElbow = find(kRightElbow);
  middleSpine = find(kMiddleSpine);
  head = find(kHead);
}

// Covers the same eleven bones as the table in PrepareBones. The feet are left out since they get
// no body or collider.
void RagdollHelper::UpdateRagdollStatus(bool isActive) {
  for (const engine::Ref<Transform>* bone : {&pelvis, &leftHips, &leftKnee, &rightHips, &rightKnee, &leftArm,
                                             &leftElbow, &rightArm, &rightElbow, &middleSpine, &head})
    ActiveBone(bone->Get(), isActive);
}

void RagdollHelper::ActiveBone(Transform* bone, bool boolActive) {
  if (!bone) return;
  // A kinematic body ignores forces and joints, so an inactive bone stays where its transform is
  // put. Both components are optional.
  if (auto* body = bone->gameObject().GetComponent<engine::Rigidbody>()) body->SetIsKinematic(!boolActive);
  if (auto* collider = bone->gameObject().GetComponent<engine::Collider>()) collider->SetEnabled(boolActive);
}

// ---- construction tool ----

void RagdollHelper::CreateRagdoll(float mass, float strengthValue, float headRadius, bool projection, bool flip) {
  totalMass = mass;
  strength = strengthValue;
  headColliderRadius = headRadius;
  enebleProjection = projection;
  flipForward = flip;
  CreateRagdoll();
}

void RagdollHelper::CreateRagdoll() {
  // Besides validating, this fills the bone table that later steps dereference without null
  // checks. On failure the existing ragdoll is left untouched.
  if (!CheckConsistency()) return;
  Cleanup();
  BuildCapsules();
  AddBreastColliders();
  AddHeadCollider();
  // Bodies come before joints, because BuildJoints looks up the parent's body, and before
  // CalculateMass, which rescales their masses.
  BuildBodies();
  BuildJoints();
  CalculateMass();
  UpdateRagdollStatus(true);
}

void RagdollHelper::DeleteRagdoll() {
  // The lists cover what lies under this object, not on it, and take in colliders whether or not
  // CreateRagdoll added them. With no joints nothing is destroyed, not even bodies or colliders.
  auto joints = Below<engine::CharacterJoint>(transform(), false);
  auto bodies = Below<engine::Rigidbody>(transform(), false);
  auto colliders = Below<engine::Collider>(transform(), false);
  if (joints.empty()) {
    Tandrel::Log::ErrorMessage("Joints not found", Tandrel::Colors::red);
    return;
  }
  DestroyAll(joints);
  DestroyAll(bodies);
  DestroyAll(colliders);
}

void RagdollHelper::ForceRagdoll(Vec3 force) { ForceRagdoll(force, engine::ForceMode::Force); }

void RagdollHelper::ForceRagdoll(Vec3 force, engine::ForceMode forceMode) {
  Transform* spine = middleSpine.Get();
  if (!spine) return;
  if (auto* body = spine->gameObject().GetComponent<engine::Rigidbody>()) body->AddForce(force, forceMode);
}

// More than a query: each call rebuilds the bone table, which frees the previous entries, and may
// log and change infoBoxMessage.
engine::Color RagdollHelper::GetColor() {
  return CheckConsistency() ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0, 0, 1);
}

// ---- axis functions ----

std::pair<int, float> RagdollHelper::CalculateDirection(Vec3 p) {
  // Picks the axis with the largest magnitude and returns its signed value: (0.1, -0.4, 0.2) gives
  // axis 1 and -0.4. A tie keeps the lower index.
  int direction = 0;
  if (std::fabs(p.y) > std::fabs(p.x)) direction = 1;
  if (std::fabs(p.z) > std::fabs(At(p, direction))) direction = 2;
  return {direction, At(p, direction)};
}

Vec3 RagdollHelper::CalculateDirectionAxis(Vec3 p) {
  auto [direction, distance] = CalculateDirection(p);
  Vec3 axis;
  // For (0.1, -0.4, 0.2) the result is (0, -1, 0). A zero vector counts as negative and gives (-1,
  // 0, 0).
  At(axis, direction) = distance > 0 ? 1.0f : -1.0f;
  return axis;
}

int RagdollHelper::LargestComponent(Vec3 p) {
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(At(p, i)) > std::fabs(At(p, best))) best = i;
  return best;
}

int RagdollHelper::SmallestComponent(Vec3 p) {
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(At(p, i)) < std::fabs(At(p, best))) best = i;
  return best;
}

// CreateRagdoll does not call this. PrepareBones takes right, up and forward as they stand, so a
// rig whose pelvis axes differ from the defaults needs this run first.
void RagdollHelper::CalculateAxes() {
  Transform* p = pelvis.Get();
  if (head && p) up = CalculateDirectionAxis(p->InverseTransformPoint(head->position()));
  if (rightElbow && p) {
    Vec3 local = p->InverseTransformPoint(rightElbow->position());
    Vec3 axisUp = up.Normalized();
    // Removing the part of the elbow's offset that runs along up keeps a raised or lowered arm
    // from putting right on the same axis, where the cross product would be zero.
    Vec3 along = axisUp * Vec3::Dot(local, axisUp);
    right = CalculateDirectionAxis(local - along);
  }
  forward = Vec3::Cross(right, up);
  if (flipForward) forward = -forward;
}

// ---- bone table ----

RagdollHelper::BoneInfo* RagdollHelper::FindBone(std::string_view name) const {
  for (const auto& bone : bones)
    if (bone->name == name) return bone.get();
  return nullptr;
}

void RagdollHelper::AddMirroredJoint(const std::string& name, Transform* leftAnchor, Transform* rightAnchor,
                                     const std::string& parent, Vec3 twist, Vec3 swing, float minLimit,
                                     float maxLimit, float swingLimit, ColliderKind colliderType, float radiusScale,
                                     float density) {
  AddJoint("Left " + name, leftAnchor, parent, twist, swing, minLimit, maxLimit, swingLimit, colliderType,
           radiusScale, density);
  AddJoint("Right " + name, rightAnchor, parent, twist, swing, minLimit, maxLimit, swingLimit, colliderType,
           radiusScale, density);
}

void RagdollHelper::AddJoint(const std::string& name, Transform* anchor, const std::string& parent, Vec3 twist,
                             Vec3 swing, float minLimit, float maxLimit, float swingLimit, ColliderKind colliderType,
                             float radiusScale, float density) {
  auto bone = std::make_unique<BoneInfo>();
  bone->name = name;
  bone->anchor = anchor;
  bone->axis = twist;
  bone->normalAxis = swing;
  bone->swingLimit = swingLimit;
  bone->minLimit = minLimit;
  bone->maxLimit = maxLimit;
  bone->density = density;
  bone->colliderType = colliderType;
  bone->radiusScale = radiusScale;
  // A mirrored entry's parent is the plain name if there is one, else the one of its own side.
  bone->parent = FindBone(parent);
  // For "Left Knee" with parent "Hips" there is no plain "Hips", so "Left Hips" is found; "Left
  // Arm" has already matched "Middle Spine" above.
  if (!bone->parent && name.rfind("Left ", 0) == 0) bone->parent = FindBone("Left " + parent);
  if (!bone->parent && name.rfind("Right ", 0) == 0) bone->parent = FindBone("Right " + parent);
  // Parents must be added before their children. The raw pointers stay valid as the vector grows,
  // since each entry is its own heap object.
  if (bone->parent) bone->parent->children.push_back(bone.get());
  bones.push_back(std::move(bone));
}

void RagdollHelper::PrepareBones() {
  // The axes go to world space once here, and BuildJoints converts them into each bone's own
  // space. Without a pelvis the previous world axes remain.
  if (Transform* p = pelvis.Get()) {
    worldRight = p->TransformDirection(right);
    worldUp = p->TransformDirection(up);
    worldForward = p->TransformDirection(forward);
  }
  bones.clear();
  auto root = std::make_unique<BoneInfo>();
  root->name = "Pelvis";
  root->anchor = pelvis.Get();
  root->density = 2.5f;
  rootBone = root.get();
  bones.push_back(std::move(root));

  AddMirroredJoint("Hips", leftHips.Get(), rightHips.Get(), "Pelvis", worldRight, worldForward, -20, 70, 30,
                   ColliderKind::Capsule, 0.3f, 1.5f);
  // The twist range of -80 to 0 degrees with no swing makes the knee a hinge that bends one way
  // only.
  AddMirroredJoint("Knee", leftKnee.Get(), rightKnee.Get(), "Hips", worldRight, worldForward, -80, 0, 0,
                   ColliderKind::Capsule, 0.25f, 1.5f);
  AddJoint("Middle Spine", middleSpine.Get(), "Pelvis", worldRight, worldForward, -20, 20, 10, ColliderKind::None, 1,
           2.5f);
  AddMirroredJoint("Arm", leftArm.Get(), rightArm.Get(), "Middle Spine", worldUp, worldForward, -70, 10, 50,
                   ColliderKind::Capsule, 0.25f, 1.0f);
  AddMirroredJoint("Elbow", leftElbow.Get(), rightElbow.Get(), "Arm", worldForward, worldUp, -90, 0, 0,
                   ColliderKind::Capsule, 0.2f, 1.0f);
  AddJoint("Head", head.Get(), "Middle Spine", worldRight, worldForward, -40, 25, 25, ColliderKind::None, 1, 1.0f);
}

bool RagdollHelper::CheckConsistency() {
  PrepareBones();
  for (size_t i = 0; i < bones.size(); ++i) {
    // Unassigned bones are skipped here, as two null anchors would look like one shared bone; the
    // second loop reports the first of them.
    if (!bones[i]->anchor) continue;
    for (size_t j = 0; j < i; ++j) {
      if (bones[j]->anchor != bones[i]->anchor) continue;
      infoBoxMessage = bones[i]->name + " and " + bones[j]->name + " may not be assigned to the same bone.";
      Tandrel::Log::Message(infoBoxMessage);
      return false;
    }
  }
  for (const auto& bone : bones) {
    if (bone->anchor) continue;
    infoBoxMessage = bone->name + " has not been assigned yet.\n";
    Tandrel::Log::Message(infoBoxMessage);
    return false;
  }
  infoBoxMessage.clear();
  return true;
}

// ---- building ----

void RagdollHelper::Cleanup() {
  for (const auto& bone : bones) {
    if (!bone->anchor) continue;
    DestroyAll(Below<engine::CharacterJoint>(*bone->anchor, true));
    DestroyAll(Below<engine::Rigidbody>(*bone->anchor, true));
    DestroyAll(Below<engine::Collider>(*bone->anchor, true));
  }
}

void RagdollHelper::BuildCapsules() {
  for (const auto& bone : bones) {
    if (bone->colliderType != ColliderKind::Capsule) continue;
    Transform& anchor = *bone->anchor;
    int direction = 0;
    float distance = 0;
    if (bone->children.size() == 1) {
      Vec3 endPoint = anchor.InverseTransformPoint(bone->children[0]->anchor->position());
      std::tie(direction, distance) = CalculateDirection(endPoint);
    } else {
      // The bone continued by its own length.
      Vec3 endPoint = (anchor.position() - bone->parent->anchor->position()) + anchor.position();
      // With a hip at height 1.0 and its knee at 0.5, the knee's end point is taken to be at
      // height 0, which settles the capsule's axis.
      std::tie(direction, distance) = CalculateDirection(anchor.InverseTransformPoint(endPoint));
      std::vector<Transform*> below = Below<Transform>(anchor, false);
      if (!below.empty()) {
        // Transforms below the bone, such as a foot, replace that estimated length with their
        // farthest reach along the chosen axis, measured from the bone's own origin.
        Bounds bounds = Bounds::At({});
        for (Transform* t : below) bounds.Encapsulate(anchor.InverseTransformPoint(t->position()));
        distance = distance > 0 ? At(bounds.max, direction) : At(bounds.min, direction);
      }
    }
    auto& capsule = anchor.gameObject().AddComponent<engine::CapsuleCollider>();
    capsule.SetDirection(direction);
    Vec3 center;
    // A distance of -0.4 with a radius scale of 0.25 gives a center at -0.2, a height of 0.4 and a
    // radius of 0.1; only the center keeps the sign.
    At(center, direction) = distance * 0.5f;
    capsule.SetCenter(center);
    capsule.SetHeight(std::fabs(distance));
    capsule.SetRadius(std::fabs(distance * bone->radiusScale));
  }
}

RagdollHelper::Bounds RagdollHelper::GetBreastBounds(const Transform& relativeTo) const {
  Bounds bounds = Bounds::At({});
  for (const engine::Ref<Transform>* limb : {&leftHips, &rightHips, &leftArm, &rightArm})
    if (Transform* t = limb->Get()) bounds.Encapsulate(relativeTo.InverseTransformPoint(t->position()));
  Vec3 size = bounds.size();
  const Vec3 center = bounds.center();
  // The four limb roots span little depth, so the thinnest side is set to half the longest: (0.4,
  // 0.6, 0.1) becomes (0.4, 0.6, 0.3) around the same center.
  At(size, SmallestComponent(size)) = At(size, LargestComponent(size)) / 2.0f;
  return {center - size * 0.5f, center + size * 0.5f};
}

RagdollHelper::Bounds RagdollHelper::Clip(Bounds bounds, const Transform& relativeTo, const Transform& clipTransform,
                                          bool below) const {
  const int axis = LargestComponent(bounds.size());
  // A local axis may point down in the world, so the heights of the two corners tell which end is
  // up.
  const bool maxHigher = Vec3::Dot(worldUp, relativeTo.TransformPoint(bounds.max)) >
                         Vec3::Dot(worldUp, relativeTo.TransformPoint(bounds.min));
  const float cut = At(relativeTo.InverseTransformPoint(clipTransform.position()), axis);
  // With below true the part under the clip transform is cut away, with false the part above it.
  // If max is the higher corner and below is false, max moves to the cut.
  if (maxHigher == below) At(bounds.min, axis) = cut;
  else At(bounds.max, axis) = cut;
  return bounds;
}

void RagdollHelper::AddBreastColliders() {
  Transform* p = pelvis.Get();
  Transform* spine = middleSpine.Get();
  auto addBox = [](Transform& on, const Bounds& b) {
    auto& box = on.gameObject().AddComponent<engine::BoxCollider>();
    box.SetCenter(b.center());
    box.SetSize(b.size());
  };
  if (spine && p) {
    // The pelvis box ends at the spine and the spine box starts at its own origin, so the two
    // divide the torso at that point.
    addBox(*p, Clip(GetBreastBounds(*p), *p, *spine, false));
    addBox(*spine, Clip(GetBreastBounds(*spine), *spine, *spine, true));
  } else if (p) {
    addBox(*p, GetBreastBounds(*p));
  }
}

void RagdollHelper::AddHeadCollider() {
  Transform* h = head.Get();
  if (!h) return;
  if (auto* existing = h->gameObject().GetComponent<engine::Collider>()) engine::World::Current().DestroyImmediate(existing);
  const float shoulders = Vec3::Distance(leftArm->position(), rightArm->position());
  const float radius = shoulders * headColliderRadius;
  auto& sphere = h->gameObject().AddComponent<engine::SphereCollider>();
  sphere.SetRadius(radius);
  auto [direction, distance] = CalculateDirection(h->InverseTransformPoint(pelvis->position()));
  Vec3 center;
  // The sphere is shifted one radius away from the pelvis, so its surface passes through the head
  // bone's origin.
  At(center, direction) = distance > 0 ? -radius : radius;
  sphere.SetCenter(center);
}

void RagdollHelper::BuildBodies() {
  for (const auto& bone : bones) {
    auto& body = bone->anchor->gameObject().AddComponent<engine::Rigidbody>();
    // The density serves as a provisional mass that sets the proportions between bones until
    // CalculateMass scales it.
    body.SetMass(bone->density);
  }
}

void RagdollHelper::BuildJoints() {
  for (const auto& bone : bones) {
    if (!bone->parent) continue;
    Transform& anchor = *bone->anchor;
    auto& joint = anchor.gameObject().AddComponent<engine::CharacterJoint>();
    bone->joint = &joint;
    // The world axis is brought into the bone's space and snapped to the closest local axis, so
    // (0.1, -0.9, 0.3) becomes (0, -1, 0).
    joint.SetAxis(CalculateDirectionAxis(anchor.InverseTransformDirection(bone->axis)));
    joint.SetSwingAxis(CalculateDirectionAxis(anchor.InverseTransformDirection(bone->normalAxis)));
    joint.SetAnchor({});
    joint.SetConnectedBody(bone->parent->anchor->gameObject().GetComponent<engine::Rigidbody>());
    joint.SetEnableProjection(true);
    joint.SetLowTwistLimit(bone->minLimit);
    joint.SetHighTwistLimit(bone->maxLimit);
    joint.SetSwing1Limit(bone->swingLimit);
    joint.SetSwing2Limit(0);
  }
}

void RagdollHelper::CalculateMassRecurse(BoneInfo& bone) {
  float mass = 0;
  if (auto* body = bone.anchor->gameObject().GetComponent<engine::Rigidbody>()) mass = body->mass();
  for (BoneInfo* child : bone.children) {
    CalculateMassRecurse(*child);
    mass += child->summedMass;
  }
  bone.summedMass = mass;
}

void RagdollHelper::CalculateMass() {
  CalculateMassRecurse(*rootBone);
  // The table's densities add up to 16, so a totalMass of 20 gives a factor of 1.25: the pelvis
  // goes from 2.5 to 3.125 and a knee from 1.5 to 1.875.
  const float factor = totalMass / rootBone->summedMass;
  for (const auto& bone : bones)
    if (auto* body = bone->anchor->gameObject().GetComponent<engine::Rigidbody>()) body->SetMass(body->mass() * factor);
  // Summed again so that summedMass reflects the scaled masses; the root's sum now comes to
  // totalMass.
  CalculateMassRecurse(*rootBone);
}

}  // namespace TandrelExtension
