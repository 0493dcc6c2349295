// Heap allocations in steady play: level 10 played by the built-in player, counted frame by frame
// over a window once the pools are warm, the physics library's heap blocks included. Frames in which
// objects are made or destroyed (a trap bought) or the layout is saved to its file (a trap moved or
// turned) are events rather than steady play and are left out. The global operator new is replaced
// in this test binary to count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/lib/bot.h"
#include "content/content.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace {
std::atomic<uint64_t> allocations{0};
void Note() { allocations.fetch_add(1, std::memory_order_relaxed); }
uint64_t Allocations() { return allocations.load() + engine::PhysicsWorld::LibraryAllocationCount(); }
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that through the operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  Note();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Note();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
  Note();
  std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

TEST(SteadyPlay, LevelTenWithTheBuiltInPlayerAllocatesNothingPerFrame) {
  Tandrel::ActionManager::ClearActionManagerData();
  engine::WorldConfig config;
  config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
  config.seed = 3;
  auto world = std::make_unique<engine::World>(config);
  content::Register(*world);
  Tandrel::PrefManager::SetLevel(10);
  world->LoadSceneNow("Main");
  app::Bot bot(3);
  app::LevelWatch watch;
  auto frame = [&] {
    bot.Tick(*world);
    world->Step();
    watch.Observe(*world);
  };
  // Long enough for the biggest waves: pools and lists have grown to what the level needs.
  for (int i = 0; i < 60 * 90; ++i) frame();
  int counted = 0;
  uint64_t total = 0;
  std::string where;
  for (int i = 0; i < 60 * 20 && watch.wins() == 0; ++i) {
    const uint64_t structure = world->structureVersion();
    const size_t writes = world->dataFolder().writeCount();
    const uint64_t before = Allocations();
    frame();
    const uint64_t made = Allocations() - before;
    if (world->structureVersion() != structure || world->dataFolder().writeCount() != writes) continue;
    ++counted;
    total += made;
    if (made && where.size() < 400)
      where += " frame " + std::to_string(world->time().frameCount) + ": " + std::to_string(made) + " (" +
               bot.lastAction() + ");";
  }
  EXPECT_EQ(total, 0u) << where;
  // Most of the window is steady play.
  EXPECT_GT(counted, 60 * 15);
  world.reset();
  Tandrel::ActionManager::ClearActionManagerData();
}

}  // namespace
