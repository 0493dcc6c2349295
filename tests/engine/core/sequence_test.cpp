/*
 * Runs coroutine sequences and delayed calls in a World stepped by hand, and checks on which frame
 * or after how much time they go on. The fixture makes an object with an empty component, and Run
 * starts a sequence under that component's id, which ties it to the object's activity and life. A
 * body runs to its first wait inside Run; later steps resume it. The bodies report through
 * captured counters, flags and frame numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/time/delay.h"
#include "engine/time/sequence.h"

using namespace engine;

namespace {

struct Host : Component {};

class SequenceTest : public ::testing::Test {
 protected:
  World world;
  GameObject& go = world.CreateGameObject("host");
  Host& host = go.AddComponent<Host>();
  std::vector<int64_t> marks;  // frame numbers at which a sequence reached a point

  SequenceHandle Run(Sequence s) { return world.sequences().Start(std::move(s), host.Id()); }
  void Mark() { marks.push_back(world.time().frameCount); }
};

TEST_F(SequenceTest, NextFrameResumesOncePerFrame) {
  // A coroutine lambda's captures live in the closure object, not in the coroutine's frame, so the
  // closure is a named local that outlasts the run. Made as a temporary in the call to Run, it
  // would be gone when the body resumes.
  auto seq = [this]() -> Sequence {
    Mark();
    co_await NextFrame{};
    Mark();
    co_await NextFrame{};
    Mark();
  };
  world.Step();  // frame 1
  Run(seq());    // started between frames: runs to its first wait at once
  world.StepFrames(3);
  EXPECT_EQ(marks, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(SequenceTest, GameSecondsStandStillAtTimeScaleZeroWhileRealSecondsGoOn) {
  bool game = false, real = false;
  auto seq0 = [&]() -> Sequence {
    co_await WaitSeconds{1.0f};
    game = true;
  };
  Run(seq0());
  auto seq1 = [&]() -> Sequence {
    co_await WaitRealSeconds{1.0f};
    real = true;
  };
  Run(seq1());
  // Both sequences already wait here. The two seconds at scale 0 add nothing to the game wait,
  // which still needs its full second afterwards.
  Time::SetTimeScale(0);
  world.StepSeconds(2.0f);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  Time::SetTimeScale(1);
  world.StepSeconds(1.0f);
  EXPECT_TRUE(game);
}

TEST_F(SequenceTest, GameSecondsResumeOnTheExactFrame) {
  auto seq2 = [&]() -> Sequence {
    co_await WaitSeconds{0.5f};
    Mark();
  };
  Run(seq2());
  // 29 frames of 1/60 s make about 0.483 s, just short of the wait.
  world.StepFrames(29);
  EXPECT_TRUE(marks.empty());
  world.Step();  // frame 30: 30/60 s
  EXPECT_EQ(marks, (std::vector<int64_t>{30}));
}

TEST_F(SequenceTest, FixedStepEndOfFrameAndPredicates) {
  int fixed = 0;
  bool endOfFrame = false, until = false, whileDone = false;
  int counter = 0;
  auto seq3 = [&]() -> Sequence {
    for (int i = 0; i < 3; ++i) {
      co_await NextFixedStep{};
      ++fixed;
    }
  };
  Run(seq3());
  auto seq4 = [&]() -> Sequence {
    co_await EndOfFrame{};
    endOfFrame = true;
  };
  Run(seq4());
  auto seq5 = [&]() -> Sequence {
    co_await WaitUntil([&] { return counter >= 3; });
    until = true;
  };
  Run(seq5());
  auto seq6 = [&]() -> Sequence {
    co_await WaitWhile([&] { return counter < 5; });
    whileDone = true;
  };
  Run(seq6());
  world.Step();
  EXPECT_TRUE(endOfFrame);
  EXPECT_EQ(fixed, 0);  // first frame is shorter than a fixed step
  // 3 ends the first predicate's wait (3 >= 3) but not the second's (3 < 5).
  counter = 3;
  world.StepFrames(4);
  EXPECT_EQ(fixed, 3);
  EXPECT_TRUE(until);
  EXPECT_FALSE(whileDone);
  counter = 5;
  world.Step();
  EXPECT_TRUE(whileDone);
}

TEST_F(SequenceTest, AwaitingAChildAndAnotherSequence) {
  std::vector<int> order;
  auto child = [&]() -> Sequence {
    order.push_back(1);
    co_await NextFrame{};
    order.push_back(2);
  };
  auto seq7 = [&]() -> Sequence {
    co_await WaitSeconds{0.1f};
    order.push_back(10);
  };
  SequenceHandle other = Run(seq7());
  // Run pushes 1 through the child; the next frame gives 2 and, with the child done, 3. The other
  // sequence, already running, pushes 10 after 0.1 s, and only then comes 4.
  auto seq8 = [&]() -> Sequence {
    co_await child();
    order.push_back(3);
    co_await other;
    order.push_back(4);
  };
  Run(seq8());
  world.StepSeconds(0.5f);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 10, 4}));
}

TEST_F(SequenceTest, ChildFinishingAtOnceDoesNotSuspendParent) {
  bool done = false;
  auto seq9 = [&]() -> Sequence {
    co_await []() -> Sequence { co_return; }();
    done = true;
  };
  Run(seq9());
  EXPECT_TRUE(done);
}

TEST_F(SequenceTest, DeactivationAndDestructionStopSequences) {
  int ticks = 0;
  auto ticker = [&]() -> Sequence {
    for (;;) {
      co_await NextFrame{};
      ++ticks;
    }
  };
  SequenceHandle h = Run(ticker());
  world.StepFrames(2);
  EXPECT_EQ(ticks, 2);
  // Deactivation stops the sequence without waiting for a step, and reactivation does not revive
  // it, so ticks stays at 2.
  go.SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  go.SetActive(true);
  world.StepFrames(2);
  EXPECT_EQ(ticks, 2);

  h = Run(ticker());
  world.Destroy(&go);
  world.Step();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, SequenceMayStopItself) {
  int after = 0;
  SequenceHandle self;
  auto seq10 = [&]() -> Sequence {
    // This wait is needed: the body starts inside Run, before its result is assigned to self, so a
    // Stop placed earlier would act on an empty handle.
    co_await NextFrame{};
    self.Stop();
    co_await NextFrame{};
    ++after;
  };
  self = Run(seq10());
  world.StepFrames(3);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(SequenceTest, StoppingTheParentStopsItsChild) {
  int childTicks = 0;
  auto seq11 = [&]() -> Sequence {
    // This closure may be a temporary: it lives until the whole co_await expression ends, so it is
    // kept in the parent's frame while the child runs.
    co_await [&]() -> Sequence {
      for (;;) {
        co_await NextFrame{};
        ++childTicks;
      }
    }();
  };
  SequenceHandle parent = Run(seq11());
  world.StepFrames(2);
  parent.Stop();
  world.StepFrames(2);
  EXPECT_EQ(childTicks, 2);
  EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

TEST(Delays, GameAndRealTimeAndAbort) {
  World world;
  int game = 0, real = 0, aborted = 0;
  DelayedCall(1.0f, [&] { ++game; });
  DelayedCallRealTime(1.0f, [&] { ++real; });
  DelayHandle h = DelayedCall(0.5f, [&] { ++aborted; });
  h.Abort();
  Time::SetTimeScale(0);
  world.StepSeconds(1.5f);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1);
  world.StepSeconds(1.0f);
  EXPECT_EQ(game, 1);
  EXPECT_EQ(aborted, 0);
}

TEST(Delays, DroppedWithTheirOwner) {
  World world;
  GameObject& go = world.CreateGameObject("owner");
  int ran = 0;
  DelayedCall(0.1f, [&] { ++ran; }, &go);
  world.Destroy(&go);
  world.StepSeconds(0.5f);
  EXPECT_EQ(ran, 0);
}

}  // namespace

namespace {
struct Waiter : Component {
  int counter = 0;
  std::vector<int> reached;
  Sequence WaitForEach(int first, int last) {
    for (int target = first; target <= last; ++target) {
      co_await WaitUntil([this, target] { return counter >= target; });
      reached.push_back(target);
      // A local of the loop body, held in the coroutine's frame across the wait; the predicate
      // copies the pointer and so reads the live counter.
      const int* watched = &counter;
      co_await WaitWhile([watched, target] { return *watched == target; });
    }
  }
};
}  // namespace

// A member sequence waiting on predicates that capture its own locals, again and again in a loop.
TEST_F(SequenceTest, MemberSequencePredicatesCapturingTheirLocals) {
  auto& waiter = go.AddComponent<Waiter>();
  waiter.StartSequence(waiter.WaitForEach(1, 3));
  // Two frames per value leave time for one wait to end and the next to be met. Counter 1 records
  // 1, counter 2 ends the wait on 1 and records 2, 3 does likewise, and 4 lets the loop finish;
  // the last two rounds change nothing.
  for (int i = 0; i < 6; ++i) {
    ++waiter.counter;
    world.StepFrames(2);
  }
  EXPECT_EQ(waiter.reached, (std::vector<int>{1, 2, 3}));
}
