/*
 * Finds the scene's component of type T on demand and remembers it for later calls. Once the
 * remembered object is gone the scene is searched again, so callers should ask through Instance()
 * each time and be ready for null.
 */
#pragma once
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/TypeName.h"

namespace Tandrel {

// Base of a component that exists once per scene.
template <class T>
class Singleton : public engine::Component {
 public:
  static T* mInstance() {
    if (T* alive = _mInstance.Get()) return alive;
    std::vector<T*> found = engine::FindObjectsOfType<T>();
    if (found.size() == 1) {
      // Remembered only when exactly one was found; after an empty search the next call looks
      // again.
      _mInstance = found.front();
      return found.front();
    }
    if (found.size() > 1) {
      engine::LogError("You have more than one " + TypeName() +
                       " in the scene. You only need 1, it's a singleton!");
      for (T* each : found) engine::Destroy(&each->gameObject());
    }
    return _mInstance.Get();
  }
  static T* Instance() { return mInstance(); }

 protected:
  static std::string TypeName() { return ShortTypeName(typeid(T)); }
  static inline engine::Ref<T> _mInstance;
};

}  // namespace Tandrel
