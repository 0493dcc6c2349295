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
// Numbers popped close together stand side by side: the text moves sideways within its object
// (the object itself rises from the spawn point) until it clears the numbers still rising.
//
//   engine::GameObject* item = ActionManager::GetItemFromPool(PoolType::GhostText, position, nullptr);
//   if (auto* ghost = item ? item->GetComponent<GhostText>() : nullptr) ghost->Pop("-10", position, 1);
class GhostText : public engine::Component, public IPooledObject {
 public:
  static constexpr float kStartScale = 0.8f;
  static constexpr float kEndScale = 0.5f;
  static constexpr float kScaleSeconds = 0.2f;
  static constexpr float kRiseSeconds = 1.0f;
  // Space kept between two numbers side by side, in world units.
  static constexpr float kSpreadGap = 0.08f;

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

  bool rising() const { return rising_; }
  // Where its text stands across the screen, beside the spawn point (world units).
  float spreadOffset() const { return offset_; }

 private:
  engine::Transform* FindCamera();
  // Chooses offset_: the nearest place beside the spawn point that no rising number covers.
  void Spread(engine::Vec3 spawnPos, float range);
  // Width and height of the text once shrunk in, in world units.
  engine::Vec2 EndSize() const;
  bool rising_ = false;
  engine::Vec3 spawn_{};
  float range_ = 0;
  float offset_ = 0;
};

}  // namespace Tandrel
