#include "content/effects/effects.h"

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text_mesh.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/Scripts/Managers/ParticleManager.h"

namespace content {
namespace {

// Money is this gold wherever it appears.
constexpr engine::Color kMoneyGold{1.0f, 200 / 255.0f, 61 / 255.0f, 1};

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

// A money number in the world: bold gold, about 0.6 units tall once the pop has shrunk it to 0.5.
engine::GameObject& GhostTextTemplate(engine::World& world) {
  engine::GameObject& root = world.CreateGameObject("GhostText");
  root.AddComponent<Tandrel::GhostText>();
  auto& text = world.CreateGameObject("Text", &root.transform()).AddComponent<engine::TextMesh>();
  text.SetFontSize(60);
  text.SetCharacterSize(0.2f);
  text.SetFontStyle(engine::FontStyle::Bold);
  text.SetAnchor(engine::TextAnchor::MiddleCenter);
  text.SetAlignment(engine::TextAlignment::Center);
  text.SetColor(kMoneyGold);
  // A dark rim keeps the number readable over the sky, the bricks and the traps alike.
  text.SetOutline(engine::Color{0.12f, 0.14f, 0.25f, 1}, 0.09f);
  return root;
}

}  // namespace

void RegisterEffects(engine::World& world) {
  world.templates().Register(Tandrel::ToString(Tandrel::ParticleType::ChibiPopParticle), ChibiPopParticle);
  world.templates().Register("GhostText", GhostTextTemplate);
}

}  // namespace content
