// Steady play must not touch the heap: level 10 played headless by the built-in player, every
// allocation on the game's thread counted once the level and a first coffee break have warmed up:
// over half a minute of play between two breaks, then through the whole of the next break. This
// executable replaces the global operator new so that nothing else is counted by accident.
//
// TRAPFALL_ALLOC_TRACE=N prints the call stacks of the first N allocations counted, to find where
// they come from.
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
#include "ads/Scripts/InterstitialListener.h"
#include "app/lib/bot.h"
#include "content/content.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

#include "tests/address_sanitizer.h"
#if TRAPFALL_ASAN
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

// Counts the game thread's heap blocks over at most `maxFrames` frames, or until `stop` says enough.
template <class Frame, class Stop>
long CountAllocations(int maxFrames, int& frames, Frame frame, Stop stop) {
  gAllocations = 0;
  gGameThread = std::this_thread::get_id();
  gCounting = true;
  frames = 0;
  while (frames < maxFrames && frame()) {
    gFrame = ++frames;
    if (stop()) break;
  }
  gCounting = false;
  return gAllocations.exchange(0);
}

TEST_F(SteadyPlay, LevelTenPlaysWithoutHeapAllocations) {
  if (!COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  if (const char* traces = std::getenv("TRAPFALL_ALLOC_TRACE")) {
    gTracesLeft = std::atol(traces);
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder before the window opens
  }
  // The counter itself must see a block taken.
  gGameThread = std::this_thread::get_id();
  gCounting = true;
  gSink = ::operator new(32);
  ::operator delete(gSink);
  gCounting = false;
  ASSERT_EQ(gAllocations.exchange(0), 1) << "the allocation counter does not count";

  // Warm-up: the field built (full after about a minute), every pool and buffer at the size play
  // needs, chibis climbing, falling, dying and coming back from the pool.
  constexpr int kWarmUpFrames = 60 * 120;
  for (int i = 0; i < kWarmUpFrames; ++i) ASSERT_TRUE(Frame()) << "level 10 ended during the warm-up";
  // The first coffee break (panel, ad, gift and coin flight) warms what only a break uses.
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
  auto frame = [this] { return Frame(); };

  // Play between two breaks.
  constexpr int kPlayFrames = 60 * 30;
  int frames = 0;
  bool breakInPlay = false;
  const long inPlay = CountAllocations(kPlayFrames, frames, frame, [&] {
    breakInPlay = breakInPlay || coffee->IsBreakRunning();
    return false;
  });
  EXPECT_EQ(frames, kPlayFrames) << "level 10 ended inside the window";
  EXPECT_FALSE(breakInPlay) << "the next coffee break came inside the window";
  EXPECT_EQ(inPlay, 0) << "heap allocations in " << frames << " frames of steady play";

  // The next whole coffee break: from shortly before the interstitial clock runs out until its coins
  // have landed and a second has passed.
  auto* clock = Tandrel::InterstitialListener::Instance();
  ASSERT_NE(clock, nullptr);
  for (int i = 0; i < 60 * 180 && clock->interCounter < clock->interstitialWaitTime - 2; ++i) {
    ASSERT_FALSE(coffee->IsBreakRunning()) << "a coffee break came before its clock ran out";
    ASSERT_TRUE(Frame()) << "level 10 ended before the next coffee break";
  }
  breakSeen = false;
  int afterBreak = 0;
  const long throughBreak = CountAllocations(60 * 30, frames, frame, [&] {
    breakSeen = breakSeen || coffee->IsBreakRunning();
    if (breakSeen && !coffee->IsBreakRunning()) ++afterBreak;
    return afterBreak >= 60;
  });
  ASSERT_EQ(afterBreak, 60) << "no coffee break came and went";
  EXPECT_EQ(throughBreak, 0) << "heap allocations in " << frames << " frames through a coffee break";
}

}  // namespace
