#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace TandrelExtension {

class ComponentExt {
 public:
  ComponentExt() = delete;

  // Every T on the descendants of the object, depth-first, leaving out those on the object itself.
  // Inactive descendants count only when includeInactive is set.
  template <class T>
  static std::vector<T*> GetComponentsInChildrenWithoutSelf(const engine::GameObject& self, bool includeInactive = false) {
    std::vector<T*> found;
    if (!includeInactive && !self.activeInHierarchy()) return found;
    for (engine::Transform* child : self.transform().children())
      child->gameObject().CollectInChildren(found, includeInactive);
    return found;
  }
  template <class T>
  static std::vector<T*> GetComponentsInChildrenWithoutSelf(const engine::Component& self, bool includeInactive = false) {
    return GetComponentsInChildrenWithoutSelf<T>(self.gameObject(), includeInactive);
  }
};

}  // namespace TandrelExtension
