/*
 * Filling the pools subscribes this component to the two ActionManager pool members and queues
 * inactive objects for each configured type. A request takes the oldest queued object that still
 * resolves, or builds another when none is left, and a return puts the object at the back of its
 * type's queue. A type with no entry in the pools map gets null.
 */
#pragma once
// A stand-in for the object pools while the game's pool manager is not in the tree: FIFO queues per
// type behind the hub members, with the pooled-object callbacks, as the pools are specified.
#include <deque>
#include <map>
#include <string>

#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PoolingSystem/IPooledObject.h"

namespace gametest {

class PoolStandIn : public engine::Component {
 public:
  struct Entry {
    std::string templateName;  // empty: plain objects named after the type
    int size = 0;
  };
  std::map<Tandrel::PoolType, Entry> pools;
  std::map<Tandrel::PoolType, int> taken, returned;

  void Fill() {
    using Tandrel::ActionManager;
    ActionManager::GetItemFromPool.Add(this, &PoolStandIn::SpawnFromPool);
    ActionManager::ReturnItemToPool.Add(this, &PoolStandIn::ReturnPool);
    for (auto& [type, entry] : pools)
      for (int i = 0; i < entry.size; ++i) {
        engine::GameObject* go = Create(type);
        go->SetActive(false);
        queues_[type].push_back(go);
        // The instantiate callback runs once per object, here on an inactive one; an object built
        // on demand gets it while still active.
        if (auto* pooled = go->GetComponent<Tandrel::IPooledObject>()) pooled->OnObjectInstantiate();
      }
  }

  engine::GameObject* SpawnFromPool(Tandrel::PoolType type, engine::Vec3 position, engine::Transform* parent) {
    auto it = pools.find(type);
    if (it == pools.end()) return nullptr;
    engine::GameObject* go = nullptr;
    auto& queue = queues_[type];
    // References that resolve to null are dropped and the next one is tried.
    while (!queue.empty() && !go) {
      go = queue.front().Get();
      queue.pop_front();
    }
    // The pool grows on demand: with size 3 and all three out, a fourth request makes size 4.
    if (!go) {
      ++it->second.size;
      go = Create(type);
      if (auto* pooled = go->GetComponent<Tandrel::IPooledObject>()) pooled->OnObjectInstantiate();
    }
    go->SetActive(true);
    go->transform().SetPosition(position);
    go->transform().SetParent(parent, true);
    if (auto* pooled = go->GetComponent<Tandrel::IPooledObject>()) pooled->OnObjectGetFromPool();
    ++taken[type];
    return go;
  }

  void ReturnPool(engine::GameObject* go, Tandrel::PoolType type) {
    if (!go) return;
    if (auto* pooled = go->GetComponent<Tandrel::IPooledObject>()) pooled->OnObjectReturnToPool();
    go->SetActive(false);
    auto& queue = queues_[type];
    // An object already waiting is not queued again, or two later requests would be handed the
    // same one.
    for (const auto& r : queue)
      if (r.Get() == go) return;
    queue.push_back(go);
    ++returned[type];
  }

  size_t Idle(Tandrel::PoolType type) { return queues_[type].size(); }

 private:
  engine::GameObject* Create(Tandrel::PoolType type) {
    const Entry& entry = pools[type];
    engine::World& w = engine::World::Current();
    if (!entry.templateName.empty()) return w.Instantiate(entry.templateName, {}, {}, &transform());
    return &w.CreateGameObject(Tandrel::ToString(type), &transform());
  }
  std::map<Tandrel::PoolType, std::deque<engine::Ref<engine::GameObject>>> queues_;
};

}  // namespace gametest
