/*
 * Forwards the three pool callbacks of IPooledObject to events, so listeners attached to an object
 * can react to its creation, its hand-out and its return without a component class of their own.
 */
#pragma once
#include "engine/core/component.h"
#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/PoolingSystem/IPooledObject.h"

namespace Tandrel {

// Pool notifications as designer-configured event lists.
class PoolableObject : public engine::Component, public IPooledObject {
 public:
  Event<> onObjectCreated;
  Event<> onObjectGetFromPool;
  Event<> onObjectReturnToPool;

  void OnObjectInstantiate() override { onObjectCreated.Invoke(); }
  void OnObjectGetFromPool() override { onObjectGetFromPool.Invoke(); }
  void OnObjectReturnToPool() override { onObjectReturnToPool.Invoke(); }
};

}  // namespace Tandrel
