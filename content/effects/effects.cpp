#include "content/effects/effects.h"

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "framework/Scripts/Managers/ParticleManager.h"

namespace content {
namespace {

// A short burst of round spots flying out and fading; the particle manager tints it with the
// chibi's material.
engine::GameObject& ChibiPopParticle(engine::World& world) {
  engine::GameObject& root = world.CreateGameObject(Tandrel::ToString(Tandrel::ParticleType::ChibiPopParticle));
  auto& particles = root.AddComponent<engine::ParticleSystem>();
  particles.SetSharedMaterial(engine::MakeMaterial("ChibiPop"));
  particles.main.duration = 0.6f;
  particles.main.loop = false;
  particles.main.playOnAwake = true;
  particles.main.startLifetime = {0.35f, 0.6f};
  particles.main.startSpeed = {2.5f, 5.0f};
  particles.main.startSize = {0.12f, 0.28f};
  particles.main.gravityModifier = 0.6f;
  particles.main.maxParticles = 40;
  particles.emission.rateOverTime = 0;
  particles.emission.bursts = {{0.0f, 24}};
  particles.shape.kind = engine::ParticleSystem::Shape::Kind::Sphere;
  particles.shape.radius = 0.2f;
  particles.overLifetime.fadeColor = true;
  particles.overLifetime.endColor = {1, 1, 1, 0};
  particles.overLifetime.endSize = 0.3f;
  return root;
}

}  // namespace

void RegisterEffects(engine::World& world) {
  world.templates().Register(Tandrel::ToString(Tandrel::ParticleType::ChibiPopParticle), ChibiPopParticle);
}

}  // namespace content
