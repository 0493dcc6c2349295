/*
 * Runs tweens in a real world, one 1/60 s frame at a time, and compares the tweened property with
 * values worked out by hand. Tweens are made through static Tween calls that take no world
 * argument, and their values move when Frames steps the fixture's world. Value records what is
 * written to it, so a test can tell an untouched property from one rewritten with the same number.
 * Getters and setters hold references to test locals, so a tween has to be over before the world
 * steps again without them.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_test::TweenWorld;
using tween_test::Value;

namespace {

// One world step in seconds; frame counts below convert with it, so 15 frames are 0.25 s and 60
// frames are 1 s.
constexpr float kFrame = 1.0f / 60;

using TweenTiming = TweenWorld;

// Making a tween must neither write nor advance it. After 59 of 60 frames it has to be still
// running and short of 1, so an end that comes one tick early fails as surely as a late one.
TEST_F(TweenTiming, FirstUpdateComesWithTheNextTickAndTheEndIsReachedOnTime) {
  Value v;
  TweenHandle t = Tween::To(v.Get(), v.Set(), 1, 1).SetEase(Ease::Linear);
  EXPECT_TRUE(v.writes.empty());
  EXPECT_EQ(t.Elapsed(), 0);

  Frames(1);
  ASSERT_EQ(v.writes.size(), 1u);
  EXPECT_NEAR(t.Elapsed(), kFrame, 1e-6f);
  EXPECT_NEAR(v.value, kFrame, 1e-6f);

  Frames(58);
  EXPECT_TRUE(t.IsActive());
  EXPECT_LT(v.value, 1);
  Frames(1);  // 60 frames = 1 s
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(v.value, 1);
}

// The checks use exact equality on purpose: start plus eased difference can miss the end by a
// rounding error, and game code may compare against the value it asked for. OutBack and OutElastic
// are included because they leave the start-to-end range on the way.
TEST_F(TweenTiming, EndValuesAreExactForEveryKind) {
  float f = 0.1f;
  Vec3 p{0.1f, 0.2f, 0.3f};
  Color c{0.3f, 0.1f, 0.7f, 0.9f};
  Quat q = Quat::Euler(10, 20, 30);
  const Vec3 pEnd{1.1f, -2.7f, 3.3f};
  const Color cEnd{0.11f, 0.93f, 0.27f, 0.5f};
  // Normalised up front, so that the exact comparison below is made against a unit quaternion.
  const Quat qEnd = Quat::Euler(-40, 100, 5).Normalized();
  const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack, Ease::OutElastic};
  for (Ease ease : eases) {
    f = 0.1f;
    p = {0.1f, 0.2f, 0.3f};
    c = {0.3f, 0.1f, 0.7f, 0.9f};
    q = Quat::Euler(10, 20, 30);
    Tween::To([&] { return f; }, [&](float x) { f = x; }, 0.7f, 0.37f).SetEase(ease);
    Tween::To([&] { return p; }, [&](Vec3 x) { p = x; }, pEnd, 0.29f).SetEase(ease);
    Tween::Color([&] { return c; }, [&](Color x) { c = x; }, cEnd, 0.41f).SetEase(ease);
    Tween::To([&] { return q; }, [&](Quat x) { q = x; }, qEnd, 0.33f).SetEase(ease);
    // 30 frames are 0.5 s, longer than the slowest tween here at 0.41 s. All four must be over
    // before the next ease resets the same variables, or old tweens would write into the new
    // round.
    Frames(30);
    EXPECT_EQ(f, 0.7f) << EaseName(ease);
    EXPECT_EQ(p, pEnd) << EaseName(ease);
    EXPECT_EQ(c, cEnd) << EaseName(ease);
    EXPECT_EQ(q, qEnd) << EaseName(ease);
  }
}

// Two loops of 0.25 s take 15 frames each: up to 0.9, then back. The last write must be the start
// value itself, exactly 0.3, and not the result of easing back to it.
TEST_F(TweenTiming, YoyoOnAnEvenCountEndsExactlyOnTheStart) {
  Value v;
  v.value = 0.3f;
  Tween::To(v.Get(), v.Set(), 0.9f, 0.25f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::InOutCubic);
  Frames(15);
  EXPECT_NEAR(v.value, 0.9f, 1e-5f);  // turning point after one loop
  Frames(15);
  EXPECT_EQ(v.value, 0.3f);
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

// The delay lasts 30 frames. During it the tween neither writes nor counts elapsed time, and
// OnStart fires on the tick that ends it.
TEST_F(TweenTiming, DelayHoldsTheStartAndStartsOnTime) {
  Value v;
  v.value = 5;
  int starts = 0;
  TweenHandle t = Tween::To(v.Get(), v.Set(), 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { ++starts; });
  Frames(29);
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(v.writes.empty());
  EXPECT_EQ(t.Elapsed(), 0);
  Frames(1);
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(v.value, 5, 1e-3f);
  v.value = 6;  // the start is read when the delay ends, not before
  Frames(15);
  // Halfway from 5 to 10 is 7.5. Had the outside write of 6 been taken as a new start, this would
  // read 8, so the start is read once and later writes to the property are overwritten.
  EXPECT_NEAR(v.value, 5 + 0.5f * 5, 1e-3f);
  Frames(15);
  EXPECT_EQ(v.value, 10);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(t.IsActive());
}

// Even an instant tween waits for a tick, so callbacks chained after To are in place before it
// ends. Three loops of no length still complete once.
TEST_F(TweenTiming, ZeroDurationEndsOnItsFirstTick) {
  Value v;
  int completes = 0;
  Tween::To(v.Get(), v.Set(), 4, 0).SetLoops(3).OnComplete([&] { ++completes; });
  Tween::To(v.Get(), v.Set(), 4, -1);  // a negative duration counts as zero
  EXPECT_TRUE(v.writes.empty());
  Frames(1);
  EXPECT_EQ(v.value, 4);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

// From 4 to 10 the halfway value is 7. A start captured at creation would be 0 and give 5 here.
TEST_F(TweenTiming, StartIsReadWhenTheTweenStartsNotWhenItIsMade) {
  Value v;
  Tween::To(v.Get(), v.Set(), 10, 1).SetEase(Ease::Linear);
  v.value = 4;  // game code moves it later in the same frame
  Frames(30);
  EXPECT_NEAR(v.value, 7, 1e-3f);
}

// One row of the loop table. The samples fall in the middle of loops one, two and three, where a
// yoyo on its way back and a restart both read 0.5; YoyoPlaysBackwardsOnOddLoops takes an
// off-centre sample that separates them.
struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  // value after 0.25 s, 0.75 s, 1.25 s of a 0 -> 1 linear tween lasting 0.5 s per loop
  float at25, at75, at125;
  float end;  // after every loop
};

// TweenWorld already derives from the test base class, so only the parameter interface is added
// here; a second base of that kind would be ambiguous.
class TweenLoops : public TweenWorld, public ::testing::WithParamInterface<LoopCase> {};

// The frame counts add up to 15, 45, 75 and 90, which is 0.25, 0.75, 1.25 and 1.5 s.
// OnStepComplete counts finished loops, the last one included, while OnComplete fires once at the
// very end.
TEST_P(TweenLoops, FollowTheirType) {
  const LoopCase c = GetParam();
  Value v;
  int steps = 0, completes = 0;
  TweenHandle t = Tween::To(v.Get(), v.Set(), 1, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completes; });
  Frames(15);
  EXPECT_NEAR(v.value, c.at25, 1e-3f);
  Frames(30);
  EXPECT_NEAR(v.value, c.at75, 1e-3f);
  EXPECT_EQ(steps, 1);
  Frames(30);
  EXPECT_NEAR(v.value, c.at125, 1e-3f);
  EXPECT_EQ(steps, 2);
  Frames(15);  // 1.5 s: three loops done
  EXPECT_EQ(v.value, c.end);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

// Incremental adds the whole distance per loop, hence 0.5, 1.5, 2.5 and an end of 3. Yoyo with an
// odd count finishes on a forward loop and so ends at 1. The names become part of the test names
// and must be unique, with letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Types, TweenLoops,
                         ::testing::Values(LoopCase{"Restart", LoopType::Restart, 3, 0.5f, 0.5f, 0.5f, 1},
                                           LoopCase{"Yoyo", LoopType::Yoyo, 3, 0.5f, 0.5f, 0.5f, 1},
                                           LoopCase{"Incremental", LoopType::Incremental, 3, 0.5f, 1.5f, 2.5f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second loop is 0.1 / 0.5 = 0.2 of the way through, so running backwards it reads 1 - 0.2 =
// 0.8. A restart would read 0.2.
TEST_F(TweenTiming, YoyoPlaysBackwardsOnOddLoops) {
  Value v;
  Tween::To(v.Get(), v.Set(), 1, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo);
  Frames(36);  // 0.6 s: 0.1 s into the way back
  EXPECT_NEAR(v.value, 0.8f, 1e-3f);
}

// 600 frames are 10 s, which makes exactly 100 loops of 0.1 s, so small errors in the summed time
// must not lose or add a loop.
TEST_F(TweenTiming, EndlessLoopsNeverCompleteUntilAsked) {
  Value v;
  int completes = 0;
  TweenHandle t = Tween::To(v.Get(), v.Set(), 1, 0.1f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Restart)
                      .OnComplete([&] { ++completes; });
  Frames(600);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.CompletedLoops(), 100);
  EXPECT_EQ(completes, 0);
  Frames(3);  // 0.05 s into a loop
  t.Complete();  // the end of the loop it is in
  EXPECT_EQ(v.value, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

using TweenControl = TweenWorld;

// Kill leaves the property wherever the last tick put it. OnKill runs inside the call, and neither
// later frames nor a second Kill may run it again.
TEST_F(TweenControl, KillStopsWithoutCompletingAndCallsOnKill) {
  Value v;
  int completes = 0, kills = 0;
  TweenHandle t =
      Tween::To(v.Get(), v.Set(), 1, 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Frames(10);
  float where = v.value;
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(kills, 1);
  Frames(100);
  EXPECT_EQ(v.value, where);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  t.Kill();  // a stale handle is a no-op
  EXPECT_EQ(kills, 1);
}

// Complete has to make up for everything that has not happened yet: it starts the tween, reports
// both loops and then finishes. Two incremental loops of 8 from 0 land on 16. A completed tween
// also gets OnKill, after OnComplete.
TEST_F(TweenControl, CompleteJumpsToTheEndAndRunsCallbacksInOrder) {
  Value v;
  std::vector<std::string> events;
  TweenHandle t = Tween::To(v.Get(), v.Set(), 8, 1)
                      .SetLoops(2, LoopType::Incremental)
                      .OnStart([&] { events.push_back("start"); })
                      .OnStepComplete([&] { events.push_back("step"); })
                      .OnComplete([&] { events.push_back("complete"); })
                      .OnKill([&] { events.push_back("kill"); });
  t.Complete();  // before its first update
  EXPECT_EQ(v.value, 16);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenControl, CallbacksRunInTheirOrderDuringPlay) {
  Value v;
  std::vector<std::string> events;
  // Drops repeats of the latest event, since each 0.1 s loop spans several frames and would
  // otherwise fill the list with updates. Two steps in a row would merge too, so the expected list
  // also shows an update between them.
  auto add = [&](const char* e) {
    if (events.empty() || events.back() != e) events.push_back(e);
  };
  Tween::To(v.Get(), v.Set(), 1, 0.1f)
      .SetLoops(2)
      .OnStart([&] { add("start"); })
      .OnUpdate([&] { add("update"); })
      .OnStepComplete([&] { add("step"); })
      .OnComplete([&] { add("complete"); })
      .OnKill([&] { add("kill"); });
  Frames(20);
  EXPECT_EQ(events,
            (std::vector<std::string>{"start", "update", "step", "update", "step", "complete", "kill"}));
}

// A handle has to remember more than its slot number, because slots are reused. The calls on the
// old handle must all be ignored, including the chained setters.
TEST_F(TweenControl, StaleHandlesDoNotTouchTheTweenThatReusesTheirSlot) {
  Value a, b;
  TweenHandle first = Tween::To(a.Get(), a.Set(), 1, 1);
  first.Kill();
  // Gives the manager a tick to free the killed tween's slot. The assertion below makes sure the
  // slot really was reused; without that the rest would prove nothing.
  Frames(1);
  TweenHandle second = Tween::To(b.Get(), b.Set(), 1, 1);
  ASSERT_EQ(first.slot(), second.slot());
  first.Kill();
  first.Pause();
  first.SetEase(Ease::InBack).SetLoops(-1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_EQ(second.Duration(), 1);
  Frames(60);
  EXPECT_EQ(b.value, 1);
  EXPECT_TRUE(TweenHandle{}.Elapsed() == 0 && !TweenHandle{}.IsActive());
}

// Uses plain TEST because the fixture would keep a world of its own alive beside these two. The
// first world dies with its tween still running, and the new world hands out the same slot number,
// so the slot alone cannot tell the handles apart.
TEST(TweenHandles, AHandleFromAnEarlierWorldDoesNotReachANewOne) {
  Value a, b;
  TweenHandle old;
  {
    World first;
    old = Tween::To(a.Get(), a.Set(), 1, 1);
  }
  World second;
  TweenHandle fresh = Tween::To(b.Get(), b.Set(), 1, 1);
  ASSERT_EQ(old.slot(), fresh.slot());
  EXPECT_FALSE(old.IsActive());
  old.Kill();
  EXPECT_TRUE(fresh.IsActive());
}

// Numeric ids, text ids and target objects are separate keys, and each bulk call returns how many
// tweens it touched. Text ids match in full, so "speed" does not find "speed_mult_tween".
TEST_F(TweenControl, IdsAndTargetsKillPauseAndPlay) {
  GameObject& owner = world.CreateGameObject("owner");
  Value byNumber, byText, byTarget, other;
  Tween::To(byNumber.Get(), byNumber.Set(), 1, 1).SetId(owner.HashCode());
  Tween::To(byText.Get(), byText.Set(), 1, 1).SetId("speed_mult_tween");
  Tween::To(byTarget.Get(), byTarget.Set(), 1, 1).SetTarget(&owner);
  TweenHandle bystander = Tween::To(other.Get(), other.Set(), 1, 1).SetId(std::to_string(owner.HashCode()));

  EXPECT_TRUE(Tween::IsTweening(owner.HashCode()));
  EXPECT_TRUE(Tween::IsTweening("speed_mult_tween"));
  EXPECT_FALSE(Tween::IsTweening("speed"));
  EXPECT_EQ(Tween::TotalPlaying(), 4);

  EXPECT_EQ(Tween::Pause(owner.HashCode()), 1);  // the text of the same number is another id
  EXPECT_EQ(Tween::PauseTarget(&owner), 1);
  EXPECT_EQ(Tween::TotalPlaying(), 2);
  // A paused tween still counts as tweening; passing true asks for playing ones only.
  EXPECT_TRUE(Tween::IsTweening(owner.HashCode()));
  EXPECT_FALSE(Tween::IsTweening(owner.HashCode(), true));
  Frames(30);
  EXPECT_TRUE(byNumber.writes.empty());
  EXPECT_TRUE(byTarget.writes.empty());
  // No ease was set, so this also fixes the default as OutQuad.
  EXPECT_NEAR(other.value, Evaluate(Ease::OutQuad, 0.5f), 1e-3f);

  EXPECT_EQ(Tween::Play(owner.HashCode()), 1);
  EXPECT_EQ(Tween::PlayTarget(&owner), 1);
  Frames(1);
  EXPECT_FALSE(byNumber.writes.empty());
  EXPECT_FALSE(byTarget.writes.empty());

  EXPECT_EQ(Tween::Kill("speed_mult_tween"), 1);
  EXPECT_FALSE(Tween::IsTweening("speed_mult_tween"));
  EXPECT_EQ(Tween::KillTarget(&owner), 1);
  // The second argument asks for completion before removal, so the value jumps to its end of 1
  // although the tween had barely begun.
  EXPECT_EQ(Tween::Kill(owner.HashCode(), true), 1);
  EXPECT_EQ(byNumber.value, 1);  // completed on the way out
  EXPECT_TRUE(bystander.IsActive());
  EXPECT_EQ(Tween::KillAll(), 1);
  EXPECT_EQ(Tween::TotalPlaying(), 0);
}

// Covers three ways to depend on an object: animating its transform, SetLink and SetTarget. When
// the object dies, neither OnComplete nor OnKill may run, since such callbacks would probably use
// the object that is gone.
TEST_F(TweenControl, ADestroyedTargetEndsTheTweenSilently) {
  GameObject& box = world.CreateGameObject("box");
  int updates = 0, completes = 0, kills = 0;
  TweenHandle move = Tween::Move(box.transform(), {5, 0, 0}, 1).OnUpdate([&] { ++updates; });
  Value v;
  TweenHandle linked = Tween::To(v.Get(), v.Set(), 1, 1)
                           .SetLink(&box)
                           .OnComplete([&] { ++completes; })
                           .OnKill([&] { ++kills; });
  TweenHandle tagged = Tween::To(v.Get(), v.Set(), 1, 1).SetTarget(&box).SetId("tagged").OnKill([&] { ++kills; });
  Frames(5);
  world.Destroy(&box);
  Frames(1);  // destruction happens at the end of this frame
  EXPECT_FALSE(move.IsActive());  // reads as ended before the next tick drops it
  EXPECT_FALSE(Tween::IsTweening("tagged"));
  Tween::Kill("tagged");  // killing it now must not reach the dead object either
  tagged.Complete();
  int updatesBefore = updates;
  size_t writesBefore = v.writes.size();
  Frames(100);
  EXPECT_FALSE(linked.IsActive());
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(v.writes.size(), writesBefore);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 0);
}

using TweenClocks = TweenWorld;

// At scale 0 only the unscaled tween moves, 0.5 s in 30 frames. At scale 2 another 15 frames give
// the scaled tween 0.25 * 2 = 0.5 s and the unscaled one 0.25 s more, 0.75 s in total.
TEST_F(TweenClocks, UnscaledTweensRunWhileScaledOnesStandStill) {
  Time::SetTimeScale(0);
  Value scaled, unscaled;
  TweenHandle s = Tween::To(scaled.Get(), scaled.Set(), 1, 1).SetEase(Ease::Linear);
  TweenHandle u = Tween::To(unscaled.Get(), unscaled.Set(), 1, 1).SetEase(Ease::Linear).SetUpdate(UpdateMode::Unscaled);
  Frames(30);
  EXPECT_EQ(s.Elapsed(), 0);
  EXPECT_EQ(scaled.value, 0);
  EXPECT_NEAR(u.Elapsed(), 0.5f, 1e-4f);
  EXPECT_NEAR(unscaled.value, 0.5f, 1e-4f);
  Time::SetTimeScale(2);
  Frames(15);
  EXPECT_NEAR(s.Elapsed(), 0.5f, 1e-4f);
  EXPECT_NEAR(u.Elapsed(), 0.75f, 1e-4f);
}

TEST_F(TweenClocks, FixedStepTweensAdvanceByTheFixedStep) {
  Value fixed, frame;
  TweenHandle f = Tween::To(fixed.Get(), fixed.Set(), 1, 1).SetEase(Ease::Linear).SetUpdate(UpdateMode::Fixed);
  TweenHandle n = Tween::To(frame.Get(), frame.Set(), 1, 1).SetEase(Ease::Linear);
  int fixedWrites = 0;
  for (int i = 1; i <= 30; ++i) {
    Frames(1);
    // Turns the world's fixed clock into a whole number of steps; adding 0.5 before the cast
    // rounds to nearest, so a time just under a multiple of 0.02 does not lose a step.
    int steps = static_cast<int>(world.time().fixedTime / 0.02 + 0.5);
    EXPECT_NEAR(f.Elapsed(), steps * 0.02f, 1e-5f) << "frame " << i;
    EXPECT_NEAR(n.Elapsed(), i * kFrame, 1e-5f);
    fixedWrites = static_cast<int>(fixed.writes.size());
    EXPECT_EQ(fixedWrites, steps);  // one value per fixed step, none after Update
  }
  Frames(30);
  EXPECT_EQ(fixed.value, 1);  // 50 steps of 0.02 s reach 1 s despite float sums
  Time::SetTimeScale(0);
  Value frozen;
  TweenHandle z = Tween::To(frozen.Get(), frozen.Set(), 1, 1).SetUpdate(UpdateMode::Fixed);
  Frames(30);
  EXPECT_EQ(z.Elapsed(), 0);
}

// Runs 120 frames, 2 s of real time, at each scale. One 0.02 s game step covers 0.02 / scale real
// seconds, so at scale 0.5 the slack is 0.042 s. At scale 0 the tween must still reach 2 s,
// closely.
TEST_F(TweenClocks, FixedUnscaledKeepsRealTimePaceAtAnyTimeScale) {
  const float scales[] = {1, 0, 0.5f, 3};
  for (float scale : scales) {
    Time::SetTimeScale(scale);
    Value v;
    TweenHandle t = Tween::To(v.Get(), v.Set(), 1, 10).SetUpdate(UpdateMode::FixedUnscaled);
    Frames(120);
    // Fixed steps come in whole steps, so allow one step of slack.
    EXPECT_NEAR(t.Elapsed(), 2.0f, scale > 0 ? 0.021f / scale : 1e-4f) << "time scale " << scale;
    // The setter points at v, which dies at the end of this pass while the 10 s tween would run
    // on.
    t.Kill();
  }
}

// With game time stopped, any progress proves the default clock was used, and 0.25 after 15 frames
// proves the linear ease; OutQuad would be further along.
TEST_F(TweenClocks, DefaultEaseAndUpdateAreSettings) {
  tweens().SetDefaultEase(Ease::Linear);
  tweens().SetDefaultUpdate(UpdateMode::Unscaled);
  Time::SetTimeScale(0);
  Value v;
  Tween::To(v.Get(), v.Set(), 1, 1);
  Frames(15);
  EXPECT_NEAR(v.value, 0.25f, 1e-4f);
}

using TweenValues = TweenWorld;

// SetRelative treats 1.5 as an offset, so 2 ends at 3.5. From swaps the roles: the given 0 becomes
// the start and the current 1 the end. FromTo needs no getter, as both ends are given.
TEST_F(TweenValues, RelativeFromAndFromTo) {
  Value rel, from, fromTo;
  rel.value = 2;
  from.value = 1;
  Tween::To(rel.Get(), rel.Set(), 1.5f, 0.5f).SetRelative();
  Tween::To(from.Get(), from.Set(), 0, 0.5f).From();
  EXPECT_EQ(from.value, 0);  // jumps to the given value at once
  Tween::FromTo(fromTo.Set(), -3, 3, 0.5f).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(fromTo.value, 0, 1e-4f);
  Frames(15);
  EXPECT_EQ(rel.value, 3.5f);
  EXPECT_EQ(from.value, 1);
  EXPECT_EQ(fromTo.value, 3);
}

// At half time the cubic gives 0.5 * 0.5 * 0.5 = 0.125. Snapping has to round every write, not
// just the last one.
TEST_F(TweenValues, CustomCurveAndSnapping) {
  Value curve, snapped;
  Tween::To(curve.Get(), curve.Set(), 1, 1).SetEase([](float t) { return t * t * t; });
  Tween::To(snapped.Get(), snapped.Set(), 10, 1).SetEase(Ease::Linear).SetSnapping();
  Frames(30);
  EXPECT_NEAR(curve.value, 0.125f, 1e-3f);
  for (float w : snapped.writes) EXPECT_EQ(w, std::round(w));
  EXPECT_EQ(snapped.value, 5);
}

TEST_F(TweenValues, QuaternionTweenOvershootsWithOutBack) {
  Quat q = Quat::Identity();
  const Quat end = Quat::Euler(0, 90, 0);
  float maxAngle = 0;
  Tween::To([&] { return q; }, [&](Quat x) { q = x; maxAngle = std::max(maxAngle, Quat::Angle(Quat::Identity(), x)); },
            end, 1)
      .SetEase(Ease::OutBack);
  Frames(60);
  // 95 of 90 degrees is a fraction of about 1.06, so the rotation must accept fractions above 1;
  // clamping would stop it at 90.
  EXPECT_GT(maxAngle, 95);  // swings past the end
  EXPECT_EQ(q, end);
}

using TweenSafety = TweenWorld;

// One callback throws a standard exception and one setter throws a plain int, so catching only
// std::exception would not be enough. The failed tween still gets its OnKill, and the healthy one
// misses no tick.
TEST_F(TweenSafety, AThrowingCallbackKillsOnlyItsTween) {
  Value bad, good;
  int kills = 0;
  TweenHandle broken = Tween::To(bad.Get(), bad.Set(), 1, 1)
                           .OnUpdate([] { throw std::runtime_error("boom"); })
                           .OnKill([&] { ++kills; });
  TweenHandle fine = Tween::To(good.Get(), good.Set(), 1, 1);
  TweenHandle badSetter = Tween::To([] { return 0.0f; }, [](float) { throw 42; }, 1, 1);
  Frames(2);
  EXPECT_FALSE(broken.IsActive());
  EXPECT_FALSE(badSetter.IsActive());
  EXPECT_EQ(kills, 1);
  EXPECT_TRUE(fine.IsActive());
  EXPECT_EQ(good.writes.size(), 2u);
}

TEST_F(TweenSafety, TweensMadeAndKilledInsideCallbacksAreSafe) {
  Value first;
  // Sized once and never grown, because the getters and setters keep the address of their Value.
  std::vector<Value> made(300);
  std::vector<TweenHandle> handles;
  TweenHandle victim;
  Value victimValue;
  // 0.05 s is three frames, so this runs during the third tick. The victim is captured by
  // reference and assigned only afterwards, which works because the callback reads it later.
  Tween::To(first.Get(), first.Set(), 1, 0.05f).OnComplete([&] {
    // Enough new tweens to move the tween storage while the tick walks it.
    for (auto& v : made) handles.push_back(Tween::To(v.Get(), v.Set(), 1, 1).SetEase(Ease::Linear));
    victim.Kill();
  });
  victim = Tween::To(victimValue.Get(), victimValue.Set(), 1, 1);
  Frames(3);
  EXPECT_EQ(first.value, 1);
  EXPECT_FALSE(victim.IsActive());
  for (auto& h : handles) EXPECT_EQ(h.Elapsed(), 0);  // created during the tick: first step next tick
  Frames(1);
  for (auto& h : handles) EXPECT_NEAR(h.Elapsed(), kFrame, 1e-6f);
  // The 300 new tweens are all that is left: the first has completed and the victim was killed.
  EXPECT_EQ(Tween::TotalPlaying(), 300);
}

// The handles are declared before the tweens because the callbacks capture them by reference. Each
// callback changes its own tween while it is running, so that tween's storage and the running
// function must survive the change.
TEST_F(TweenSafety, ATweenMayKillCompleteOrReplaceItselfFromItsCallbacks) {
  Value a, b, c;
  int aKills = 0, bCompletes = 0, cSecond = 0;
  TweenHandle ha, hb, hc;
  ha = Tween::To(a.Get(), a.Set(), 1, 1).OnUpdate([&] { ha.Kill(); }).OnKill([&] { ++aKills; });
  hb = Tween::To(b.Get(), b.Set(), 1, 1).OnUpdate([&] { hb.Complete(); }).OnComplete([&] { ++bCompletes; });
  hc = Tween::To(c.Get(), c.Set(), 1, 1).OnUpdate([&] { hc.OnUpdate([&] { ++cSecond; }); });
  Frames(3);
  EXPECT_EQ(aKills, 1);
  EXPECT_EQ(bCompletes, 1);
  EXPECT_EQ(b.value, 1);
  // The first of three ticks runs the original callback, which replaces itself; the new one runs
  // on the other two.
  EXPECT_EQ(cSecond, 2);
  EXPECT_TRUE(hc.IsActive());
}

// A tween that could never write is not created, and chained calls on the handle that comes back
// do nothing, so callers need no check of their own.
TEST_F(TweenSafety, AMissingSetterGivesAnEmptyHandle) {
  Value v;
  TweenHandle bad = Tween::To(v.Get(), nullptr, 1, 1);
  EXPECT_FALSE(bad.IsActive());
  bad.SetEase(Ease::InBack).Kill();
}

}  // namespace
