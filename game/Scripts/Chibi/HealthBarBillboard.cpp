/*
 * Looks up the first active object tagged MainCamera once at start, unless one is already
 * assigned, and faces its position in each LateUpdate.
 */
#include "game/Scripts/Chibi/HealthBarBillboard.h"

#include "engine/core/world.h"

void HealthBarBillboard::Start() {
  engine::World& world = engine::World::Current();
  world.ForEachObject([this](engine::GameObject& go) {
    if (!mainCamera && go.activeInHierarchy() && go.CompareTag("MainCamera")) mainCamera = &go.transform();
  });
}

void HealthBarBillboard::LateUpdate() {
  if (engine::Transform* cam = mainCamera.Get()) transform().LookAt(cam->position());
}
