/*
 * Checks the sequence that moves a text's font size towards a target, one increment per physics
 * step. A fake text counts its size changes and a second component on the same object counts
 * physics steps, so the tests compare the two without assuming how many steps a frame holds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/Extensions/RichTextExt.h"

namespace {

using TandrelExtension::RichTextExt;

// The two members a text component offers to the font-size sequence.
class FakeText : public engine::Component {
 public:
  int fontSize() const { return size_; }
  void SetFontSize(int size) {
    size_ = size;
    // Counts every call, even one that sets the same size, so needless writes show up too.
    ++changes;
  }
  int changes = 0;

 private:
  int size_ = 10;
};

class FixedStepCounter : public engine::Component {
 public:
  void FixedUpdate() override { ++steps; }
  int steps = 0;
};

class FontSizeTest : public ::testing::Test {
 protected:
  engine::World world;
  // The object comes from the world and the components from the object, so the order of these
  // members matters.
  engine::GameObject& object = world.CreateGameObject("label");
  FakeText& text = object.AddComponent<FakeText>();
  FixedStepCounter& fixed = object.AddComponent<FixedStepCounter>();
};

TEST_F(FontSizeTest, AlreadyAtSizeEndsAtOnceWithoutChange) {
  RichTextExt::DoFontSize(text, 10);
  EXPECT_EQ(world.sequences().RunningCount(), 0u);
  EXPECT_EQ(text.changes, 0);
}

TEST_F(FontSizeTest, StepsOncePerPhysicsStepUntilEqual) {
  struct Case {
    int size;
    int increment;
  };
  for (Case c : {Case{14, 1}, Case{4, -2}, Case{25, 5}}) {
    SCOPED_TRACE(c.size);
    text.SetFontSize(10);
    text.changes = 0;
    RichTextExt::DoFontSize(text, c.size, c.increment);
    EXPECT_EQ(text.fontSize(), 10 + c.increment) << "first step in the calling frame";
    // Gives 4 steps for 10 to 14 by 1, 3 for 10 to 4 by -2, and 3 for 10 to 25 by 5.
    const int steps = (c.size - 10) / c.increment;
    const int fixedBefore = fixed.steps;
    // The limit of 120 frames keeps a sequence that never ends from hanging the test.
    for (int frame = 0; frame < 120 && world.sequences().RunningCount() > 0; ++frame) {
      world.Step();
      EXPECT_EQ(text.changes, std::min(1 + fixed.steps - fixedBefore, steps)) << "one change per physics step";
    }
    EXPECT_EQ(world.sequences().RunningCount(), 0u);
    EXPECT_EQ(text.fontSize(), c.size);
    EXPECT_EQ(text.changes, steps);
  }
}

TEST_F(FontSizeTest, NotStartedUntilAskedAndStopsWithItsObject) {
  // Creating the sequence runs none of it. The first increment comes with Start.
  engine::Sequence sequence = RichTextExt::DoFontSizeIE(text, 30);
  world.StepFrames(5);
  EXPECT_EQ(text.fontSize(), 10);

  world.sequences().Start(std::move(sequence), text.Id());
  EXPECT_EQ(text.fontSize(), 11);
  object.SetActive(false);
  world.StepFrames(30);
  EXPECT_EQ(text.fontSize(), 11);
  EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

TEST_F(FontSizeTest, SequenceMadeForATextDestroyedBeforeItStartsDoesNothing) {
  auto& other = world.CreateGameObject("other");
  FakeText& gone = other.AddComponent<FakeText>();
  engine::Sequence sequence = RichTextExt::DoFontSizeIE(gone, 30);
  world.DestroyImmediate(&other);
  // Started without an owner, so the sequence itself has to notice that its text is gone.
  world.sequences().Start(std::move(sequence), {});
  world.StepFrames(5);
  EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

}  // namespace
