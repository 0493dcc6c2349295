/*
 * Loads PrefabManager assets from JSON and has them build obstacles by kind. The fixture gives
 * each process its own resources folder and registers templates that the JSON refers to by name,
 * and Load writes a file and reads it back through the world's resources. The last test also loads
 * the asset that ships with the game.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "framework/Scripts/Managers/PrefabManager.h"

using namespace Tandrel;
using engine::GameObject;

namespace {

class PrefabManagerTest : public ::testing::Test {
 protected:
  PrefabManagerTest() {
    // The process id keeps test processes that run side by side out of each other's folder.
    root = std::filesystem::temp_directory_path() / ("trapfall-prefabs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "ScriptableManagers");
    engine::WorldConfig config;
    config.resourcesDir = root;
    world = std::make_unique<engine::World>(config);
    RegisterFrameworkAssets(world->assetTypes());
    // The lambda keeps a copy of the pointer, which stays valid because the names are string
    // literals.
    for (const char* name : {"spike", "saw", "second spike"})
      world->templates().Register(name, [name](engine::World& w) -> GameObject& { return w.CreateGameObject(name); });
  }
  ~PrefabManagerTest() override {
    // The world goes first, so nothing is still using the folder when it is deleted.
    world.reset();
    std::filesystem::remove_all(root);
  }
  PrefabManager* Load(const std::string& json) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the load below. The asset is then named without its ".json" ending.
    std::ofstream(root / "ScriptableManagers" / "PrefabManager.json") << json;
    return world->resources().Load<PrefabManager>("ScriptableManagers/PrefabManager");
  }

  std::filesystem::path root;
  std::unique_ptr<engine::World> world;
};

// Kind 0 has two entries, "spike" and "second spike", and the earlier one is used. Every call
// builds a new object, and a kind with no entry gives null.
TEST_F(PrefabManagerTest, BuildsTheFirstTemplateOfTheKind) {
  PrefabManager* prefabs = Load(R"({"type":"PrefabManager","obstaclePrefabs":[
      {"type":0,"obstaclePrefab":"spike"},{"type":1,"obstaclePrefab":"saw"},{"type":0,"obstaclePrefab":"second spike"}]})");
  ASSERT_NE(prefabs, nullptr);
  ASSERT_EQ(prefabs->obstaclePrefabs.size(), 3u);
  EXPECT_EQ(prefabs->obstaclePrefabs[1].type, ObstacleType::Saw);

  GameObject* spike = prefabs->GetObstacleObject({1, 2, 3}, ObstacleType::Spike);
  ASSERT_NE(spike, nullptr);
  EXPECT_EQ(spike->name(), "spike");
  EXPECT_EQ(spike->transform().position(), (engine::Vec3{1, 2, 3}));
  GameObject* again = prefabs->GetObstacleObject({}, ObstacleType::Spike);
  EXPECT_NE(again, spike);
  EXPECT_EQ(prefabs->GetObstacleObject({}, ObstacleType::Turn), nullptr);
}

TEST_F(PrefabManagerTest, AssetWithoutAListHasNoEntries) {
  PrefabManager* prefabs = Load(R"({"type":"PrefabManager"})");
  ASSERT_NE(prefabs, nullptr);
  EXPECT_TRUE(prefabs->obstaclePrefabs.empty());
}

TEST_F(PrefabManagerTest, AssetFiles) {
  // The list is an object here and not an array, so the whole asset fails to load, unlike an
  // absent list, which counts as empty.
  EXPECT_EQ(Load(R"({"type":"PrefabManager","obstaclePrefabs":{"type":0}})"), nullptr);
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Error, "cannot load \"ScriptableManagers/PrefabManager\""));
  // Ends the fixture's world before another is created, so that one world exists at a time.
  world.reset();

  engine::World shipped(engine::WorldConfig{.resourcesDir = std::filesystem::path(TRAPFALL_SOURCE_DIR) / "resources"});
  RegisterFrameworkAssets(shipped.assetTypes());
  auto* asset = shipped.resources().Load<PrefabManager>("ScriptableManagers/PrefabManager");
  ASSERT_NE(asset, nullptr);
  // One template per trap kind, in kind order.
  ASSERT_EQ(asset->obstaclePrefabs.size(), 7u);
  for (size_t i = 0; i < asset->obstaclePrefabs.size(); ++i) {
    // Entry i must have kind i, so a missing, repeated or misplaced kind fails the test.
    EXPECT_EQ(static_cast<size_t>(asset->obstaclePrefabs[i].type), i);
    EXPECT_FALSE(asset->obstaclePrefabs[i].obstaclePrefab.empty());
  }
}

}  // namespace
