/*
 * Chooses one orthographic size from the device class at start and applies it to both the main and
 * the interface camera, skipping a camera that is absent.
 */
#include "game/Scripts/Camera/CameraSizeController.h"

#include "engine/camera/camera.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/TandrelManagers.h"

float CameraSizeController::ChosenSize() const {
  Tandrel::SystemControlManager* system = Tandrel::TandrelManagers::Instance()->SystemControlManager();
  if (!system) return lowAspectSize;
  // The iPad test comes first, so its size wins whatever AboveIphone8 answers.
  if (system->IsIpad()) return iPad;
  if (system->AboveIphone8()) return highAspectSize;
  return lowAspectSize;
}

void CameraSizeController::Start() {
  const float size = ChosenSize();
  if (engine::Camera* main = engine::Camera::main()) main->SetOrthographicSize(size);
  if (Tandrel::ObjectManager* objects = Tandrel::ObjectManager::Instance())
    if (engine::Camera* ui = objects->OrthoCamera.Get()) ui->SetOrthographicSize(size);
}
