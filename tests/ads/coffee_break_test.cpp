#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/CoffeeBreak/CoffeeBreakPanelTutorial.h"
#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"
#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"
#include "ads_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/Scripts/PrefManager.h"

using Tandrel::ActionManager;
using Tandrel::CoffeeBreakPanelTutorial;
using Tandrel::CoffeeBreakRWButton;
using Tandrel::InterstitialCoffeeBreak;
using Tandrel::PrefManager;

namespace {

// The coffee-break panel with the pieces the component drives, on a canvas of its own, beside the
// ad survivors; the requests come from the test, as the interstitial clock would raise them.
class CoffeeBreakTest : public ::testing::Test {
 protected:
  CoffeeBreakTest() {
    ads.StartAndLoad();
    engine::World& w = *ads.world;
    w.SuspendAwake();
    engine::GameObject& canvasObject = w.CreateGameObject("Canvas");
    canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>();
    engine::RectTransform& root = engine::CreateUiObject("Coffee Break", &canvasObject.transform());
    engine::RectTransform& content = engine::CreateUiObject("Content", &root.transform());
    content.gameObject().SetActive(false);
    engine::RectTransform& barRect = engine::CreateUiObject("Bar", &content.transform());
    bar = &barRect.gameObject().AddComponent<engine::Slider>();
    coffeeIcon = &engine::CreateUiObject("Coffee", &content.transform()).gameObject();
    moneyIcon = &engine::CreateUiObject("Money", &content.transform()).gameObject();
    dim = &engine::CreateUiObject("Dim", &root.transform()).gameObject();
    giftText = &engine::CreateUiObject("Gift", &content.transform()).gameObject().AddComponent<engine::Text>();
    moneyText = &engine::CreateUiObject("Value", &content.transform()).gameObject().AddComponent<engine::Text>();
    engine::RectTransform& rw = engine::CreateUiObject("RW", &content.transform());
    rw.gameObject().AddComponent<engine::Image>();
    rwButton = &rw.gameObject().AddComponent<engine::Button>();
    offer = &rw.gameObject().AddComponent<CoffeeBreakRWButton>();
    offer->rwButton = rwButton;
    offer->infoText = &rw.gameObject().AddComponent<engine::Text>();
    tutorial = &root.gameObject().AddComponent<CoffeeBreakPanelTutorial>();
    tutorial->tutoPanels = {&engine::CreateUiObject("Tuto 1", &content.transform()).gameObject(),
                            &engine::CreateUiObject("Tuto 2", &content.transform()).gameObject()};
    for (auto& p : tutorial->tutoPanels) p->SetActive(false);
    coffee = &root.gameObject().AddComponent<InterstitialCoffeeBreak>();
    coffee->coffeeBreakIconGO = &content.transform();
    coffee->interstitialFillSlider = bar;
    coffee->moneyIconGO = moneyIcon;
    coffee->coffeeIconGO = coffeeIcon;
    coffee->dimeBG = dim;
    coffee->moneyValueText = moneyText;
    coffee->coffeeBreakGiftText = giftText;
    coffee->coffeeBreakRWButton = offer;
    w.ResumeAwake();
    w.StepFrames(1);
    ActionManager::OnInterstitialCoffeeBreakStatusChanged.Add([this](bool on) { status.push_back(on); });
  }

  // Raises the request as the clock does.
  void Request() {
    ActionManager::OnInterstitialCoffeeBreakRequested([this](bool r) { ready.push_back(r); }, [this] { ++completed; });
  }
  bool Showing(engine::GameObject* o) const { return o->activeSelf(); }
  bool ContentShown() const { return coffee->coffeeBreakIconGO->gameObject().activeSelf(); }

