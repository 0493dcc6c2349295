/*
 * Checks, frame by frame, how a toast appears, rises and disappears. The fixture wires a hidden
 * panel and its text into a ToastMessage on the canvas. Tests then raise
 * ActionManager::ShowToastMessage and read the panel's active flag, height and text after a chosen
 * number of frames.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/GhostAndToastMessages/ToastMessage.h"
#include "framework/Scripts/ActionManager.h"

using namespace Tandrel;

namespace {

class ToastTest : public ::testing::Test {
 protected:
  ToastTest() {
    // Awake is held back until both references are set, so ToastMessage does not wake with null
    // fields.
    world.SuspendAwake();
    engine::GameObject& canvas = world.CreateGameObject("Canvas");
    panel = &engine::CreateUiObject("Toast", &canvas.transform());
    panel->SetAnchoredPosition3D({0, 500, 0});
    text = &panel->gameObject().AddComponent<engine::Text>();
    panel->gameObject().SetActive(false);
    toast = &canvas.AddComponent<ToastMessage>();
    toast->toastMessageGO = &panel->gameObject();
    toast->toastMessageText = text;
    world.ResumeAwake();
  }
  // The action lists are static and outlive a test. They are cleared here, before the members,
  // world included, are destroyed.
  ~ToastTest() override { ActionManager::ClearActionManagerData(); }

  bool Shown() const { return panel->gameObject().activeSelf(); }
  float Y() const { return panel->anchoredPosition3D().y; }

  engine::World world;
  engine::RectTransform* panel = nullptr;
  engine::Text* text = nullptr;
  ToastMessage* toast = nullptr;
};

TEST_F(ToastTest, RisesHalfASecondAndHoldsHalfASecondInRealTimeAtAnySpeed) {
  for (float scale : {1.0f, 0.0f, 3.0f}) {
    engine::Time::SetTimeScale(scale);
    ActionManager::ShowToastMessage.Invoke("No Space!");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(text->text(), "No Space!");
    EXPECT_FLOAT_EQ(Y(), 500);
    // At 60 frames a second, 15 frames is half the rise, so 500 becomes about 600. Frame 31 is
    // just past the rise, frame 59 just before the hide and frame 61 just after it.
    world.StepFrames(15);
    EXPECT_NEAR(Y(), 600, 8) << scale;
    world.StepFrames(16);
    EXPECT_FLOAT_EQ(Y(), 700) << scale;
    world.StepFrames(28);
    EXPECT_TRUE(Shown()) << scale;
    world.StepFrames(2);
    EXPECT_FALSE(Shown()) << scale;
  }
}

TEST_F(ToastTest, ANewToastReplacesTheOneOnScreen) {
  struct Case {
    const char* when;
    int framesBeforeSecond;
  };
  for (Case c : {Case{"while rising", 15}, Case{"while holding", 45}}) {
    ActionManager::ShowToastMessage.Invoke("first");
    world.StepFrames(c.framesBeforeSecond);
    ActionManager::ShowToastMessage.Invoke("second");
    EXPECT_EQ(text->text(), "second") << c.when;
    EXPECT_FLOAT_EQ(Y(), 500) << c.when << ": it starts again from the bottom";
    // The first toast's hide would fall 45 or 15 frames after the second, so a panel still shown
    // at frame 59 proves it was cancelled.
    world.StepFrames(59);
    EXPECT_TRUE(Shown()) << c.when << ": the first one's hide is gone";
    EXPECT_FLOAT_EQ(Y(), 700) << c.when;
    world.StepFrames(2);
    EXPECT_FALSE(Shown()) << c.when << ": hidden 1 s after the second";
  }
}

TEST_F(ToastTest, TheSameTextTwiceIsShownTwice) {
  ActionManager::ShowToastMessage.Invoke("Ad is not ready!");
  world.StepFrames(70);
  EXPECT_FALSE(Shown());
  ActionManager::ShowToastMessage.Invoke("Ad is not ready!");
  EXPECT_TRUE(Shown());
}

}  // namespace
