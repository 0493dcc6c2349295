#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine

// The emission settings of one particle system, reached through the system itself.
struct ParticleEmissionModule {
  engine::Ref<engine::ParticleSystem> system;
  float rateOverTimeMultiplier() const;
  void SetRateOverTimeMultiplier(float value) const;
};

struct FireRateParticleData {
  ParticleEmissionModule particleEmissionModule;
  // the multiplier the system was configured with: its rate at a full bar
  float emissionRateOverTime = 0;
};

// The speed bar: its fill and its particles grow with the speed multiplier.
class FireRateBar : public engine::Component {
 public:
  engine::Ref<engine::Image> fillImage;
  std::vector<engine::Ref<engine::ParticleSystem>> fireRateParticles;
  // one per particle system
  std::vector<FireRateParticleData> fireRateParticleData;

  void Awake() override;
  void OnFireRateSpeedChanged(float currentValue, engine::Vec2 border);
  void SetParticleEmission(float value);
};
