#pragma once
#include <string>

#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Singleton.h"

namespace engine {
class Camera;
}

namespace Tandrel {

// The scene's floating-text pop as a hub event, and the orthographic interface camera that the
// coin flight, the tutorial hand and the shop hand project world points with.
class ObjectManager : public Singleton<ObjectManager> {
 public:
  // Configured on the component.
  engine::Ref<engine::Camera> OrthoCamera;

  void Start() override;

  // A floating text from its pool at `position` (no parent), rising by `range`.
  void PopGhostText(const std::string& message, engine::Vec3 position, float range);
};

}  // namespace Tandrel
