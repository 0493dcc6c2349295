/*
 * Reports floor contact to whoever listens and switches the chibi's openness to damage along with
 * it. ToggleTrigger sets both flags at once, which is how a fall opens and closes them together.
 */
#include "game/Scripts/Chibi/ChibiTriggerHandler.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/Scripts/Chibi/Floor.h"

ChibiTriggerHandler::ChibiTriggerHandler() { OnFloorInteracted.Add([](engine::Vec3, bool) {}); }

void ChibiTriggerHandler::Awake() {
  health_ = GetComponent<::Health>();
  // Every fall listens to its landing.
  OnFloorInteracted.Reserve(4);
}

void ChibiTriggerHandler::Start() { health_ = GetComponent<::Health>(); }

void ChibiTriggerHandler::ToggleTrigger(bool active) {
  isTriggerActive = active;
  if (::Health* h = health_.Get()) h->IsDamagable = active;
}

void ChibiTriggerHandler::OnFallEnd() {
  if (::Health* h = health_.Get()) h->CloseHealthBar();
}

void ChibiTriggerHandler::OnTriggerEnter(engine::Collider& other) {
  if (!isTriggerActive || !other.gameObject().GetComponent<Floor>()) return;
  ::Health* h = health_.Get();
  // Can fire once for each floor collider touched; ChibiFallState drops the repeats.
  OnFloorInteracted(transform().position(), h && h->IsDead);
}
