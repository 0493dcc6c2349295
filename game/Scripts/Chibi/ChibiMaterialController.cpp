/*
 * Swaps the chibi's material in answer to damage events. While enabled it listens to the Health
 * found in Awake; each hit puts on the flash material and schedules the change to the alive or
 * dead one. A missing manager, material or renderer leaves the look as it is.
 */
#include "game/Scripts/Chibi/ChibiMaterialController.h"

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "game/Scripts/Chibi/Health.h"

using Tandrel::ChibiMaterialTypes;

void ChibiMaterialController::Awake() {
  chibiRenderer = GetComponentInChildren<engine::Renderer>(true);
  health = GetComponentInChildren<::Health>(true);
  if (Tandrel::ActionManager::MaterialManager) materialManager = Tandrel::ActionManager::MaterialManager();
}

void ChibiMaterialController::Start() {
  // Asks again, as the provider may still have been unset in Awake.
  if (Tandrel::ActionManager::MaterialManager) materialManager = Tandrel::ActionManager::MaterialManager();
}

void ChibiMaterialController::OnEnable() {
  if (::Health* h = health.Get()) h->OnChibiDamaged.Add(this, &ChibiMaterialController::OnChibiDamaged);
}

void ChibiMaterialController::OnDisable() {
  if (::Health* h = health.Get()) h->OnChibiDamaged.Remove(this, &ChibiMaterialController::OnChibiDamaged);
}

engine::MaterialPtr ChibiMaterialController::AliveMaterial() const {
  return materialManager ? materialManager->GetChibiMaterial(ChibiMaterialTypes::Alive) : nullptr;
}

void ChibiMaterialController::OnChibiDamaged(bool isDead, bool) {
  if (materialManager) ChangeChibisMaterial(materialManager->GetChibiMaterial(ChibiMaterialTypes::Flash));
  // A new hit cancels the pending change, so the flash lasts its full time from the latest hit:
  // with hits at 0 and 0.1 s it ends at 0.25 s. An earlier hit's alive material cannot replace a
  // later hit's dead one either.
  flashRun.Abort();
  flashRun = engine::DelayedCall(
      FlashDuration,
      [this, isDead] {
        if (materialManager)
          ChangeChibisMaterial(
              materialManager->GetChibiMaterial(isDead ? ChibiMaterialTypes::Dead : ChibiMaterialTypes::Alive));
      },
      this);
}

void ChibiMaterialController::ChangeChibisMaterial(engine::MaterialPtr material) {
  if (!material) return;
  if (engine::Renderer* r = chibiRenderer.Get()) r->SetSharedMaterial(std::move(material));
}
