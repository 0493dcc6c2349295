#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"

namespace content_test {

// A world on the shipped resources, one device profile and one language, with the game's scenes and
// templates registered and no scene loaded yet (a test may store preferences before it loads one).
inline std::unique_ptr<engine::World> ShippedWorld(const std::string& device, const std::string& language) {
  engine::WorldConfig config;
  config.resourcesDir = std::filesystem::path(TRAPFALL_SOURCE_DIR) / "resources";
  config.screen = *engine::ScreenProfile::Parse(device);
  config.language = language;
  auto world = std::make_unique<engine::World>(config);
  content::Register(*world);
  return world;
}

}  // namespace content_test
