// The trap row in the shipped Main scene as a player meets it across plays: after a replay with a
// full field, at the start of the next level, after a sale, and with the field under the buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/GameEndPanel/GameEndPanel.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/UI/ObstacleButton.h"

namespace fs = std::filesystem;

namespace {

using Tandrel::ActionManager;
using Tandrel::PrefManager;

// Each test plays the Main scene with its own save directory, as a player whose tutorial is done.
// The helpers press real buttons through scripted input, and look objects up afresh on each call
// because a press can replace the whole scene.
class TrapRowStateTest : public ::testing::Test {
 protected:
  TrapRowStateTest() {
    // The process id and the test's name keep parallel runs and neighbouring tests from sharing
    // saved money or levels.
    dataDir = fs::temp_directory_path() / ("trapfall-traprow-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier run with the same process id would carry its progress into
    // this test. A missing directory is no error here.
    fs::remove_all(dataDir);
    ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    config.dataDir = dataDir;
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    // A player past the tutorial.
    for (int i = 0; i < 3; ++i) PrefManager::IncrementTutoIndex();
    // The progress is written once the world exists and before the scene loads, so that Main
    // already starts up past the tutorial.
    PrefManager::TutorialCompleted();
    world->LoadSceneNow("Main");
    world->StepFrames(2);
  }
  ~TrapRowStateTest() override {
    // The world is closed before its data directory is removed, so it cannot write there
    // afterwards.
    world.reset();
    ActionManager::ClearActionManagerData();
    fs::remove_all(dataDir);
  }
  engine::ScriptedInput& script() { return engine::InputSystem::Of(*world)->scripted(); }
  // The component's object must have a RectTransform, since the result is dereferenced without a
  // check.
  static engine::Vec2 CentreOf(const engine::Component& c) {
    return engine::ScreenCenter(*c.gameObject().GetComponent<engine::RectTransform>());
  }
  void Tap(engine::Vec2 at) {
    script().TapNow(at, 2);
    world->StepFrames(4);
  }
  void PressPlay() { Tap(CentreOf(*world->FindObjectOfType<Tandrel::PlayButton>())); }
  // If no button of this type is found, nothing is tapped and only the two frames pass. The
  // caller's next check has to notice that.
  void PressEnd(Tandrel::ButtonType type) {
    // One press: the press may reload the scene, and the other buttons with it.
    Tandrel::GameEndButtonController* pressed = nullptr;
    for (auto* b : world->FindObjectsOfType<Tandrel::GameEndButtonController>())
      if (b->type == type) pressed = b;
    if (pressed) Tap(CentreOf(*pressed));
    world->StepFrames(2);
  }
  void Win() {
    Tandrel::GameManager::Instance()->GameWin();
    world->StepFrames(2);
  }
  // Returns null when no button offers this kind; buttons without data are passed over.
  ObstacleButton* Button(ObstacleType type) {
    for (auto* b : world->FindObjectsOfType<ObstacleButton>())
      if (b->obstacleData && b->obstacleData->obstacleType == type) return b;
    return nullptr;
  }
  // Asks for the whole hierarchy, so a label under a hidden parent does not count as shown.
  static bool ShowsMax(ObstacleButton& b) { return b.maxText && b.maxText->activeInHierarchy(); }
  int Turns() {
    int turned = 0;
    // HasObstacle is asked first because an empty cell has no obstacle to read isTurned from.
    for (CellController* c : *ActionManager::GetCellList())
      if (c->HasObstacle() && c->GetLocatedObstacle()->isTurned) ++turned;
    return turned;
  }

  fs::path dataDir;
  std::unique_ptr<engine::World> world;
};

TEST_F(TrapRowStateTest, AReplayWithAFullFieldShowsMaxAndPlayTurnsNoTrap) {
  PressPlay();
  // Ample money, so that a lack of it is not what ends the filling loop below.
  PrefManager::SetMoney(100000);
  while (ActionManager::IsObstacleSpawnable()) ActionManager::OnObstacleSpawn(ObstacleType::Pike);
  world->StepFrames(30);
  Win();
  PressEnd(Tandrel::ButtonType::RetryButton);
  // The baseline must be zero, or the count after the next press would not show what Play itself
  // did.
  ASSERT_EQ(Turns(), 0);
  PressPlay();
  EXPECT_EQ(Turns(), 0) << "Play lies over the field: its press is the interface's";
  for (auto* b : world->FindObjectsOfType<ObstacleButton>())
    EXPECT_TRUE(ShowsMax(*b)) << b->obstacleData->obstacleName << " at once, before any money changes";

  // A sale frees a cell: the kinds show their prices again.
  CellController* cell = (*ActionManager::GetCellList())[0];
  // The field is full, so the first cell is sure to hold an obstacle. It is handed straight to the
  // trash can's handler, without a drag.
  world->FindObjectOfType<TrashCan>()->OnObstacleRealased(cell->GetLocatedObstacle(), {});
  world->StepFrames(1);
  for (auto* b : world->FindObjectsOfType<ObstacleButton>()) {
    // Both are checked, because a hidden MAX label alone does not prove that the price came back.
    EXPECT_FALSE(ShowsMax(*b)) << b->obstacleData->obstacleName;
    EXPECT_TRUE(b->buttonText->gameObject().activeInHierarchy()) << b->obstacleData->obstacleName;
  }
}

TEST_F(TrapRowStateTest, TheNextLevelStartsWithButtonsGreyedThatItsMoneyCannotPay) {
  PressPlay();
  Win();
  PressEnd(Tandrel::ButtonType::NextButton);
  ASSERT_EQ(PrefManager::GetLevel(), 2);
  PressPlay();
  const int money = PrefManager::GetMoney();
  ObstacleButton* spike = Button(ObstacleType::Spike);
  ASSERT_NE(spike, nullptr);
  // This is the precondition of the test: if the level's money covered the spike, the button would
  // rightly be enabled.
  ASSERT_LT(money, spike->Price());
  EXPECT_FALSE(spike->button->interactable()) << spike->contextText->text() << " " << spike->Price() << " with " << money;
  for (auto* b : world->FindObjectsOfType<ObstacleButton>())
    EXPECT_EQ(b->button->interactable(), money >= b->Price()) << b->obstacleData->obstacleName;
}

// A card shows its trap in colour only while the kind is unlocked and the money pays for it; in
// grey otherwise, back in colour the frame the money reaches the price.
TEST_F(TrapRowStateTest, TrapPicturesAreGreyWhileLockedOrTooDearAndInColourOnceAffordable) {
  PressPlay();
  // Searches anew on each call. The cast on the null return gives both returns the same type,
  // which the lambda's deduced return type requires.
  auto picture = [&](ObstacleType type) {
    for (auto* image : Button(type)->gameObject().GetComponentsInChildren<engine::Image>())
      if (image->gameObject().name() == "Picture") return image;
    return static_cast<engine::Image*>(nullptr);
  };
  ASSERT_NE(picture(ObstacleType::Pike), nullptr);
  ASSERT_NE(picture(ObstacleType::Spike), nullptr);
  // The price is read from the button, so the cases keep to its edge if it changes: at a price of
  // 50, 49 is grey and 50 is in colour.
  const int pike = Button(ObstacleType::Pike)->Price();
  struct Case {
    int money;
    bool pikeGrey;
  };
  // The order matters: dropping to 0 after an affordable sum shows that the grey comes back, and
  // 100000 that it lifts again.
  for (Case c : {Case{pike - 1, true}, Case{pike, false}, Case{0, true}, Case{100000, false}}) {
    SCOPED_TRACE(c.money);
    PrefManager::SetMoney(c.money);
    world->StepFrames(1);
    EXPECT_EQ(picture(ObstacleType::Pike)->greyscale(), c.pikeGrey);
    EXPECT_TRUE(picture(ObstacleType::Spike)->greyscale()) << "locked, whatever the money";
  }
  // Unlocked and paid for: in colour.
  PrefManager::SetMoney(100000);
  // The handler is called directly. The money must pay for the unlock and still cover the price
  // afterwards, or the picture would stay grey.
  Button(ObstacleType::Spike)->OnButtonPressed();
  world->StepFrames(2);
  EXPECT_FALSE(picture(ObstacleType::Spike)->greyscale());
}

}  // namespace
