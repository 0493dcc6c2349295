#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include "engine/physics/rigidbody.h"

namespace engine {
class CharacterJoint;
}

namespace TandrelExtension {

// Turns the chibi model's skeleton into a ragdoll. During play it only finds the bones by their rig
// names and switches the built ragdoll on and off; the rest is the construction tool that content
// runs once when the chibi template is built.
class RagdollHelper : public engine::Component {
 public:
  enum class ColliderKind { None, Capsule };

  // One entry of the bone table.
  class BoneInfo {
   public:
    std::string name;
    engine::Transform* anchor = nullptr;
    engine::CharacterJoint* joint = nullptr;
    BoneInfo* parent = nullptr;
    float minLimit = 0, maxLimit = 0, swingLimit = 0;  // degrees
    engine::Vec3 axis;        // twist axis, world space
    engine::Vec3 normalAxis;  // swing axis, world space
    float radiusScale = 0;
    ColliderKind colliderType = ColliderKind::None;
    std::vector<BoneInfo*> children;
    float density = 0;     // initial mass
    float summedMass = 0;  // this bone and everything below it
  };

  // Bounds in some transform's local space.
  struct Bounds {
    engine::Vec3 min, max;
    static Bounds At(engine::Vec3 p) { return {p, p}; }
    void Encapsulate(engine::Vec3 p);
    engine::Vec3 center() const { return (min + max) * 0.5f; }
    engine::Vec3 size() const { return max - min; }
  };

  // Rig names searched by Reset.
  static constexpr const char* kPelvis = "mixamorig:Hips";
  static constexpr const char* kLeftHips = "mixamorig:LeftUpLeg";
  static constexpr const char* kLeftKnee = "mixamorig:LeftLeg";
  static constexpr const char* kLeftFoot = "mixamorig:LeftFoot";
  static constexpr const char* kRightHips = "mixamorig:RightUpLeg";
  static constexpr const char* kRightKnee = "mixamorig:RightLeg";
  static constexpr const char* kRightFoot = "mixamorig:RightFoot";
  static constexpr const char* kLeftArm = "mixamorig:LeftArm";
  static constexpr const char* kLeftElbow = "mixamorig:LeftForeArm";
  static constexpr const char* kRightArm = "mixamorig:RightArm";
  static constexpr const char* kRightElbow = "mixamorig:RightForeArm";
  static constexpr const char* kMiddleSpine = "mixamorig:Spine";
  static constexpr const char* kHead = "mixamorig:Head";

  engine::Ref<engine::Transform> pelvis, leftHips, leftKnee, leftFoot, rightHips, rightKnee, rightFoot, leftArm,
      leftElbow, rightArm, rightElbow, middleSpine, head;
  float totalMass = 20;
  // Accepted by the tool, not used.
  float strength = 0;
  // The head sphere's radius is the shoulder distance times this.
  float headColliderRadius = 4;
  engine::Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  engine::Vec3 worldRight{1, 0, 0}, worldUp{0, 1, 0}, worldForward{0, 0, 1};
  // Accepted by the tool; joints always project.
  bool enebleProjection = true;
  bool flipForward = false;
  std::string infoBoxMessage;
  std::vector<std::unique_ptr<BoneInfo>> bones;
  BoneInfo* rootBone = nullptr;

  // ---- play time ----
  void Reset();
  void UpdateRagdollStatus(bool isActive);
  static void ActiveBone(engine::Transform* bone, bool boolActive);

  // ---- construction tool ----
  void CreateRagdoll(float totalMass, float strength, float headColliderRadius, bool enebleProjection,
                     bool flipForward);
  void CreateRagdoll();
  void DeleteRagdoll();
  void ForceRagdoll(engine::Vec3 force);
  void ForceRagdoll(engine::Vec3 force, engine::ForceMode forceMode);
  void CalculateAxes();
  bool CheckConsistency();
  void PrepareBones();
  engine::Color GetColor();
  bool HasMessage() const { return !infoBoxMessage.empty(); }

  // ---- axis functions ----
  static std::pair<int, float> CalculateDirection(engine::Vec3 p);
  static engine::Vec3 CalculateDirectionAxis(engine::Vec3 p);
  static int LargestComponent(engine::Vec3 p);
  static int SmallestComponent(engine::Vec3 p);

  BoneInfo* FindBone(std::string_view name) const;
  Bounds GetBreastBounds(const engine::Transform& relativeTo) const;
  Bounds Clip(Bounds bounds, const engine::Transform& relativeTo, const engine::Transform& clipTransform,
              bool below) const;

 protected:
  void Awake() override { Reset(); }

 private:
  void Cleanup();
  void BuildCapsules();
  void AddBreastColliders();
  void AddHeadCollider();
  void BuildBodies();
  void BuildJoints();
  void CalculateMass();
  static void CalculateMassRecurse(BoneInfo& bone);
  void AddMirroredJoint(const std::string& name, engine::Transform* leftAnchor, engine::Transform* rightAnchor,
                        const std::string& parent, engine::Vec3 worldTwistAxis, engine::Vec3 worldSwingAxis,
                        float minLimit, float maxLimit, float swingLimit, ColliderKind colliderType,
                        float radiusScale, float density);
  void AddJoint(const std::string& name, engine::Transform* anchor, const std::string& parent,
                engine::Vec3 worldTwistAxis, engine::Vec3 worldSwingAxis, float minLimit, float maxLimit,
                float swingLimit, ColliderKind colliderType, float radiusScale, float density);
};

}  // namespace TandrelExtension
