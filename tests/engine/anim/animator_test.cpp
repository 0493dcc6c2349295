/*
 * Drives an Animator through a World stepped by hand and checks which state it is in, what its
 * pose source receives and which animation events fire. Most tests build their animator with Make,
 * which plants a recording pose source, so that a test can change a parameter, step, and then read
 * what was passed on. Event tests register a handler under a separate owner component and collect
 * the names they hear. Where the exact span of one update matters, they call Advance directly
 * instead of stepping the world. The last test uses the real humanoid pose on a small skeleton.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_pose.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Counts every Apply and keeps the last context it saw.
class RecordingPose : public PoseSource {
 public:
  void Bind(Transform& root) override { boundTo = &root; }
  void Apply(const PoseContext& c) override {
    ++applied;
    // The name is copied, so it can be read after the context is gone.
    lastState = c.state.name;
    lastPhase = c.phase;
  }
  Transform* boundTo = nullptr;
  int applied = 0;
  std::string lastState;
  float lastPhase = -1;
};

// Has no behaviour: it exists to own an event handler, whose life ends with it.
class Listener : public Component {};

class AnimatorTest : public ::testing::Test {
 protected:
  // The animator takes ownership of the pose source, so the raw pointer is taken before the move.
  // A second call points pose at the newer recorder, and the first one can no longer be reached
  // through it.
  Animator& Make(AnimatorControllerPtr controller) {
    GameObject& go = world.CreateGameObject("model");
    auto& a = go.AddComponent<Animator>();
    a.SetController(std::move(controller));
    auto p = std::make_unique<RecordingPose>();
    pose = p.get();
    a.SetPoseSource(std::move(p));
    return a;
  }
  World world;  // 60 frames per second
  RecordingPose* pose = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, TheIntegerParameterChoosesTheState) {
  Animator& a = Make(HumanoidController());
  EXPECT_EQ(a.currentStateName(), "Idle");
  // 7 matches no state and follows Idle, so that row shows an unknown mode leaving the animator
  // there. The value itself is still stored and read back as 7.
  const std::pair<int, const char*> table[] = {{1, "Running"}, {3, "Climbing"}, {2, "Walking"}, {0, "Idle"}, {7, "Idle"}};
  for (auto [mode, state] : table) {
    a.SetInteger("AnimMode", mode);
    world.Step();
    EXPECT_EQ(a.currentStateName(), state) << "AnimMode " << mode;
    EXPECT_EQ(a.GetInteger("AnimMode"), mode);
    EXPECT_EQ(pose->lastState, state) << "the pose follows in the same frame";
  }
}

TEST_F(AnimatorTest, BoolTransitionsExitTimesAndUnknownNames) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("Start");
  c->AddState("Wait");
  c->AddState("Logo", 0.5f, false);
  c->AddState("Done");
  // Start leads from Wait to Logo. The exit time is counted in passes, so 1.0 of a 0.5 s state
  // means Done follows after half a second.
  c->WhenBool("Start", true, "Logo", "Wait").AfterExit("Logo", 1.0f, "Done");
  Animator& a = Make(c);
  world.StepFrames(3);
  EXPECT_EQ(a.currentStateName(), "Wait");
  a.SetBool("Start", true);
  world.Step();
  EXPECT_EQ(a.currentStateName(), "Logo");
  world.StepSeconds(0.5f);
  // One frame more than the state's length leaves room for rounding in the summed frame times and
  // for the transition itself.
  world.Step();
  EXPECT_EQ(a.currentStateName(), "Done");

  // Misuse is not fatal: a wrong type or an unknown name logs a warning, an unknown bool reads as
  // false, and Play with an unknown state keeps the current one.
  a.SetInteger("Start", 3);  // wrong type
  a.SetBool("Missing", true);
  EXPECT_FALSE(a.GetBool("Missing"));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no integer parameter named 'Start'"));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no bool parameter named 'Missing'"));
  a.Play("Nowhere");
  EXPECT_EQ(a.currentStateName(), "Done");
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesTheBonesAlone) {
  Animator& a = Make(HumanoidController());
  world.Step();
  const int before = pose->applied;
  a.SetEnabled(false);
  world.StepFrames(5);
  EXPECT_EQ(pose->applied, before);
  // Read after the five disabled frames. Only one frame ran before them, so a state that restarted
  // would show just one frame's progress again and fail the strict comparison below.
  const float time = a.normalizedTime();
  a.SetEnabled(true);
  world.Step();
  EXPECT_EQ(pose->applied, before + 1);
  EXPECT_GT(a.normalizedTime(), time) << "carries on where it was";
}

TEST_F(AnimatorTest, UnscaledModeRunsWhileGameTimeIsFrozen) {
  Animator& scaled = Make(HumanoidController());
  Animator& unscaled = Make(HumanoidController());
  unscaled.updateMode = Animator::UpdateMode::UnscaledTime;
  unscaled.speed = 2;
  // Scaled time now stands still, while StepSeconds goes on running frames. The unscaled animator
  // gets 0.5 s times speed 2, which is 1 s or half of Idle.
  world.time().timeScale = 0;
  world.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(scaled.normalizedTime(), 0);
  EXPECT_NEAR(unscaled.stateSeconds(), 1.0f, 1e-4f) << "speed 2 for half a second";
  EXPECT_NEAR(unscaled.normalizedTime(), 0.5f, 1e-4f) << "Idle is two seconds long";
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  auto c = std::make_shared<AnimatorController>();
  AnimatorState& loop = c->AddState("Loop", 0.5f, true);
  // Event times are fractions of a pass, not seconds: 0.5 in this half-second state falls at 0.25
  // s.
  loop.events = {{0.0f, "Start"}, {0.5f, "Middle"}};
  AnimatorState& once = c->AddState("Once", 0.5f, false);
  once.events = {{1.0f, "End"}};
  Animator& a = Make(c);
  auto& listener = world.CreateGameObject("listener").AddComponent<Listener>();
  std::vector<std::string> heard;
  a.AddEventHandler(listener, [&](const AnimationEvent& e) { heard.push_back(e.function); });

  world.StepSeconds(1.0f);  // two passes of the loop
  // One second ends exactly at the start of the third pass, but that pass's Start is not due until
  // the next step moves into it. Otherwise it would be heard twice or too early.
  EXPECT_EQ(heard, (std::vector<std::string>{"Start", "Middle", "Start", "Middle"}));
  heard.clear();
  world.Step();  // the third pass begins
  EXPECT_EQ(heard, (std::vector<std::string>{"Start"}));

  heard.clear();
  a.Play("Once");
  // Two seconds are four times the state's length, so an end event that repeated would show up
  // here.
  world.StepSeconds(2.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{"End"})) << "a finished state fires its end once";

  // A long frame covering several passes still fires each pass once.
  heard.clear();
  a.Play("Loop");
  // A single update of 1.2 s over a 0.5 s loop covers 2.4 passes: Start falls at 0, 1 and 2,
  // Middle at 0.5 and 1.5, and the Middle at 2.5 is not reached.
  a.Advance(1.2f);  // 0 .. 2.4 passes
  EXPECT_EQ(heard, (std::vector<std::string>{"Start", "Middle", "Start", "Middle", "Start"}));

  // Handlers die with their owner.
  heard.clear();
  world.DestroyImmediate(&listener.gameObject());
  // The loop is still playing and makes two more passes, so a handler that outlived its owner
  // would be heard.
  world.StepSeconds(1.0f);
  EXPECT_TRUE(heard.empty());
}

TEST_F(AnimatorTest, AHandlerThatChangesStateStopsTheOldStatesEvents) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", 1.0f).events = {{0.2f, "first"}, {0.4f, "second"}};
  c->AddState("B", 1.0f);
  Animator& a = Make(c);
  auto& listener = world.CreateGameObject("l").AddComponent<Listener>();
  std::vector<std::string> heard;
  a.AddEventHandler(listener, [&](const AnimationEvent& e) {
    heard.push_back(e.function);
    // Play is called from inside the event dispatch, so the animator must cope with its state
    // changing while it walks the old state's events.
    a.Play("B");
  });
  // One update spans both events at 0.2 and 0.4. The first handler call moves to B, and the second
  // event of A must then be dropped.
  a.Advance(0.5f);
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  EXPECT_EQ(a.currentStateName(), "B");
}

TEST(HumanoidPose, RunningSwingsTheLegsInOppositionAndFindsBonesByRigName) {
  World world;
  GameObject& root = world.CreateGameObject("chibi");
  // Places each bone relative to its parent, so the knees hang 0.5 below hip joints that sit 0.2
  // to either side.
  auto bone = [&](const char* name, Transform& parent, Vec3 at) -> Transform& {
    Transform& t = world.CreateGameObject(name, &parent).transform();
    t.SetLocalPosition(at);
    return t;
  };
  Transform& hips = bone("mixamorig:Hips", root.transform(), {0, 1, 0});
  Transform& left = bone("mixamorig:LeftUpLeg", hips, {-0.2f, 0, 0});
  bone("mixamorig:LeftLeg", left, {0, -0.5f, 0});
  Transform& right = bone("mixamorig:RightUpLeg", hips, {0.2f, 0, 0});
  bone("mixamorig:RightLeg", right, {0, -0.5f, 0});
  auto& a = root.AddComponent<Animator>();
  a.SetController(HumanoidController());
  auto source = std::make_unique<HumanoidPose>();
  HumanoidPose* pose = source.get();
  a.SetPoseSource(std::move(source));
  a.SetInteger("AnimMode", 1);
  world.StepSeconds(0.2f);  // settles, then a quarter pass in

  EXPECT_TRUE(pose->bound(HumanoidPose::LeftUpLeg));
  EXPECT_FALSE(pose->bound(HumanoidPose::Head)) << "a missing bone is skipped";
  // Checked before the opposition test, which two unmoved legs at angle 0 would pass as well.
  EXPECT_NE(pose->angle(HumanoidPose::LeftUpLeg), 0.0f);
  EXPECT_NEAR(pose->angle(HumanoidPose::LeftUpLeg), -pose->angle(HumanoidPose::RightUpLeg), 1e-3f);
  // A positive swing carries the knee forward (+z), whatever the bone's own axes.
  const Transform& leading = pose->angle(HumanoidPose::LeftUpLeg) > 0 ? left : right;
  // The only child of the upper leg is the knee. At 0.5 below the joint, a forward shift of 0.05
  // takes a swing of about 6 degrees.
  EXPECT_GT(leading.GetChild(0)->position().z, 0.05f);

  // Switched off (the ragdoll takes over), the bones stay where the ragdoll puts them.
  a.SetEnabled(false);
  left.SetLocalRotation(Quat::Euler(90, 0, 0));
  world.StepFrames(3);
  // The expected rotation is normalised to match the form in which it is read back.
  EXPECT_EQ(left.localRotation(), Quat::Euler(90, 0, 0).Normalized());
}
