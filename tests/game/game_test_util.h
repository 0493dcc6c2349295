#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "game/Scripts/GameAssets.h"

namespace gametest {

// A resources folder made for one test, removed with it.
class ResourcesFolder {
 public:
  ResourcesFolder() {
    static int counter = 0;
    root = std::filesystem::temp_directory_path() /
           ("trapfall-game-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root);
  }
  ~ResourcesFolder() { std::filesystem::remove_all(root); }
  void Write(const std::string& path, const std::string& json) const {
    std::filesystem::path file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  std::filesystem::path root;
};

// A world on the deterministic clock with its own (initially empty) resources; the hub is emptied
// before and after, as a level change does.
class WorldFixture {
 public:
  WorldFixture() {
    Tandrel::ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = res.root;
    world = std::make_unique<engine::World>(config);
    Tandrel::RegisterFrameworkAssets(world->assetTypes());
    RegisterGameAssets(world->assetTypes());
  }
  ~WorldFixture() {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  // Steps frames until `seconds` of game time have passed (60 frames a second).
  void Seconds(float seconds) { world->StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  ResourcesFolder res;
  std::unique_ptr<engine::World> world;
};

}  // namespace gametest
