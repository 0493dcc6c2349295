/*
 * Lends out effect objects by type and takes them back after a delay. GetParticle takes an idle
 * entry or instantiates the type's template, starts the effect and has ScheduleReturn book a
 * ReturnToPool call, which puts the object back, inactive, under the hidden holder. An effect is
 * listed in particlePool while idle and in pending_ while its return is booked. Initialize empties
 * both lists and makes the holder, so it comes before the first request.
 */
#include "framework/Scripts/Managers/ParticleManager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "framework/Extensions/Log.h"

namespace Tandrel {
namespace {

// HasEnumList walks this array, so a new ParticleType member is recognised only once it is added
// here; its ToString text must also match the template's name.
constexpr ParticleType kAllTypes[] = {ParticleType::Default, ParticleType::ChibiPopParticle};

// Compares the squared length, so a vector shorter than 0.00001 counts as zero.
bool NearlyZero(engine::Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f; }

}  // namespace

std::string ToString(ParticleType value) {
  switch (value) {
    case ParticleType::Default: return "Default";
    case ParticleType::ChibiPopParticle: return "ChibiPopParticle";
  }
  return std::to_string(static_cast<int32_t>(value));
}

void ParticleManager::Initialize() {
  ScriptableBase::Initialize();
  particlePool.clear();
  pending_.clear();
  engine::GameObject& holder = engine::World::Current().CreateGameObject("ParticlePool");
  holder.SetHidden(true);
  poolParent = &holder.transform();
}

const engine::TemplateRef* ParticleManager::FindTemplate(ParticleType type) const {
  const std::string name = ToString(type);
  for (const engine::TemplateRef& ref : particles)
    if (ref.name == name) return &ref;
  return nullptr;
}

engine::ParticleSystem* ParticleManager::GetParticle(ParticleType type, engine::Vec3 position, engine::Vec3 scale,
                                                     engine::Vec3 rotation, engine::Transform* parent,
                                                     float destroyTime, const engine::Material* material) {
  const engine::TemplateRef* effect = FindTemplate(type);
  if (!effect) return nullptr;

  auto idle = std::find_if(particlePool.begin(), particlePool.end(),
                           [type](const ParticlePool& entry) { return entry.particleType == type; });
  if (idle == particlePool.end()) {
    engine::GameObject* made = engine::World::Current().Instantiate(effect->name, poolParent.Get());
    // The engine has said which template is missing.
    if (!made) return nullptr;
    made->SetActive(false);
    particlePool.push_back({made, type});
    // push_back may move the entries, so the iterator is taken afresh.
    idle = particlePool.end() - 1;
  }
  // Copied before erase invalidates the iterator. The entry leaves the list ahead of the check
  // below, so a dead object is not met again.
  ParticlePool item = *idle;
  particlePool.erase(idle);
  engine::GameObject* object = item.particle.Get();
  if (!object || object->destroyPending()) {
    Log::Message("Particle Null ", Colors::red);
    return nullptr;
  }
  auto* system = object->GetComponentInChildren<engine::ParticleSystem>(true);
  if (!system) {
    Log::ErrorMessage("Particle " + object->name() + " has no particle system");
    ReturnToPool(item);
    return nullptr;
  }

  object->SetActive(true);
  system->Play();
  engine::Transform& t = object->transform();
  t.SetParent(parent, true);
  t.SetPosition(position);
  if (!NearlyZero(scale)) t.SetLocalScale(scale);
  if (!NearlyZero(rotation)) t.SetEulerAngles(rotation);
  if (material) {
    engine::Material& own = system->material();
    own.emissionColor = material->emissionColor;
    own.color = material->color;
  }
  if (!system->main.playOnAwake) system->Play();
  ScheduleReturn(item, destroyTime);
  return system;
}

bool ParticleManager::HasEnumList(const engine::GameObject& obj) const {
  for (ParticleType type : kAllTypes)
    if (obj.name() == ToString(type)) return true;
  return false;
}

void ParticleManager::ReturnToPool(const ParticlePool& particle) {
  engine::GameObject* object = particle.particle.Get();
  if (!object) return;
  // A second return leaves a single entry; with two, later requests could hand the same object to
  // two users.
  for (const ParticlePool& idle : particlePool)
    if (idle.particle == particle.particle) return;
  std::erase_if(pending_, [&](const PendingReturn& p) {
    if (p.particle != particle.particle.Id()) return false;
    p.handle.Abort();
    return true;
  });
  particlePool.push_back(particle);
  object->SetActive(false);
  object->transform().SetParent(poolParent.Get(), true);
}

size_t ParticleManager::IdleCount(ParticleType type) const {
  size_t count = 0;
  for (const ParticlePool& idle : particlePool)
    if (idle.particleType == type && idle.particle) ++count;
  return count;
}

void ParticleManager::ScheduleReturn(const ParticlePool& item, float seconds) {
  engine::GameObject* object = item.particle.Get();
  // Drops this effect's earlier booking and sweeps out finished ones of other effects, so the list
  // does not keep growing. An effect booked for 1 second, given back at 0.4 and lent again at 0.5
  // for 1 second would otherwise stop at 1.0 instead of 1.5.
  std::erase_if(pending_, [&](const PendingReturn& p) {
    if (p.particle != item.particle.Id()) return !p.handle.IsPending();
    p.handle.Abort();
    return true;
  });
  // The lambda holds its own copy of item, since the idle entry is already erased and the caller's
  // variable does not outlive the call.
  engine::DelayHandle handle = engine::DelayedCall(seconds, [this, item] { ReturnToPool(item); }, object);
  pending_.push_back({item.particle.Id(), handle});
}

}  // namespace Tandrel
