// Counts heap allocations while tweens run. The counting operators are weak, so another test file
// may bring its own; the test then checks that counting works and skips when it does not.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/tween/tween_fixture.h"

#include "tests/address_sanitizer.h"
#if TRAPFALL_ASAN
#define TWEEN_COUNT_ALLOCATIONS 0  // the sanitizer owns the allocator
#else
#define TWEEN_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> gAllocations{0};
void* volatile gSink = nullptr;
}  // namespace

#if TWEEN_COUNT_ALLOCATIONS
__attribute__((weak)) void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((weak)) void* operator new[](std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace engine;

namespace {

using TweenAllocations = tween_test::TweenWorld;

TEST_F(TweenAllocations, RunningTweensDoNotAllocate) {
  if (!TWEEN_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  long before = gAllocations.load();
  gSink = ::operator new(32);
  ::operator delete(gSink);
  if (gAllocations.load() == before) GTEST_SKIP() << "another allocation counter is linked in";

  std::vector<float> values(200);
  GameObject& box = world.CreateGameObject("box");
  int updates = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    float* v = &values[i];
    Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1, 0.3f)
        .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Incremental)
        .SetUpdate(i % 3 ? UpdateMode::Scaled : UpdateMode::Fixed)
        .OnUpdate([&updates] { ++updates; });
  }
  Tween::Shake(box.transform(), 0.5f, 1.0f).SetLoops(-1);
  Tween::Path(box.transform(), {{1, 0, 0}, {1, 1, 0}}, 0.4f, PathOptions{.lookAhead = 0.01f}).SetLoops(-1, LoopType::Yoyo);
  Tween::Sequence()
      .Append(Tween::Scale(box.transform(), 2.0f, 0.2f))
      .AppendCallback([&updates] { ++updates; })
      .Append(Tween::Rotate(box.transform(), Vec3{0, 90, 0}, 0.2f))
      .SetLoops(-1, LoopType::Restart);
  // Short tweens that end and hand their slots back while the others run.
  for (int i = 0; i < 20; ++i) Tween::FromTo([](float) {}, 0, 1, 0.1f);
  world.StepFrames(30);  // every tween has started and the finished slots are recycled

  TweenManager& m = tweens();
  const long start = gAllocations.load();
  for (int frame = 0; frame < 120; ++frame) {
    m.FixedStep(0.02f);
    m.AfterUpdate(1.0f / 60, 1.0f / 60);
  }
  EXPECT_EQ(gAllocations.load() - start, 0);
  EXPECT_GT(updates, 200 * 120);
}

}  // namespace
