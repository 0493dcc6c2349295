/*
 * Holds plain pointers in enabling order: adding a listed camera again changes nothing, and
 * removing one keeps the order of the rest.
 */
#include "engine/camera/camera_system.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

CameraSystem* CameraSystem::Of(World& world) { return world.GetSystem<CameraSystem>(); }

void CameraSystem::Add(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void CameraSystem::Remove(Camera& camera) { cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &camera), cameras_.end()); }

}  // namespace engine
