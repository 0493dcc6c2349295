#pragma once
#include <vector>

#include "engine/core/system.h"

namespace engine {

class Camera;
class World;

// The enabled cameras of a world, in the order they were enabled.
class CameraSystem : public System {
 public:
  static CameraSystem* Of(World& world);
  void Add(Camera& camera);
  void Remove(Camera& camera);
  const std::vector<Camera*>& cameras() const { return cameras_; }

 private:
  std::vector<Camera*> cameras_;
};

}  // namespace engine
