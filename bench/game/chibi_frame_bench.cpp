// Frame cost of the Main scene with 60 chibis in play (half of them falling), and heap allocations per
// frame once the pools are warm. Allocations are counted by replacing the global operator new in this
// binary only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "content/content.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

// The replacements pair malloc with free; the compiler cannot see that through the operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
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

constexpr int kChibis = 60;

// The Main scene of level 1 with 60 chibis: half running the route, half falling from the drop height.
std::unique_ptr<engine::World> PlayScene(bool chibisCollide) {
  Tandrel::ActionManager::ClearActionManagerData();
  engine::WorldConfig config;
  config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
  auto world = std::make_unique<engine::World>(config);
  content::Register(*world);
  Tandrel::PrefManager::SetLevel(1);
  world->LoadSceneNow("Main");
  engine::Physics::IgnoreLayerCollision(8, 8, !chibisCollide);
  world->StepFrames(2);
  for (int i = 0; i < kChibis; ++i) {
    const bool falling = i % 2 == 1;
    const engine::Vec3 at = falling ? engine::Vec3{-4.2f + 0.05f * static_cast<float>(i % 7), 6.5f, 0}
                                    : engine::Vec3{-9, -6.63f, 0};
    engine::GameObject* go = Tandrel::ActionManager::GetItemFromPool(Tandrel::PoolType::Chibi, at, nullptr);
    auto* chibi = go->GetComponent<ChibiStateMachine>();
    if (falling) chibi->SwitchChibiState(ChibiState::Falling, nullptr);
    if (i % 10 == 9) world->StepFrames(12);  // spread the runners along the route
  }
  return world;
}

void BM_MainSceneFrameWith60Chibis(benchmark::State& state) {
  auto world = PlayScene(state.range(0) != 0);
  world->StepFrames(600);  // pools warm, every state entered at least once
  const uint64_t before = allocations.load();
  int64_t frames = 0;
  for (auto _ : state) {
    world->Step();
    ++frames;
  }
  const uint64_t after = allocations.load();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(frames));
  state.counters["chibis_collide"] = static_cast<double>(state.range(0));
  world.reset();
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_MainSceneFrameWith60Chibis)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
