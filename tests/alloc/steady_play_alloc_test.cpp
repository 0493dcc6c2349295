// Steady play must not touch the heap: level 10 played headless by the built-in player, every
// allocation on the game's thread counted over half a minute of play between two coffee breaks
// once the level has warmed up. This executable replaces the global operator new so that nothing
// else is counted by accident.
//
// TRAPFALL_ALLOC_TRACE=N prints the call stacks of the first N allocations in the window, to find
// where they come from.
#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"
#include "app/lib/bot.h"
#include "content/content.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define COUNT_ALLOCATIONS 0  // the address sanitizer's runtime owns operator new
#else
#define COUNT_ALLOCATIONS 1
#endif

namespace {

// Only the game's own thread is counted: the embedded backend stands in for servers elsewhere.
std::atomic<bool> gCounting{false};
std::thread::id gGameThread;
std::atomic<long> gAllocations{0};
// Call stacks still to print, and a guard against counting the printing itself.
long gTracesLeft = 0;
long gFrame = 0;
void* volatile gSink = nullptr;
thread_local bool gInTrace = false;

void Counted() {
  if (!gCounting.load(std::memory_order_relaxed) || std::this_thread::get_id() != gGameThread) return;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gTracesLeft <= 0 || gInTrace) return;
  gInTrace = true;
  --gTracesLeft;
  void* frames[24];
  const int n = backtrace(frames, 24);
  char header[64];
  const int length = std::snprintf(header, sizeof header, "---- allocation in steady play, frame %ld\n", gFrame);
  (void)!write(STDERR_FILENO, header, static_cast<size_t>(length));
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
  gInTrace = false;
}

[[maybe_unused]] void* Allocate(std::size_t size) {
  Counted();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

[[maybe_unused]] void* AllocateAligned(std::size_t size, std::align_val_t align) {
  Counted();
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

#if COUNT_ALLOCATIONS
// The replacements pair malloc with free; the compiler cannot see that through the operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Counted();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Counted();
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace {

// Level 10 as the headless game runs it, from the scene's first frame.
class SteadyPlay : public ::testing::Test {
 protected:
  SteadyPlay() {
    Tandrel::ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
    config.seed = 3;
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    Tandrel::PrefManager::SetLevel(10);
    world->LoadSceneNow("Main");
  }
  ~SteadyPlay() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  // One frame: the player acts, the world steps, the watch looks. False once the level is won.
  bool Frame() {
    bot.Tick(*world);
    world->Step();
    return !watch.Observe(*world);
  }

  std::unique_ptr<engine::World> world;
  app::Bot bot{3};
  app::LevelWatch watch;
};

TEST_F(SteadyPlay, LevelTenPlaysWithoutHeapAllocations) {
  if (!COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  if (const char* traces = std::getenv("TRAPFALL_ALLOC_TRACE")) {
    gTracesLeft = std::atol(traces);
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder before the window opens
  }
  // Warm-up: the field built (full after about a minute), every pool and buffer at the size play
  // needs, chibis climbing, falling, dying and coming back from the pool.
  constexpr int kWarmUpFrames = 60 * 120;
  for (int i = 0; i < kWarmUpFrames; ++i) ASSERT_TRUE(Frame()) << "level 10 ended during the warm-up";
  // A coffee break stops play for its ad and gift: the window is the play between two of them.
  auto* coffee = world->FindObjectOfType<Tandrel::InterstitialCoffeeBreak>();
  ASSERT_NE(coffee, nullptr);
  bool breakSeen = false;
  for (int i = 0; i < 60 * 120 && !(breakSeen && !coffee->IsBreakRunning()); ++i) {
    breakSeen = breakSeen || coffee->IsBreakRunning();
    ASSERT_TRUE(Frame()) << "level 10 ended before a coffee break was over";
  }
  ASSERT_TRUE(breakSeen && !coffee->IsBreakRunning()) << "no coffee break came and went in two minutes";
  // The break's ad closes and its gift of coins lands.
  for (int i = 0; i < 60 * 10; ++i) ASSERT_TRUE(Frame());

  constexpr int kWindowFrames = 60 * 30;
  gAllocations = 0;
  gGameThread = std::this_thread::get_id();
  gCounting = true;
  // The counter itself must see a block taken.
  gSink = ::operator new(32);
  ::operator delete(gSink);
  ASSERT_EQ(gAllocations.exchange(0), 1) << "the allocation counter does not count";
  int frames = 0;
  bool breakInWindow = false;
  while (frames < kWindowFrames && Frame()) {
    gFrame = ++frames;
    breakInWindow = breakInWindow || coffee->IsBreakRunning();
  }
  gCounting = false;
  EXPECT_EQ(frames, kWindowFrames) << "level 10 ended inside the window";
  EXPECT_FALSE(breakInWindow) << "the next coffee break came inside the window";
  EXPECT_EQ(gAllocations.load(), 0) << "heap allocations in " << frames << " frames of steady play";
}

}  // namespace
