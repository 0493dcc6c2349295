#include "framework/GhostAndToastMessages/GhostText.h"

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/text_mesh.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

engine::Transform* GhostText::FindCamera() {
  // The pool may fill before the scene's camera is up: look again until there is one.
  if (!mainCam) {
    if (engine::Camera* main = engine::Camera::main(gameObject().world())) mainCam = &main->transform();
  }
  return mainCam.Get();
}

void GhostText::OnObjectInstantiate() {
  mainCam.Reset();
  FindCamera();
  text = GetComponentInChildren<engine::TextMesh>(true);
}

void GhostText::OnObjectReturnToPool() {
  if (!rising_) return;
  rising_ = false;
  engine::Tween::Kill(HashCode());
}

void GhostText::FixedUpdate() {
  if (engine::Transform* camera = FindCamera()) transform().SetForward(camera->forward());
}

void GhostText::Pop(const std::string& message, engine::Vec3 spawnPos, float range) {
  // A pop that is still running would give the object back in the middle of this one.
  engine::Tween::Kill(HashCode());
  if (!text) text = GetComponentInChildren<engine::TextMesh>(true);
  if (engine::TextMesh* mesh = text.Get()) mesh->SetText(message);
  engine::Transform& t = transform();
  t.SetLocalScale({kStartScale, kStartScale, kStartScale});
  engine::Tween::Scale(t, kEndScale, kScaleSeconds).SetEase(engine::Ease::OutBack).SetId(HashCode());
  t.SetPosition(spawnPos);
  rising_ = true;
  engine::Tween::MoveY(t, spawnPos.y + range, kRiseSeconds)
      .SetEase(engine::Ease::OutQuad)
      .SetId(HashCode())
      .OnComplete([this] {
        rising_ = false;
        ActionManager::ReturnItemToPool(&gameObject(), PoolType::GhostText);
      });
}

}  // namespace Tandrel
