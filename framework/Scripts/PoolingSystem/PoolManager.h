#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/PoolingSystem/Pool.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Tandrel {

// The idle objects of one pool, first in first out. The ring only allocates when it grows.
class PoolQueue {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  bool Contains(const engine::GameObject* object) const;
  void Enqueue(engine::GameObject& object);
  // The oldest object still alive, or none; destroyed ones are dropped on the way.
  engine::GameObject* Dequeue();

 private:
  std::vector<engine::Ref<engine::GameObject>> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
};

// The pools of one level scene: objects made at start, handed out through the hub query
// GetItemFromPool and taken back through the hub event ReturnItemToPool.
//
//   engine::GameObject* ball = ActionManager::GetItemFromPool(PoolType::Ball, position, nullptr);
//   ...
//   ActionManager::ReturnItemToPool(ball, PoolType::Ball);
class PoolManager : public engine::Component {
 public:
  struct Entry {
    std::string key;  // the PoolType name
    size_t pool = 0;  // index in pools
    PoolQueue queue;
  };

  // Configured before the component wakes.
  std::vector<Pool> pools;
  // One holder per pool, in pool order.
  std::vector<engine::Ref<engine::Transform>> poolParents;
  // The idle objects of each pool in pool order, keyed by the PoolType name.
  std::vector<Entry> poolDictionary;

  // Init, then the hub members.
  void Awake() override;
  void Init();

  // Activated, placed, re-parented (none: the scene root) and renamed "Type :id"; none without a pool.
  engine::GameObject* SpawnFromPool(PoolType type, engine::Vec3 position, engine::Transform* parent);
  void ReturnPool(engine::GameObject* poolable, PoolType type);

  Entry* Find(std::string_view key);
  const Entry* Find(std::string_view key) const;
};

}  // namespace Tandrel
