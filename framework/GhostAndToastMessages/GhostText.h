#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/PoolingSystem/IPooledObject.h"

namespace engine {
class TextMesh;
class Transform;
}  // namespace engine

namespace Tandrel {

// A pooled floating number ("-10", "+25"): shows its message, shrinks in, rises and goes back to
// its pool (PoolType::GhostText) after one second of game time. It always faces the screen.
//
//   engine::GameObject* item = ActionManager::GetItemFromPool(PoolType::GhostText, position, nullptr);
//   if (auto* ghost = item ? item->GetComponent<GhostText>() : nullptr) ghost->Pop("-10", position, 1);
class GhostText : public engine::Component, public IPooledObject {
 public:
  static constexpr float kStartScale = 0.8f;
  static constexpr float kEndScale = 0.5f;
  static constexpr float kScaleSeconds = 0.2f;
  static constexpr float kRiseSeconds = 1.0f;

  // The 3D text among its children.
  engine::Ref<engine::TextMesh> text;
  // The main camera's transform.
  engine::Ref<engine::Transform> mainCam;

  void OnObjectInstantiate() override;
  void OnObjectGetFromPool() override {}
  // Given back early (not by its own rise): the rise must not give it back a second time.
  void OnObjectReturnToPool() override;

  void FixedUpdate() override;

  void Pop(const std::string& message, engine::Vec3 spawnPos, float range);

 private:
  engine::Transform* FindCamera();
  bool rising_ = false;
};

}  // namespace Tandrel
