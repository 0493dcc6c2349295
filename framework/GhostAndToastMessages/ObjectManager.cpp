#include "framework/GhostAndToastMessages/ObjectManager.h"

#include "engine/core/game_object.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

void ObjectManager::Start() { ActionManager::PopGhostText.Add(this, &ObjectManager::PopGhostText); }

void ObjectManager::PopGhostText(const std::string& message, engine::Vec3 position, float range) {
  engine::GameObject* item = ActionManager::GetItemFromPool(PoolType::GhostText, position, nullptr);
  if (!item) return;
  auto* ghost = item->GetComponent<GhostText>();
  if (!ghost) {
    // Not a floating text: back where it came from rather than left standing in the scene.
    ActionManager::ReturnItemToPool(item, PoolType::GhostText);
    return;
  }
  ghost->Pop(message, position, range);
}

}  // namespace Tandrel
