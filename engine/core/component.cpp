/*
 * Forwards a component's switches, sequences and unused frame hooks to its world, reached through
 * gameObject_, which must be set first.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  World& w = gameObject_->world();
  if (value) w.startsPending_ = true;
  // The flag is already stored, but no hook is called while awakening is suspended.
  if (w.AwakeSuspended()) return;
  if (value) w.EnableComponent(*this);
  else w.DisableComponent(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  if (!gameObject_->activeInHierarchy()) {
    LogError("Sequence couldn't be started because the game object '" + name() + "' is inactive");
    return {};
  }
  // Owned by this component's id, which is what StopAllSequences passes to stop them.
  return gameObject_->world().sequences().Start(std::move(sequence), Id());
}

void Component::FixedUpdate() { HookUnused(0); }
void Component::Update() { HookUnused(1); }
void Component::LateUpdate() { HookUnused(2); }

// Reached when a base frame hook runs: Update passes 1, which sets the bit of value 2 here and
// reports it for the whole type. An override must therefore not call the base version.
void Component::HookUnused(int hook) {
  unusedHooks_ |= static_cast<uint8_t>(1u << hook);
  World::LearnUnusedHook(typeId_, static_cast<uint8_t>(1u << hook));
  gameObject_->world().hooksStale_ = true;
}

void Component::StopSequence(SequenceHandle handle) { gameObject_->world().sequences().Stop(handle); }
void Component::StopAllSequences() { gameObject_->world().sequences().StopAllOwnedBy(Id()); }

}  // namespace engine
