/*
 * Links a collider's settings and lifetime to the physics world. Enabling registers it and
 * disabling removes it, while changes to its centre, trigger flag or shape all pass through
 * GeometryChanged, which does nothing until physics_ is set.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
  if (physics_) physics_->Remove(*this);
  delete kept_;
}

void Collider::OnEnable() {
  if (auto* physics = gameObject().world().GetSystem<PhysicsWorld>()) physics->Add(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->Remove(*this, true);
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again costs no rebuild.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  GeometryChanged();
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  GeometryChanged();
}

void Collider::GeometryChanged() {
  if (physics_) physics_->Changed(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!state_ || state_->refused) return nullptr;
  // The recorded body is used only while the entry is clean; a dirty one may be about to join
  // another body, so the search below decides.
  if (state_->placed && !state_->dirty) return state_->body ? state_->body->rigidbody : nullptr;
  // Not placed yet: the body it will join.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* rb = As<Rigidbody>(*c); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

bool Collider::inWorld() const { return state_ && !state_->refused; }

}  // namespace engine
