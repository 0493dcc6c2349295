#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/math/vec.h"
#include "engine/time/delay.h"
#include "framework/Scripts/ScriptableBase.h"

namespace engine {
class GameObject;
class Material;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Tandrel {

// Effect kinds; an effect's template carries the member's name.
enum class ParticleType : int32_t { Default = 0, ChibiPopParticle = 1 };
std::string ToString(ParticleType value);

// An effect object made for a type; idle while it sits in the manager's list.
struct ParticlePool {
  engine::Ref<engine::GameObject> particle;
  ParticleType particleType = ParticleType::Default;
};

// Hands out particle effects by type, reusing them through an idle list.
//
//   ParticleManager* particles = ActionManager::ParticleManager();
//   particles->GetParticle(ParticleType::ChibiPopParticle, position, {}, {}, nullptr, 1.0f, chibiMaterial);
class ParticleManager : public engine::CloneableAsset<ParticleManager, ScriptableBase> {
 public:
  // Effect templates; the one for a type is named after it.
  std::vector<engine::TemplateRef> particles;
  std::vector<ParticlePool> particlePool;
  // The holder "ParticlePool"; belongs to the scene, rebuilt at each wake-up.
  engine::Ref<engine::Transform> poolParent;

  void Initialize() override;

  // A started effect at `position` under `parent` (none: the scene root), back in the idle list
  // after `destroyTime` seconds of game time. A (nearly) zero scale or rotation leaves the
  // template's; a material lends the effect its main and emission colours. None without a template.
  engine::ParticleSystem* GetParticle(ParticleType type, engine::Vec3 position, engine::Vec3 scale,
                                      engine::Vec3 rotation, engine::Transform* parent, float destroyTime,
                                      const engine::Material* material = nullptr);
  // The object is named after some ParticleType member.
  bool HasEnumList(const engine::GameObject& obj) const;
  void ReturnToPool(const ParticlePool& particle);

  // Idle effects of the type whose objects still live.
  size_t IdleCount(ParticleType type) const;

 private:
  const engine::TemplateRef* FindTemplate(ParticleType type) const;
  void ScheduleReturn(const ParticlePool& item, float seconds);

  // The scheduled return of each effect in use, so that an effect given back early and taken
  // again is not cut short by its old schedule.
  struct PendingReturn {
    engine::ObjectId particle;
    engine::DelayHandle handle;
  };
  std::vector<PendingReturn> pending_;
};

}  // namespace Tandrel
