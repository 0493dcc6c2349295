/*
 * Checks what trap buttons show and what a press on them does: buying, unlocking, refusing for
 * lack of space, or asking for a rewarded ad. The fixture answers the buttons' questions from its
 * own fields and records the events they raise, so a test sets the balance and the field, starts
 * the game, presses and then compares the records. Start builds a panel with one button and starts
 * the game, while Panel alone leaves the start to the test. The ad tests keep the callbacks of a
 * request and call them later, which puts the moment and the outcome of the ad in the test's
 * hands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/ScreenServices.h"
#include "game/Scripts/Obstacle/ObstacleData.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/Scripts/UI/ScrollArea.h"
#include "game/screen/screen_fixture.h"

namespace {

using Tandrel::ActionManager;
using Tandrel::PrefManager;

// Trap buttons on a panel, with the field, the ad facade and the toasts stood in for on the hub.
class TrapButtonTest : public screentest::ScreenFixture {
 protected:
  // The handlers read the fixture's fields each time they are called, so a test can change
  // rewarded or freeCell halfway through and the next query sees it. GameData hands out a pointer
  // to the member, so what is added to the record is visible to both sides.
  TrapButtonTest() {
    ScreenServices::rewardedActive = [this] { return rewarded; };
    ScreenServices::customEvent = [this](const std::string& name, int) { analytics.push_back(name); };
    ActionManager::GameData.Set([this] { return &gameData; });
    ActionManager::IsObstacleSpawnable.Set([this] { return freeCell; });
    ActionManager::OnObstacleSpawn.Add([this](ObstacleType t) { spawned.push_back(t); });
    ActionManager::OnObstacleButtonUnlocked.Add([this](ObstacleType t) { unlocked.push_back(t); });
    ActionManager::ShowToastMessage.Add([this](const std::string& m) { toasts.push_back(m); });
    PrefManager::IncrementTutoIndex();  // past the tutorial's buy step
    canvas = &MakeCanvas();
  }
  // These hooks are static and their lambdas capture this fixture, so left in place they would
  // point to a destroyed object.
  ~TrapButtonTest() override {
    ScreenServices::rewardedActive = nullptr;
    ScreenServices::customEvent = nullptr;
  }

  // Each asset is held by its own unique_ptr, so the returned reference stays valid when the
  // vector grows. Panel depends on that: its callers make several assets in one list and the
  // buttons keep pointers to them.
  ObstacleDataSO& Data(ObstacleType type, const std::string& name, float damage) {
    auto& d = datas.emplace_back(std::make_unique<ObstacleDataSO>());
    d->obstacleType = type;
    d->obstacleName = name;
    d->obstacleImage = name + "Icon";
    d->lockImage = "LockIcon";
    d->damageAmount = damage;
    return *d;
  }

  engine::Text& TextUnder(engine::Transform& parent, const std::string& name) {
    return engine::CreateUiObject(name, &parent).gameObject().AddComponent<engine::Text>();
  }

  // A panel holding one button per data asset, wired up at GameStart as in the game.
  ScrollArea& Panel(std::vector<ObstacleDataSO*> kinds) {
    // Awake waits until the area has its visual and each button has its data, texts and graphics,
    // since all of these are assigned after AddComponent.
    world->SuspendAwake();
    engine::RectTransform& panel = engine::CreateUiObject("Panel", &canvas->transform());
    panel.SetAnchors({0, 0}, {1, 0.25f});
    panel.SetSizeDelta({0, 0});
    auto& area = panel.gameObject().AddComponent<ScrollArea>();
    engine::RectTransform& visual = engine::CreateUiObject("Visual", &panel.transform());
    visual.SetAnchors({0, 0}, {1, 1});
    visual.SetSizeDelta({0, 0});
    area.visual = &visual.gameObject();
    // Buttons are 250 wide and 300 apart, so the first two sit at -300 and 0 with a gap of 50 and
    // a touch at the centre of one cannot land on its neighbour.
    float x = -300;
    for (ObstacleDataSO* data : kinds) {
      engine::RectTransform& root = engine::CreateUiObject(data->obstacleName, &visual.transform());
      root.SetSizeDelta({250, 300});
      root.SetAnchoredPosition({x, 0});
      x += 300;
      root.gameObject().AddComponent<engine::Image>();
      root.gameObject().AddComponent<engine::Button>();
      auto& b = root.gameObject().AddComponent<ObstacleButton>();
      b.obstacleData = data;
      b.obstacleIcon = &engine::CreateUiObject("Icon", &root.transform()).gameObject().AddComponent<engine::Image>();
      // The icon, and the texts further down, let touches through to the image on the root, the
      // object that carries the Button.
      b.obstacleIcon->SetRaycastTarget(false);
      b.nameText = &TextUnder(root.transform(), "Name");
      b.damageText = &TextUnder(root.transform(), "Damage");
      b.contextText = &TextUnder(root.transform(), "Context");
      b.buttonText = &TextUnder(root.transform(), "Price");
      engine::RectTransform& max = engine::CreateUiObject("Max", &root.transform());
      // Max and Ad start hidden, so a test that finds one shown knows the button's own logic
      // turned it on.
      max.gameObject().SetActive(false);
      b.maxText = &max.gameObject();
      engine::RectTransform& ad = engine::CreateUiObject("Ad", &root.transform());
      ad.gameObject().SetActive(false);
      b.adButtonGraphic = &ad.transform();
      for (engine::Text* t : root.gameObject().GetComponentsInChildren<engine::Text>(true)) t->SetRaycastTarget(false);
      buttons.push_back(&b);
    }
    world->ResumeAwake();
    world->StepFrames(1);
    return area;
  }
  // By default a pike, which costs 50 in the fixture's price table and counts as unlocked from the
  // start, so its button offers BUY.
  ObstacleButton& Start(ObstacleType type = ObstacleType::Pike, const std::string& name = "Pike", float damage = 10) {
    Panel({&Data(type, name, damage)});
    Tandrel::GameManager::Instance()->GameStart();
    return *buttons.front();
  }
  // A null object counts as not shown. Only the object's own flag is read, so a hidden parent does
  // not change the answer.
  static bool Shown(const engine::GameObject* o) { return o && o->activeSelf(); }
  static bool Interactable(ObstacleButton& b) { return b.button->interactable(); }

  bool rewarded = false;
  bool freeCell = true;
  GameData gameData;
  // Owns the assets; buttons holds plain pointers to components that belong to the world.
  std::vector<std::unique_ptr<ObstacleDataSO>> datas;
  std::vector<ObstacleButton*> buttons;
  std::vector<ObstacleType> spawned, unlocked;
  std::vector<std::string> toasts, analytics;
  engine::Canvas* canvas = nullptr;
};

TEST_F(TrapButtonTest, PanelIsHiddenUntilTheGameStartsThenShowsEveryButtonWiredUp) {
  ScrollArea& area = Panel({&Data(ObstacleType::Pike, "Pike", 10), &Data(ObstacleType::Spike, "Spike", 2.5f)});
  // GameStart has not been called yet, so the visual must be hidden although the panel has already
  // lived through a frame.
  EXPECT_FALSE(area.visual->activeSelf());
  ASSERT_EQ(area.obstacleButtons.size(), 2u);
  Tandrel::GameManager::Instance()->GameStart();
  EXPECT_TRUE(area.visual->activeSelf());
  ObstacleButton& pike = *buttons[0];
  ObstacleButton& spike = *buttons[1];
  EXPECT_EQ(pike.nameText->text(), "Pike");
  EXPECT_EQ(pike.damageText->text(), "Damage: 10");
  // A fraction is kept and a whole number gets no decimals: 2.5 against 10.
  EXPECT_EQ(spike.damageText->text(), "Damage: 2.5");
  EXPECT_EQ(pike.contextText->text(), "BUY");
  EXPECT_EQ(pike.buttonText->text(), "50");
  EXPECT_EQ(pike.obstacleIcon->sprite(), "PikeIcon");
  EXPECT_EQ(spike.contextText->text(), "UNLOCK");
  EXPECT_EQ(spike.buttonText->text(), "400");
  EXPECT_EQ(spike.obstacleIcon->sprite(), "LockIcon");
  // A kind the record already lists is not announced again: the record would list it twice.
  EXPECT_TRUE(unlocked.empty());
}

// The display table: what a button shows for each situation.
struct DisplayCase {
  const char* name;
  bool rewarded;
  bool freeCell;
  int money;
  // What the button should show. The price flag stands for two objects, the price text and the BUY
  // or UNLOCK text, which appear and disappear together.
  bool interactable, max, price, ad;
};

class TrapButtonDisplayTest : public TrapButtonTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(TrapButtonDisplayTest, ShowsWhatTheSituationCallsFor) {
  const DisplayCase& c = GetParam();
  // Set before Start so that the first drawing already sees them; the balance is set afterwards
  // and brings about the redraw being checked.
  rewarded = c.rewarded;
  freeCell = c.freeCell;
  ObstacleButton& b = Start();
  PrefManager::SetMoney(c.money);
  EXPECT_EQ(Interactable(b), c.interactable);
  EXPECT_EQ(Shown(b.maxText.Get()), c.max);
  EXPECT_EQ(Shown(&b.buttonText->gameObject()), c.price);
  EXPECT_EQ(Shown(&b.contextText->gameObject()), c.price);
  EXPECT_EQ(Shown(&b.adButtonGraphic->gameObject()), c.ad);
}

// The balances 49 and 50 sit on either side of the pike's price of 50. One short greys the button
// without ads and swaps the price for the ad badge with them. A full field shows Max whatever the
// balance, and the button stays pressable.
INSTANTIATE_TEST_SUITE_P(
    Situations, TrapButtonDisplayTest,
    ::testing::Values(DisplayCase{"AffordableWithAFreeCell", false, true, 50, true, false, true, false},
                      DisplayCase{"ShortWithoutAdsIsGreyedOut", false, true, 49, false, false, true, false},
                      DisplayCase{"FullFieldShowsMax", false, false, 1000, true, true, false, false},
                      DisplayCase{"ShortWithAdsShowsTheBadge", true, true, 49, true, false, false, true},
                      DisplayCase{"AffordableWithAds", true, true, 50, true, false, true, false},
                      DisplayCase{"FullFieldWithAds", true, false, 0, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The state shows as soon as the buttons appear and after every change of the field, not only at the
// next change of money.
TEST_F(TrapButtonTest, ButtonsShowTheirTrueStateAtOnceAndAfterEveryChangeOfTheField) {
  // 50 is exactly the pike's price and far below the spike's unlock cost of 400, so once a cell is
  // free the two buttons must differ.
  PrefManager::SetMoney(50);
  freeCell = false;
  Panel({&Data(ObstacleType::Pike, "Pike", 10), &Data(ObstacleType::Spike, "Spike", 2.5f)});
  Tandrel::GameManager::Instance()->GameStart();
  ObstacleButton& pike = *buttons[0];
  ObstacleButton& spike = *buttons[1];
  struct Step {
    const char* what;
    std::function<void()> act;
    bool pikeInteractable, spikeInteractable, max;
  };
  // The steps build on one another and run in this order. Each sets freeCell before raising the
  // event, because the buttons ask for a free cell while handling it. With a full field both are
  // pressable and show Max; after a sale the pike is affordable and the spike is greyed.
  const Step steps[] = {
      {"a full field at the start", [] {}, true, true, true},
      {"a sale frees a cell", [&] { freeCell = true; ActionManager::OnObstacleDeleted(); }, true, false, false},
      {"a new trap fills it", [&] { freeCell = false; ActionManager::OnObstacleSpawned(nullptr); }, true, true, true},
      {"another sale", [&] { freeCell = true; ActionManager::OnObstacleDeleted(); }, true, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Interactable(pike), step.pikeInteractable);
    EXPECT_EQ(Interactable(spike), step.spikeInteractable) << "UNLOCK 400 with 50";
    for (ObstacleButton* b : {&pike, &spike}) {
      EXPECT_EQ(Shown(b->maxText.Get()), step.max);
      EXPECT_EQ(Shown(&b->buttonText->gameObject()), !step.max);
      EXPECT_EQ(Shown(&b->contextText->gameObject()), !step.max);
    }
  }
}

TEST_F(TrapButtonTest, ALevelStartedShortOfAnUnlockShowsItGreyedBeforeAnyMoneyChanges) {
  // Set before the start and not touched again, so the grey state has to come from the start
  // itself and not from a change of money.
  PrefManager::SetMoney(50);
  ObstacleButton& spike = Start(ObstacleType::Spike, "Spike", 2.5f);
  EXPECT_EQ(spike.buttonText->text(), "400");
  EXPECT_FALSE(Interactable(spike));
  EXPECT_TRUE(Shown(&spike.buttonText->gameObject()));
  EXPECT_FALSE(Shown(spike.maxText.Get()));
}

TEST_F(TrapButtonTest, MoneyEqualToThePriceBuysAndLeavesZero) {
  PrefManager::SetMoney(50);
  ObstacleButton& b = Start();
  // 50 - 50 = 0: the comparison with the price includes equality. One press gives one spawn and
  // one analytics event.
  b.OnButtonPressed();
  EXPECT_EQ(PrefManager::GetMoney(), 0);
  EXPECT_EQ(spawned, std::vector<ObstacleType>{ObstacleType::Pike});
  EXPECT_EQ(analytics, std::vector<std::string>{"obstacle_rw_watched _upgrade"});
  EXPECT_FALSE(Interactable(b)) << "the next one is not affordable";
}

TEST_F(TrapButtonTest, NoFreeCellShowsNoSpaceAndChargesNothing) {
  PrefManager::SetMoney(500);
  freeCell = false;
  ObstacleButton& b = Start();
  // The button is pressable on a full field so that the press can explain itself: it raises the
  // toast and leaves the 500 alone.
  b.OnButtonPressed();
  EXPECT_EQ(PrefManager::GetMoney(), 500);
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(toasts, std::vector<std::string>{"No Space!"});
  EXPECT_TRUE(Shown(b.maxText.Get()));
}

TEST_F(TrapButtonTest, UnlockingPaysTheUnlockCostSwitchesToBuyAndSpawnsOne) {
  PrefManager::SetMoney(400);
  ObstacleButton& b = Start(ObstacleType::Spike, "Spike", 5);
  ASSERT_EQ(b.contextText->text(), "UNLOCK");
  // The fixture's own listener only notes the event. This one also writes the kind into the
  // record, which the repeated DecideText below needs in order to find it there.
  ActionManager::OnObstacleButtonUnlocked.Add([this](ObstacleType t) { gameData.unlockedTypes.push_back(t); });
  b.OnButtonPressed();
  // Only the unlock cost is paid, 400 - 400 = 0. The first spike comes with it, and the regular
  // cost of 150 appears as the price of the next one.
  EXPECT_EQ(PrefManager::GetMoney(), 0);
  EXPECT_TRUE(b.isUnlocked);
  EXPECT_EQ(b.contextText->text(), "BUY");
  EXPECT_EQ(b.buttonText->text(), "150");
  EXPECT_EQ(b.obstacleIcon->sprite(), "SpikeIcon");
  EXPECT_EQ(unlocked, std::vector<ObstacleType>{ObstacleType::Spike});
  EXPECT_EQ(spawned, std::vector<ObstacleType>{ObstacleType::Spike});
  EXPECT_EQ(analytics, std::vector<std::string>{"obstacle_rw_watched _unlock"});
  // The next start finds it in the record and does not add it again.
  b.DecideText();
  // DecideText has now run again with the spike already listed; adding without looking would leave
  // it here twice.
  EXPECT_EQ(gameData.unlockedTypes, (std::vector<ObstacleType>{ObstacleType::Pike, ObstacleType::Spike}));
}

TEST_F(TrapButtonTest, KindMissingFromThePriceTableIsFree) {
  PrefManager::SetMoney(0);
  // The price table in the fixture has no entry for the saw, so its price reads 0 and a balance of
  // 0 is enough for both presses.
  ObstacleButton& b = Start(ObstacleType::Saw, "Saw", 8);
  EXPECT_EQ(b.buttonText->text(), "0");
  EXPECT_TRUE(Interactable(b));
  b.OnButtonPressed();
  b.OnButtonPressed();
  EXPECT_EQ(PrefManager::GetMoney(), 0);
  EXPECT_EQ(spawned, (std::vector<ObstacleType>{ObstacleType::Saw, ObstacleType::Saw}));
}

// The rewarded-ad path, with the ad facade stood in for on the hub.
class TrapButtonAdTest : public TrapButtonTest {
 protected:
  TrapButtonAdTest() {
    rewarded = true;
    // Keeps the callbacks instead of calling them, so the ad stays open until the test answers
    // through onReady and onDone.
    ActionManager::ShowRewardedAd.Add([this](const std::function<void(bool)>& ready,
                                             const std::function<void(RewardedAdResult, EventSourceType)>& done,
                                             bool useTicket) {
      ++requests;
      usedTicket = useTicket;
      onReady = ready;
      onDone = done;
    });
    // 10 is short of the pike's 50, and with rewarded set a press therefore asks for an ad instead
    // of buying.
    PrefManager::SetMoney(10);
  }
  int requests = 0;
  bool usedTicket = false;
  std::function<void(bool)> onReady;
  std::function<void(RewardedAdResult, EventSourceType)> onDone;
};

TEST_F(TrapButtonAdTest, CompletedAdBuysWithoutCharging) {
  ObstacleButton& b = Start();
  b.OnButtonPressed();
  // Stops the test here if no request came, since calling the empty onReady below would throw.
  ASSERT_EQ(requests, 1);
  EXPECT_TRUE(usedTicket);
  onReady(true);
  EXPECT_FALSE(Interactable(b)) << "while the ad runs";
  world->StepFrames(1);
  // A real touch is used instead of OnButtonPressed, so that it passes through the raycast and the
  // interactable check like a player's tap.
  script().TapNow(engine::ScreenCenter(b.gameObject().GetComponent<engine::RectTransform>()[0]), 3);
  world->StepFrames(5);
  EXPECT_EQ(requests, 1) << "one ad at a time: a tap on the button while it runs does nothing";
  onDone(RewardedAdResult::Succeeded, EventSourceType::Advertisement);
  // The balance is still 10: the ad paid for the trap. The button is pressable again because
  // another ad can be asked for.
  EXPECT_EQ(PrefManager::GetMoney(), 10);
  EXPECT_EQ(spawned, std::vector<ObstacleType>{ObstacleType::Pike});
  EXPECT_TRUE(Interactable(b));
}

TEST_F(TrapButtonAdTest, CancelledAdSaysSoAndChargesNothing) {
  ObstacleButton& b = Start();
  b.OnButtonPressed();
  onReady(true);
  // Any request left marked as running after this answer would block the press below, and requests
  // would stay at 1.
  onDone(RewardedAdResult::Skipped, EventSourceType::Advertisement);
  EXPECT_EQ(toasts, std::vector<std::string>{"Ad is not completed!"});
  EXPECT_EQ(PrefManager::GetMoney(), 10);
  EXPECT_TRUE(spawned.empty());
  EXPECT_TRUE(Interactable(b));
  b.OnButtonPressed();
  EXPECT_EQ(requests, 2) << "a new try after the answer";
}

TEST_F(TrapButtonAdTest, AnAdThatWasNotReadyLeavesTheButtonPressable) {
  ObstacleButton& b = Start();
  b.OnButtonPressed();
  onReady(false);  // and, as the facade does for an ad not loaded, no completion ever
  // The refusal alone has to release the button, because onDone is not called for this request.
  EXPECT_TRUE(Interactable(b));
  b.OnButtonPressed();
  EXPECT_EQ(requests, 2) << "the next press asks again";
  onReady(true);
  onDone(RewardedAdResult::Succeeded, EventSourceType::Advertisement);
  EXPECT_EQ(spawned, std::vector<ObstacleType>{ObstacleType::Pike});
  // Now the balance covers the price, so the press buys at once and the second trap needs no
  // answer from an ad.
  PrefManager::SetMoney(1000);
  b.OnButtonPressed();
  EXPECT_EQ(spawned.size(), 2u) << "and once the money is there, it buys";
}

TEST_F(TrapButtonAdTest, AnswerAfterTheSceneIsGoneIsDropped) {
  ObstacleButton& b = Start();
  b.OnButtonPressed();
  // The frame that follows lets the destruction take effect. The callback kept in onDone outlives
  // the button, so it has to notice that its owner is gone before it spawns anything.
  engine::Destroy(&b.gameObject());
  world->StepFrames(1);
  onDone(RewardedAdResult::Succeeded, EventSourceType::Advertisement);
  EXPECT_TRUE(spawned.empty());
}

TEST_F(TrapButtonTest, BeforeTheTutorialsFirstStepPressesAreIgnoredThenAllowedHalfASecondAfter) {
  // A fresh install: the tutorial index is 0.
  Tandrel::ActionManager::ClearActionManagerData();
  // The old world goes before its replacement is made. Asset types are registered per world, so
  // the new one needs both registrations again, and the handlers cleared above must be set anew.
  world.reset();
  engine::WorldConfig config;
  config.resourcesDir = res.root;
  world = std::make_unique<engine::World>(config);
  Tandrel::RegisterFrameworkAssets(world->assetTypes());
  RegisterGameAssets(world->assetTypes());
  ActionManager::IsObstacleSpawnable.Set([this] { return freeCell; });
  ActionManager::OnObstacleSpawn.Add([this](ObstacleType t) { spawned.push_back(t); });
  ActionManager::GameData.Set([this] { return &gameData; });
  // The previous canvas died with its world; Start would otherwise build the panel under a
  // dangling pointer.
  canvas = &MakeCanvas();
  ASSERT_EQ(PrefManager::GetTutorialIndex(), 0);
  PrefManager::SetMoney(100);
  ObstacleButton& b = Start();
  EXPECT_FALSE(b.isButtonClickable);
  EXPECT_FALSE(Interactable(b)) << "held back by the tutorial, affordable or not";
  b.OnButtonPressed();
  EXPECT_TRUE(spawned.empty());
  // The tutorial buys the first pike itself, without looking at the balance.
  PrefManager::SetMoney(0);
  ActionManager::OnTutorialButtonClicked(ObstacleType::Pike, true);
  // 0 - 50 = -50: this purchase is charged in full and may push the balance below zero.
  EXPECT_EQ(PrefManager::GetMoney(), -50);
  EXPECT_EQ(spawned.size(), 1u);
  PrefManager::IncrementTutoIndex();
  // Counted from the step in the tutorial index: still closed after 0.4 s, open at 0.6 s, which
  // brackets the half second.
  Seconds(0.4f);
  EXPECT_FALSE(b.isButtonClickable);
  Seconds(0.2f);
  EXPECT_TRUE(b.isButtonClickable);
  EXPECT_FALSE(Interactable(b)) << "greyed: the tutorial's pike left the balance short";
  // Lifts the balance from -50 to the exact price, so the press that was ignored earlier now buys
  // the second pike.
  PrefManager::SetMoney(50);
  b.OnButtonPressed();
  EXPECT_EQ(spawned.size(), 2u);
}

TEST_F(TrapButtonTest, TouchesBuyOnceAndAPressReleasedOffTheButtonBuysNothing) {
  PrefManager::SetMoney(500);
  ObstacleButton& b = Start();
  world->StepFrames(1);
  const engine::Vec2 at = engine::ScreenCenter(b.gameObject().GetComponent<engine::RectTransform>()[0]);
  script().TapNow(at, 3);
  world->StepFrames(5);
  EXPECT_EQ(spawned.size(), 1u);
  // The finger goes down on the button, moves away and lifts at 0.8 of the screen's height, while
  // the panel ends at a quarter of it. The moves are scheduled 2 and 4 frames ahead, so stepping 8
  // frames plays them all.
  script().PressNow(at);
  script().MoveTo(script().nextFrame() + 2, At(0.5f, 0.8f));
  script().Release(script().nextFrame() + 4, At(0.5f, 0.8f));
  world->StepFrames(8);
  EXPECT_EQ(spawned.size(), 1u);
  // Two fingers on it together still make one press each, not a double purchase.
  script().TapNow(at, 2, 0);
  script().TapNow(at, 2, 1);
  world->StepFrames(5);
  EXPECT_LE(spawned.size(), 3u);
  // Holds however many of the two touches counted, because every trap must have been paid for
  // once: three traps leave 500 - 150 = 350.
  EXPECT_EQ(PrefManager::GetMoney(), 500 - 50 * static_cast<int>(spawned.size()));
}

}  // namespace
