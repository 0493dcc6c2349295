/*
 * Gives save-file tests a fresh world per test, whose resources come from a temporary folder,
 * together with a data manager and small records to store. Tests go through the data manager for
 * normal saves and use the raw helpers to plant or inspect exact bytes in the world's data folder.
 * Everything sits in an unnamed namespace, so each including source file has its own copy.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "framework/Scripts/Managers/DataManager.h"

// Records shaped like the game's saved layout; global names, so their files are "GameData.json" etc.
namespace {

struct ObstacleData {
  ObstacleType type = ObstacleType::Spike;
  int obstacleLevel = 0;
  int gridId = 0;
  bool isTurned = false;

  // Hands the visitor each name with a reference to the member, so one list serves both reading
  // and filling a record.
  template <class V>
  void Fields(V& v) {
    v("type", type);
    v("obstacleLevel", obstacleLevel);
    v("gridId", gridId);
    v("isTurned", isTurned);
  }
  bool operator==(const ObstacleData&) const = default;
};

struct GameData {
  std::vector<ObstacleData> obstacleDatas;
  std::vector<ObstacleType> unlockedTypes;

  template <class V>
  void Fields(V& v) {
    v("obstacleDatas", obstacleDatas);
    v("unlockedTypes", unlockedTypes);
  }
  bool operator==(const GameData&) const = default;
};

// A record without fields; any two compare equal.
struct ShopData {
  template <class V>
  void Fields(V&) {}
  bool operator==(const ShopData&) const = default;
};

// A folder of designer data made for one test.
class ResourcesFolder {
 public:
  ResourcesFolder() {
    static int counter = 0;
    // The process id separates test programs running at once, and the counter separates folders
    // within one.
    root = std::filesystem::temp_directory_path() /
           ("trapfall-save-res-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root);
  }
  ~ResourcesFolder() {
    std::error_code ec;
    // With an error code the cleanup does not throw for a file system error, which matters inside
    // a destructor.
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& fileWithExtension, const std::string& text) {
    std::filesystem::path file = root / fileWithExtension;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the method returns.
    std::ofstream(file, std::ios::binary) << text;
  }
  std::filesystem::path root;
};

// A world with its own data and resources folders, and a data manager.
class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() {
    engine::WorldConfig config;
    config.resourcesDir = res.root;
    world = std::make_unique<engine::World>(config);
    Tandrel::RegisterFrameworkAssets(world->assetTypes());
  }

  std::filesystem::path DataRoot() const { return world->dataFolder().Root(); }
  bool FileExists(const std::string& name) const { return std::filesystem::exists(DataRoot() / name); }
  void WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream(DataRoot() / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A missing file gives an empty string, just like an empty file; FileExists tells them apart.
  std::string ReadRaw(const std::string& name) const {
    std::ifstream in(DataRoot() / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool Logged(engine::LogLevel level, std::string_view fragment) const {
    return world->log().Contains(level, fragment);
  }

  // Order matters: members are destroyed in reverse, so the folder is removed after the world that
  // uses it. The data manager is constructed while the world pointer is still null, as the world
  // is made in the constructor body.
  ResourcesFolder res;
  std::unique_ptr<engine::World> world;
  Tandrel::DataManager data;
};

}  // namespace
