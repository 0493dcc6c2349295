/*
 * Shows the current speed as a filled bar and scales particle emission with it. Awake records each
 * system's configured rate, and every later change multiplies that stored rate by the fill, so
 * repeated changes do not compound.
 */
#include "game/Scripts/Speed/FireRateBar.h"

#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "framework/Scripts/ActionManager.h"

float ParticleEmissionModule::rateOverTimeMultiplier() const {
  engine::ParticleSystem* ps = system.Get();
  return ps ? ps->emission.rateOverTimeMultiplier : 0;
}

void ParticleEmissionModule::SetRateOverTimeMultiplier(float value) const {
  if (engine::ParticleSystem* ps = system.Get()) ps->emission.rateOverTimeMultiplier = value;
}

void FireRateBar::Awake() {
  fireRateParticleData.clear();
  for (const auto& ps : fireRateParticles) {
    FireRateParticleData data;
    data.particleEmissionModule.system = ps;
    // Must be read before the emission is set to 0 below, or the stored base rate would be 0 and
    // the particles would never come back.
    data.emissionRateOverTime = data.particleEmissionModule.rateOverTimeMultiplier();
    fireRateParticleData.push_back(data);
  }
  SetParticleEmission(0);
  // Empty from the first frame, before any change arrives.
  if (engine::Image* fill = fillImage.Get()) fill->SetFillAmount(0);
  Tandrel::ActionManager::OnSpeedChanged.Add(this, &FireRateBar::OnFireRateSpeedChanged);
}

void FireRateBar::OnFireRateSpeedChanged(float currentValue, engine::Vec2 border) {
  const float span = border.y - border.x;
  // The value's share of the range: 4 within 2 to 10 gives 2 / 8 = 0.25. A range of no width gives
  // 0 instead of a division by zero.
  const float amount = span != 0 ? (currentValue - border.x) / span : 0;
  engine::Image* fill = fillImage.Get();
  if (fill) fill->SetFillAmount(amount);
  // The image keeps its fill within 0..1; the particles follow what it shows.
  SetParticleEmission(fill ? fill->fillAmount() : amount);
}

void FireRateBar::SetParticleEmission(float value) {
  for (const FireRateParticleData& data : fireRateParticleData)
    data.particleEmissionModule.SetRateOverTimeMultiplier(value * data.emissionRateOverTime);
}
