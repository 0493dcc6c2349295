#pragma once

namespace Tandrel {

// A component that resets itself when its pool creates it, hands it out and takes it back.
class IPooledObject {
 public:
  virtual ~IPooledObject() = default;

  virtual void OnObjectInstantiate() = 0;
  virtual void OnObjectGetFromPool() = 0;
  virtual void OnObjectReturnToPool() = 0;
};

}  // namespace Tandrel
