/*
 * Plays sequences of tweens frame by frame and checks what each nested tween has written at chosen
 * moments. Sixty frames make one second, so the frame counts translate directly into places on the
 * timeline. Most tests build a sequence first and then advance the world, because a sequence takes
 * no more tweens once it has started. The tracks start at a value no tween here produces, which
 * tells a tween that was never reached from one standing at its start.
 */
#include <string>
#include <vector>

#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_test::TweenWorld;

namespace {

// Values that stay at -1 until a tween writes them.
struct Track {
  float a = -1, b = -1, c = -1, d = -1;
  // The setters capture this, so a Track must stay in place for as long as a tween may still write
  // to it.
  std::function<void(float)> A() {
    return [this](float v) { a = v; };
  }
  std::function<void(float)> B() {
    return [this](float v) { b = v; };
  }
  std::function<void(float)> C() {
    return [this](float v) { c = v; };
  }
  std::function<void(float)> D() {
    return [this](float v) { d = v; };
  }
};

// Linear from 0 to 1, so the value written is the share of the duration that has passed.
TweenHandle Line(std::function<void(float)> set, float duration) {
  return Tween::FromTo(std::move(set), 0, 1, duration).SetEase(Ease::Linear);
}

using Sequences = TweenWorld;

TEST_F(Sequences, AppendJoinInsertAndCallbacksKeepTheirTimes) {
  Track v;
  std::vector<std::string> events;
  int frame = 0;
  auto mark = [&](const char* what) { events.push_back(std::string(what) + "@" + std::to_string(frame)); };
  // Insert and InsertCallback place things by absolute time, whatever the order of the calls: the
  // callback at 0 is added near the end and still has to run first.
  TweenSequence s = Tween::Sequence()
                        .Append(Line(v.A(), 0.5f))               // 0.00 .. 0.50
                        .Join(Line(v.B(), 0.25f))                // 0.00 .. 0.25
                        .Append(Line(v.C(), 0.5f))               // 0.50 .. 1.00
                        .Insert(0.25f, Line(v.D(), 0.25f))       // 0.25 .. 0.50
                        .InsertCallback(0.75f, [&] { mark("at0.75"); })
                        .AppendCallback([&] { mark("end"); })    // 1.00
                        .InsertCallback(0, [&] { mark("begin"); })
                        .OnComplete([&] { mark("complete"); });
  EXPECT_EQ(s.Duration(), 1.0f);
  EXPECT_EQ(Tween::TotalPlaying(), 1);  // the nested tweens are not counted apart

  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // Counted up before the frame runs, so that callbacks fired during it are marked with its
      // own number.
      ++frame;
      Frames(1);
    }
  };
  step(15);  // 0.25 s
  EXPECT_NEAR(v.a, 0.5f, 1e-4f);
  // The joined tween has just ended at 0.25 s and must hold exactly 1, while the inserted one is
  // just starting.
  EXPECT_EQ(v.b, 1);
  EXPECT_EQ(v.c, -1);  // not reached: untouched
  EXPECT_NEAR(v.d, 0, 1e-4f);
  step(15);  // 0.5 s
  EXPECT_EQ(v.a, 1);
  EXPECT_EQ(v.d, 1);
  EXPECT_NEAR(v.c, 0, 1e-4f);
  step(30);  // 1 s
  EXPECT_EQ(v.c, 1);
  EXPECT_FALSE(s.IsActive());
  // 0.75 s is frame 45. In the last frame the callback at the end of the timeline runs before the
  // sequence's own completion.
  EXPECT_EQ(events, (std::vector<std::string>{"begin@1", "at0.75@45", "end@60", "complete@60"}));
}

TEST_F(Sequences, IntervalsShiftWhatFollowsAndPrependShiftsEverything) {
  Track v;
  // The prepended interval moves what is already there: the first tween runs from 0.5 to 0.75 s,
  // the gap lasts until 1 s and the second tween ends at 1.25 s.
  Tween::Sequence().Append(Line(v.A(), 0.25f)).AppendInterval(0.25f).Append(Line(v.B(), 0.25f)).PrependInterval(0.5f);
  Frames(29);
  EXPECT_EQ(v.a, -1);
  Frames(16);  // 0.75 s
  EXPECT_EQ(v.a, 1);
  Frames(14);  // just before 1 s: still the gap
  EXPECT_EQ(v.b, -1);
  Frames(16);
  EXPECT_EQ(v.b, 1);
}

