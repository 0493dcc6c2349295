/*
 * Keeps ready-made objects in one queue per pool type and serves spawn and return requests that
 * arrive through ActionManager. Init builds a holder and a filled queue for each configured type;
 * SpawnFromPool dequeues an object or creates one more, and ReturnPool deactivates it and queues
 * it again. The text of the type ties the parts together: it is the key of the queue and the name
 * of the holder. Objects with an IPooledObject component are told of each of these steps.
 */
#include "framework/Scripts/PoolingSystem/PoolManager.h"

#include <charconv>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PoolingSystem/IPooledObject.h"

namespace Tandrel {
namespace {

IPooledObject* PooledOf(engine::GameObject& object) { return object.GetComponent<IPooledObject>(); }

// "Type :id"; a reused object usually has it already, so the name is only replaced when it differs.
void Rename(engine::GameObject& object, std::string_view key) {
  // The key is cut at 32 characters and the separator takes 2, which leaves 30 for the id; a
  // 64-bit integer needs at most 20.
  char buffer[64];
  size_t length = key.copy(buffer, 32);
  buffer[length++] = ' ';
  buffer[length++] = ':';
  auto [end, ec] = std::to_chars(buffer + length, buffer + sizeof buffer, object.InstanceId());
  std::string_view name(buffer, static_cast<size_t>(end - buffer));
  if (object.name() != name) object.SetName(std::string(name));
}

}  // namespace

// ---- queue ----

bool PoolQueue::Contains(const engine::GameObject* object) const {
  // An empty ring has a count of 0, so the modulo by its size is not reached.
  for (size_t i = 0; i < count_; ++i)
    if (ring_[(head_ + i) % ring_.size()] == object) return true;
  return false;
}

void PoolQueue::Enqueue(engine::GameObject& object) {
  if (count_ == ring_.size()) {
    std::vector<engine::Ref<engine::GameObject>> grown;
    grown.reserve(ring_.empty() ? 8 : ring_.size() * 2);
    // Unrolls the ring oldest first. With 8 slots and the head at 3, slots 3 to 7 and then 0 to 2
    // land in 0 to 7, and the new object goes into slot 8.
    for (size_t i = 0; i < count_; ++i) grown.push_back(ring_[(head_ + i) % ring_.size()]);
    grown.resize(grown.capacity());
    ring_ = std::move(grown);
    head_ = 0;
  }
  ring_[(head_ + count_) % ring_.size()] = &object;
  ++count_;
}

engine::GameObject* PoolQueue::Dequeue() {
  // Entries whose object has died are discarded on the way, so null means that no usable object is
  // left.
  while (count_ > 0) {
    engine::Ref<engine::GameObject> front = ring_[head_];
    ring_[head_].Reset();
    head_ = (head_ + 1) % ring_.size();
    --count_;
    // Something else destroyed it meanwhile (or will at the end of this frame).
    if (engine::GameObject* object = front.Get(); object && !object->destroyPending()) return object;
  }
  return nullptr;
}

// ---- manager ----

void PoolManager::Awake() {
  // The queues are built before the handlers are registered, so a request finds them filled.
  Init();
  ActionManager::GetItemFromPool.Add(this, &PoolManager::SpawnFromPool);
  ActionManager::ReturnItemToPool.Add(this, &PoolManager::ReturnPool);
}

void PoolManager::Init() {
  engine::World& world = gameObject().world();
  poolParents.clear();
  for (const Pool& pool : pools) {
    // One holder is made per configured pool, even for a duplicate that is skipped below, so that
    // poolParents and pools share their indexes.
    engine::GameObject& holder = world.CreateGameObject(ToString(pool.type), &transform());
    poolParents.emplace_back(&holder.transform());
  }

  poolDictionary.clear();
  for (size_t p = 0; p < pools.size(); ++p) {
    const Pool& pool = pools[p];
    std::string key = ToString(pool.type);
    if (Find(key)) {
      engine::LogError("Pool with tag " + key + " is configured twice; the later one is skipped");
      continue;
    }
    Entry entry{key, p, {}};
    engine::Transform* holder = poolParents[p].Get();
    for (int i = 0; i < pool.size; ++i) {
      engine::GameObject* object = world.Instantiate(pool.prefab.name, holder);
      // The engine has said why; one line per pool is enough.
      if (!object) break;
      object->SetActive(false);
      entry.queue.Enqueue(*object);
      if (IPooledObject* pooled = PooledOf(*object)) pooled->OnObjectInstantiate();
    }
    poolDictionary.push_back(std::move(entry));
  }
}

PoolManager::Entry* PoolManager::Find(std::string_view key) {
  for (Entry& entry : poolDictionary)
    if (entry.key == key) return &entry;
  return nullptr;
}

const PoolManager::Entry* PoolManager::Find(std::string_view key) const {
  // The search itself changes nothing, so casting const away only lets both overloads share it.
  return const_cast<PoolManager*>(this)->Find(key);
}

engine::GameObject* PoolManager::SpawnFromPool(PoolType type, engine::Vec3 position, engine::Transform* parent) {
  std::string key = ToString(type);
  Entry* entry = Find(key);
  if (!entry) {
    engine::LogError("Pool with tag " + key + "doesnt exist");
    return nullptr;
  }
  engine::GameObject* object = entry->queue.Dequeue();
  if (!object) {
    Pool& pool = pools[entry->pool];
    object = gameObject().world().Instantiate(pool.prefab.name);
    if (!object) return nullptr;
    // The configured size follows the growth: a pool of 5 with all its objects out becomes 6 on
    // the next spawn.
    ++pool.size;
    if (IPooledObject* pooled = PooledOf(*object)) pooled->OnObjectInstantiate();
  }
  object->SetActive(true);
  object->transform().SetPosition(position);
  object->transform().SetParent(parent, true);
  // Called once the object is active, placed and parented, so the component can rely on all three;
  // the name is set afterwards.
  if (IPooledObject* pooled = PooledOf(*object)) pooled->OnObjectGetFromPool();
  Rename(*object, key);
  return object;
}

void PoolManager::ReturnPool(engine::GameObject* poolable, PoolType type) {
  if (!poolable) return;
  std::string key = ToString(type);
  // The component hears of the return while the object is still in its in-use state and under its
  // old parent.
  if (IPooledObject* pooled = PooledOf(*poolable)) pooled->OnObjectReturnToPool();
  poolable->SetActive(false);
  engine::Transform* holder = nullptr;
  for (const auto& parent : poolParents) {
    // Matched by name, so renaming a holder object would leave returned objects without a parent.
    if (engine::Transform* t = parent.Get(); t && t->gameObject().name() == key) {
      holder = t;
      break;
    }
  }
  poolable->transform().SetParent(holder, true);

  Entry* entry = Find(key);
  if (!entry) {
    // Left inactive at the scene root: no pool of this type was configured.
    engine::LogError("Pool with tag " + key + "doesnt exist");
    return;
  }
  // Queued twice, the same object could be handed to two users.
  if (entry->queue.Contains(poolable)) {
    Log::ErrorMessage("Pool Contains :" + poolable->name(), Colors::red, Style::Normal);
    return;
  }
  entry->queue.Enqueue(*poolable);
}

}  // namespace Tandrel