  adstest::AdsWorld ads;
  InterstitialCoffeeBreak* coffee = nullptr;
  CoffeeBreakPanelTutorial* tutorial = nullptr;
  CoffeeBreakRWButton* offer = nullptr;
  engine::Button* rwButton = nullptr;
  engine::Slider* bar = nullptr;
  engine::GameObject *coffeeIcon = nullptr, *moneyIcon = nullptr, *dim = nullptr;
  engine::Text *giftText = nullptr, *moneyText = nullptr;
  std::vector<bool> ready, status;
  int completed = 0;
};

TEST_F(CoffeeBreakTest, WithTheDefaultSwitchesTheBarFillsTheInterstitialPlaysAndTheGiftIsPaid) {
  const int money = PrefManager::GetMoney();
  Request();
  EXPECT_TRUE(ready.empty()) << "a loaded interstitial: the answer waits for the claim";
  EXPECT_TRUE(ContentShown() && Showing(coffeeIcon) && Showing(dim) && !Showing(moneyIcon));
  EXPECT_EQ(giftText->text(), "+100 Coin!");
  EXPECT_FALSE(offer->gameObject().activeSelf()) << "no rewarded button by default";
  EXPECT_EQ(ads.timeScale(), 0);
  EXPECT_EQ(status, std::vector<bool>{true});

  ads.Seconds(0.4f + 3 - 0.1f);
  EXPECT_LT(bar->value(), 1);
  EXPECT_EQ(ads.network().shown(), nullptr) << "the bar fills before the interstitial";
  ads.Seconds(0.2f);
  EXPECT_EQ(ready, std::vector<bool>{true});
  ASSERT_NE(ads.network().shown(), nullptr);
  EXPECT_EQ(ads.network().shown()->format, services::AdFormat::Interstitial);
  EXPECT_EQ(completed, 0);

  ads.Seconds(5.1f);
  EXPECT_EQ(completed, 1) << "the clock is told when the interstitial closed";
  EXPECT_EQ(PrefManager::GetMoney(), money + 100);
  EXPECT_EQ(moneyText->text(), "$100");
  EXPECT_FALSE(coffee->IsBreakRunning());
  EXPECT_FALSE(ContentShown());
  EXPECT_EQ(status, (std::vector<bool>{true, false}));
  EXPECT_EQ(ads.timeScale(), 1) << "both pauses, the break's and the ad's, are released";
}

TEST_F(CoffeeBreakTest, WithoutALoadedInterstitialNothingShows) {
  ads.network().Configure([] {
    auto s = adstest::ExactNetwork();
    s.fillRate = 0;
    return s;
  }());
  // Use the loaded one up first.
  ActionManager::ShowInterstitialAd({}, {});
  ads.Seconds(6);
  Request();
  EXPECT_EQ(ready, std::vector<bool>{false});
  EXPECT_FALSE(ContentShown());
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(ads.timeScale(), 1);
}

TEST_F(CoffeeBreakTest, AnInterstitialGoneByTheClaimStillEndsTheBreakAndFreesTheGame) {
  const int money = PrefManager::GetMoney();
  Request();
  // Between the request and the claim the facade refuses (another full-screen ad went up).
  ads.mediation()->_isInterstitialReady = false;
  ads.Seconds(4);
  EXPECT_EQ(ready, std::vector<bool>{false});
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(coffee->IsBreakRunning());
  EXPECT_EQ(PrefManager::GetMoney(), money + 100) << "the gift was promised on screen";
  EXPECT_EQ(ads.timeScale(), 1);
}

TEST(CoffeeBreakGiftTest, GiftsRoundToTheNearestStepTiesToTheEvenQuotient) {
  struct Case {
    int amount, step, expected;
  } cases[] = {{100, 5, 100}, {103, 5, 105}, {102, 5, 100}, {7, 5, 5},  {8, 5, 10},
               {15, 10, 20},  {25, 10, 20},  {0, 5, 0},     {42, 0, 42}, {-7, 5, -5}};
  for (const Case& c : cases)
    EXPECT_EQ(InterstitialCoffeeBreak::RoundGift(c.amount, c.step), c.expected) << c.amount << " by " << c.step;
}

TEST(CoffeeBreakTutorialTest, TheTutorialShowsItsPanelsInTurnAndIsPlayedOnce) {
  adstest::AdsWorld ads;
  engine::GameObject& go = ads.world->CreateGameObject("Tutorial");
  auto& tutorial = go.AddComponent<CoffeeBreakPanelTutorial>();
  tutorial.tutoPanels = {&ads.world->CreateGameObject("1"), &ads.world->CreateGameObject("2")};
  for (auto& p : tutorial.tutoPanels) p->SetActive(false);
  int cont = 0, rw = 0;
  tutorial.OnPanelTapToContinueButtonClicked.Add([&] { ++cont; });
  tutorial.OnPanelRWButtonClicked.Add([&] { ++rw; });
  EXPECT_FALSE(PrefManager::IsCoffeeBreakPanelTutoPlayed());
  tutorial.StartTutorial();
  EXPECT_EQ(tutorial.ShownPanel(), 0);
  EXPECT_TRUE(PrefManager::IsCoffeeBreakPanelTutoPlayed());
  tutorial.OnFirstPanelClicked();
  EXPECT_EQ(tutorial.ShownPanel(), 1);
  tutorial.PanelRWButtonClicked();
  EXPECT_EQ(tutorial.ShownPanel(), -1);
  EXPECT_EQ(rw, 1);
  tutorial.StartTutorial();
  tutorial.OnFirstPanelClicked();
  tutorial.OnSecondPanelContinueButtonClicked();
  EXPECT_EQ(cont, 1);
}

}  // namespace