TEST_F(Sequences, RestartLoopsRewindAndYoyoLoopsPlayBack) {
  Track restart, yoyo;
  int restartSteps = 0;
  // One loop lasts 1 s, so the sequence ends at 2 s. The yoyo below has loops of 0.5 s and is back
  // at 0 after 1 s.
  Tween::Sequence()
      .Append(Line(restart.A(), 0.5f))
      .Append(Tween::FromTo(restart.B(), 10, 20, 0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Restart)
      .OnStepComplete([&] { ++restartSteps; });
  Tween::Sequence().Append(Line(yoyo.A(), 0.5f)).SetLoops(2, LoopType::Yoyo);
  Frames(59);  // near the end of the first loop
  EXPECT_EQ(restart.a, 1);
  // Frame 59 is 0.9833 s, or 0.4833 s into the second tween: 10 + 10 * 0.9667 = 19.667.
  EXPECT_NEAR(restart.b, 19.667f, 1e-2f);
  EXPECT_EQ(restartSteps, 0);
  Frames(16);  // 1.25 s: the restart loop began again from the start
  EXPECT_EQ(restartSteps, 1);
  EXPECT_NEAR(restart.a, 0.5f, 1e-3f);
  EXPECT_EQ(restart.b, 10);  // rewound to its start
  EXPECT_EQ(yoyo.a, 0);      // the yoyo finished playing back at 1 s
  Frames(45);
  EXPECT_EQ(restart.b, 20);
  EXPECT_EQ(restartSteps, 2);
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

TEST_F(Sequences, YoyoHalfway) {
  Track v;
  Tween::Sequence().Append(Line(v.A(), 0.5f)).SetLoops(2, LoopType::Yoyo);
  // 0.75 s is halfway through the second loop, which plays backwards from 1 to 0.
  Frames(45);
  EXPECT_NEAR(v.a, 0.5f, 1e-3f);
}

TEST_F(Sequences, NestedTweensFollowTheirSequenceOnly) {
  Track v;
  int childCompletes = 0;
  TweenHandle child = Line(v.A(), 0.5f).SetId("child").OnComplete([&] { ++childCompletes; });
  Tween::Sequence().AppendInterval(0.5f).Append(child).SetId(99);
  // Once appended, a tween belongs to its sequence: killing by id does not find it, and Kill and
  // Pause on its handle change nothing.
  EXPECT_EQ(Tween::Kill("child"), 0);  // not on its own
  child.Kill();
  child.Pause();
  Frames(29);
  EXPECT_EQ(v.a, -1);  // the sequence has not reached it
  EXPECT_TRUE(child.IsActive());
  Frames(16);
  // The tween begins after the interval, so at 0.75 s it has run for 0.25 of its 0.5 s.
  EXPECT_NEAR(v.a, 0.5f, 1e-3f);
  Frames(15);
  EXPECT_EQ(v.a, 1);
  EXPECT_EQ(childCompletes, 1);
  EXPECT_FALSE(child.IsActive());  // gone with its sequence
}

TEST_F(Sequences, KillingASequenceKillsItsTweensWithoutCompleting) {
  Track v;
  int completes = 0, kills = 0;
  TweenHandle child = Line(v.A(), 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  TweenSequence s = Tween::Sequence().Append(child).SetId(99).OnComplete([&] { ++completes; });
  Frames(10);
  // The count covers the sequence alone, although its child goes with it.
  EXPECT_EQ(Tween::Kill(99), 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(child.IsActive());
  // Both completion callbacks raise the same counter, so 0 shows that neither ran.
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
}

TEST_F(Sequences, PauseByIdHoldsTheWholeTimeline) {
  Track v;
  Tween::Sequence().Append(Line(v.A(), 1)).SetId("bar").SetUpdate(UpdateMode::Unscaled);
  Frames(15);
  EXPECT_EQ(Tween::Pause("bar"), 1);
  float held = v.a;
  Frames(30);
  EXPECT_EQ(v.a, held);
  Tween::Play("bar");
  Time::SetTimeScale(0);  // unscaled: goes on regardless
  // The 15 frames before the pause and these 45 make up the full second. The 30 frames spent
  // paused do not count.
  Frames(45);
  EXPECT_EQ(v.a, 1);
}

TEST_F(Sequences, SequencesNest) {
  Track v;
  TweenSequence inner = Tween::Sequence().Append(Line(v.A(), 0.25f)).Append(Line(v.B(), 0.25f));
  // An outer loop lasts 0.75 s, with the inner sequence filling the part from 0.25 s on.
  Tween::Sequence().Append(Line(v.C(), 0.25f)).Append(inner).SetLoops(2, LoopType::Restart);
  Frames(27);  // 0.45 s: into the inner sequence
  EXPECT_EQ(v.c, 1);
  // At 0.45 s the inner sequence is 0.2 s in, and 0.2 / 0.25 = 0.8.
  EXPECT_NEAR(v.a, 0.8f, 1e-3f);
  EXPECT_EQ(v.b, -1);
  Frames(15);  // 0.7 s
  EXPECT_EQ(v.a, 1);
  EXPECT_NEAR(v.b, 0.8f, 1e-3f);
  Frames(8);  // 0.83 s: into the second loop, everything rewound
  EXPECT_NEAR(v.c, 1.0f / 3, 1e-3f);
  EXPECT_EQ(v.a, 0);
  // Rewinding writes the start value, so a tween that has played once shows 0 while it waits,
  // where in the first loop it was still at -1.
  EXPECT_EQ(v.b, 0);
  Frames(22);  // 1.2 s: the inner sequence plays again
  EXPECT_NEAR(v.a, 0.8f, 1e-3f);
  EXPECT_EQ(v.b, 0);
  Frames(18);
  EXPECT_EQ(v.b, 1);
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

TEST_F(Sequences, ItsOwnEaseWarpsTheTimeline) {
  Track v;
  Tween::Sequence().Append(Line(v.A(), 0.5f)).Append(Line(v.B(), 0.5f)).SetEase(Ease::InQuad);
  Frames(30);  // half the time: a quarter of the timeline
  // InQuad turns half the time into 0.25, so the timeline stands at 0.25 s, halfway through the
  // first tween.
  EXPECT_NEAR(v.a, 0.5f, 1e-3f);
  EXPECT_EQ(v.b, -1);
  Frames(30);
  EXPECT_EQ(v.b, 1);
}

TEST_F(Sequences, UpdateCallbackRunsEveryTickAndCompleteJumpsToTheEnd) {
  Track v;
  int updates = 0, called = 0;
  TweenSequence s = Tween::Sequence()
                        .Append(Line(v.A(), 1))
                        .InsertCallback(0.5f, [&] { ++called; })
                        .Append(Line(v.B(), 1))
                        .OnUpdate([&] { ++updates; });
  Frames(10);
  EXPECT_EQ(updates, 10);
  // Jumps over the rest of the timeline, but the callback at 0.5 s still has to run, and exactly
  // once.
  s.Complete();
  EXPECT_EQ(v.a, 1);
  EXPECT_EQ(v.b, 1);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, RefusesChangesOnceStartedAndTweensAlreadyPlaying) {
  Track v;
  TweenHandle playing = Line(v.A(), 1);
  // One frame is enough for the tween to count as playing, and from then on no sequence takes it
  // in.
  Frames(1);
  TweenSequence s = Tween::Sequence().Append(playing).Append(Line(v.B(), 0.5f));
  EXPECT_EQ(s.Duration(), 0.5f);  // the playing tween stayed out
  EXPECT_TRUE(playing.IsPlaying());
  Frames(1);
  TweenHandle late = Line(v.C(), 0.5f);
  // By now the sequence itself has started, so its length stays the same and the late tween goes
  // on playing by itself.
  s.Append(late);
  EXPECT_EQ(s.Duration(), 0.5f);
  EXPECT_EQ(Tween::TotalPlaying(), 3);  // playing, the sequence and the refused late tween
  s.Append(s);                          // a sequence cannot hold itself
  EXPECT_EQ(s.Duration(), 0.5f);
}

}  // namespace
