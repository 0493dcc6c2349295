/*
 * Runs a StateMachine in a test world with states that write what happens to them into one shared
 * list, then checks the order of that list. A state is made with new and passed to SwitchState;
 * from then on the machine frees it. Frames stepped through the world drive ticks and timers, and
 * a replaced state is destroyed in a later step, not inside the switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Scripts/StateMachine/StateMachine.h"
#include "game_test_util.h"

namespace {

// At namespace scope because destructors write here too, and a state may die after the test body
// has ended.
std::vector<std::string> calls;

class RecordingState : public State {
 public:
  explicit RecordingState(std::string n) : name(std::move(n)) {}
  ~RecordingState() override { calls.push_back(name + ".~"); }
  void Enter() override { calls.push_back(name + ".Enter"); }
  // Ticks are counted, not logged, so that stepping frames leaves the exact list comparisons
  // alone.
  void Tick(float) override { ++ticks; }
  void Exit() override { calls.push_back(name + ".Exit"); }
  void OnTimer(int id) override { calls.push_back(name + ".Timer" + std::to_string(id)); }
  std::string name;
  int ticks = 0;
};

class TestMachine : public StateMachine {};

// A state that replaces itself from inside its own call, as a chibi does at the end of a segment.
class SelfReplacingState : public RecordingState {
 public:
  SelfReplacingState(TestMachine& m) : RecordingState("self"), machine(m) {}
  void Tick(float) override {
    machine.SwitchState(new RecordingState("next"));
    // Still alive here: the machine keeps it until the call has returned.
    calls.push_back(name + ".after-switch");
  }
  TestMachine& machine;
};

class StateMachineTest : public ::testing::Test, public gametest::WorldFixture {
 protected:
  void SetUp() override { calls.clear(); }
  TestMachine& Machine() { return world->CreateGameObject("machine").AddComponent<TestMachine>(); }
};

TEST_F(StateMachineTest, SwitchExitsOldThenEntersNewAndTicksCurrent) {
  TestMachine& m = Machine();
  m.SwitchState(new RecordingState("a"));
  auto* b = new RecordingState("b");
  m.SwitchState(b);
  // No "a.~" yet: the replaced state is still allocated until a frame runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Enter", "a.Exit", "b.Enter"}));
  world->StepFrames(3);
  EXPECT_EQ(b->ticks, 3);
  m.SwitchState(nullptr);
  EXPECT_EQ(m.currentState(), nullptr);
  world->StepFrames(1);  // an empty machine ticks nothing
}

TEST_F(StateMachineTest, TimerRunsOnlyWhileItsStateIsCurrent) {
  TestMachine& m = Machine();
  auto* a = new RecordingState("a");
  m.SwitchState(a);
  ASSERT_TRUE(m.StartStateTimer(*a, 0.5f, 1));
  ASSERT_TRUE(m.StartStateTimer(*a, 1.0f, 2));
  // At 0.55 s timer 1 (0.5 s) has fired and timer 2 (1.0 s) has not. The further second reaches
  // 1.55 s, so silence from timer 2 means it was dropped with its state.
  Seconds(0.55f);
  EXPECT_EQ(calls.back(), "a.Timer1");
  m.SwitchState(new RecordingState("b"));
  Seconds(1.0f);
  for (const std::string& c : calls) EXPECT_NE(c, "a.Timer2");
  EXPECT_EQ(m.PendingTimerCount(), 0u);
}

TEST_F(StateMachineTest, TimerOfAStateThatIsNotCurrentIsRefused) {
  TestMachine& m = Machine();
  RecordingState stranger("stranger");
  m.SwitchState(new RecordingState("a"));
  EXPECT_FALSE(m.StartStateTimer(stranger, 0.1f, 1));
}

TEST_F(StateMachineTest, StateReplacedFromItsOwnCallOutlivesTheCall) {
  TestMachine& m = Machine();
  m.SwitchState(new SelfReplacingState(m));
  world->StepFrames(1);
  // The switch happens inside Tick, so Exit and Enter finish before SwitchState returns. The
  // destructor follows once Tick is done, within the same frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"self.Enter", "self.Exit", "next.Enter", "self.after-switch", "self.~"}));
}

TEST_F(StateMachineTest, DestroyedMachineDropsItsTimers) {
  TestMachine& m = Machine();
  auto* a = new RecordingState("a");
  m.SwitchState(a);
  m.StartStateTimer(*a, 0.2f, 1);
  world->Destroy(&m.gameObject());
  Seconds(0.5f);
  for (const std::string& c : calls) EXPECT_NE(c, "a.Timer1");
}

TEST_F(StateMachineTest, DiscardedStateMemoryIsReused) {
  TestMachine& m = Machine();
  auto* first = new RecordingState("a");
  m.SwitchState(first);
  m.SwitchState(new RecordingState("b"));
  world->StepFrames(1);  // "a" is freed now
  auto* third = new RecordingState("c");
  // Only addresses are compared, as first no longer points to a live state. Both objects have the
  // same type and so need blocks of equal size.
  EXPECT_EQ(static_cast<void*>(third), static_cast<void*>(first));
  m.SwitchState(third);
}

}  // namespace
