/*
 * Drives a coffee-break panel through a simulated ad world and checks what the player sees and is
 * paid. A scene struct builds the panel, raises requests through the action hub and records the
 * ready, completed and status callbacks for the tests to compare. Time moves in frames of a
 * sixtieth of a second, so the waits are sums of the network's exact timings and the panel's own
 * 0.4 s lead and 3 s fill. Remote values must be in place before a scene is built. Smaller tests
 * cover the gift arithmetic, odd fill times and the walk-through alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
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
#include "sdk/Analytics/AnalyticsInit.h"
#include "services/analytics/analytics_services.h"

using Tandrel::ActionManager;
using Tandrel::CoffeeBreakPanelTutorial;
using Tandrel::CoffeeBreakRWButton;
using Tandrel::InterstitialCoffeeBreak;
using Tandrel::PrefManager;

namespace {

// The coffee-break panel with the pieces the component drives, on a canvas of its own, beside the
// ad survivors; the requests come from the test, as the interstitial clock would raise them.
struct CoffeeBreakScene {
  // The ad service comes up first, so a request made right after construction finds an
  // interstitial loaded. The hub's listeners capture `this`, so a scene must stay where it was
  // built.
  CoffeeBreakScene() {
    ads.StartAndLoad();
    engine::World& w = *ads.world;
    // Awake is held back while the pieces are made and wired, so the components wake with their
    // references already set.
    w.SuspendAwake();
    engine::GameObject& canvasObject = w.CreateGameObject("Canvas");
    canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>();
    engine::RectTransform& root = engine::CreateUiObject("Coffee Break", &canvasObject.transform());
    engine::RectTransform& content = engine::CreateUiObject("Content", &root.transform());
    // The content starts hidden while the components sit on the root, which stays active.
    // ContentShown() reads this object's flag, reached through `coffeeBreakIconGO`.
    content.gameObject().SetActive(false);
    engine::RectTransform& barRect = engine::CreateUiObject("Bar", &content.transform());
    bar = &barRect.gameObject().AddComponent<engine::Slider>();
    coffeeIcon = &engine::CreateUiObject("Coffee", &content.transform()).gameObject();
    moneyIcon = &engine::CreateUiObject("Money", &content.transform()).gameObject();
    // The dim hangs on the root beside the content, so showing or hiding the content does not
    // carry it along.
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
    // The status listener joins after this frame, so anything raised while the scene wakes stays
    // out of `status`.
    w.StepFrames(1);
    ActionManager::OnInterstitialCoffeeBreakStatusChanged.Add([this](bool on) { status.push_back(on); });
  }

  // Raises the request as the clock does.
  void Request() {
    // The first callback says whether an interstitial will play, the second that the break is
    // over. After a false answer the second does not come, as the tests without an interstitial
    // show.
    ActionManager::OnInterstitialCoffeeBreakRequested([this](bool r) { ready.push_back(r); }, [this] { ++completed; });
  }
  bool Showing(engine::GameObject* o) const { return o->activeSelf(); }
  bool ContentShown() const { return coffee->coffeeBreakIconGO->gameObject().activeSelf(); }
  // Times the adapter asked the network for an ad of that format ("interstitial", "rewarded").
  int Shows(const std::string& format) {
    // rfind with position 0 is a starts-with test, and its bool adds 0 or 1 to the count. The
    // space after the format keeps a longer format name from matching.
    int n = 0;
    for (const std::string& call : ads.network().calls()) n += call.rfind("show " + format + " ", 0) == 0;
    return n;
  }

  adstest::AdsWorld ads;
  // These point at objects the world owns, so they are valid while `ads` lives and must not be
  // deleted here.
  InterstitialCoffeeBreak* coffee = nullptr;
  CoffeeBreakPanelTutorial* tutorial = nullptr;
  CoffeeBreakRWButton* offer = nullptr;
  engine::Button* rwButton = nullptr;
  engine::Slider* bar = nullptr;
  engine::GameObject *coffeeIcon = nullptr, *moneyIcon = nullptr, *dim = nullptr;
  engine::Text *giftText = nullptr, *moneyText = nullptr;
  // Vectors rather than flags, so a test can tell no answer yet (empty) from one answer and from a
  // repeated one.
  std::vector<bool> ready, status;
  int completed = 0;
};

// As a base class the scene is built anew for each TEST_F. The table tests make it as a local
// instead, because they need a new one per case with the remote values set first.
class CoffeeBreakTest : public ::testing::Test, public CoffeeBreakScene {};

TEST_F(CoffeeBreakTest, WithTheDefaultSwitchesTheBarFillsTheInterstitialPlaysAndTheGiftIsPaid) {
  const int money = PrefManager::GetMoney();
  // Something that moved itself to the top of the canvas, as the tutorial's hand does.
  engine::RectTransform& hand = engine::CreateUiObject("Hand", coffee->transform().parent());
  Request();
  // The hand was created last under the same parent and so had the higher index. The panel ends up
  // above it only if the request moved the panel to the end.
  EXPECT_GT(coffee->transform().GetSiblingIndex(), hand.transform().GetSiblingIndex()) << "the break covers it";
  EXPECT_TRUE(ready.empty()) << "a loaded interstitial: the answer waits for the claim";
  EXPECT_TRUE(ContentShown() && Showing(coffeeIcon) && Showing(dim) && !Showing(moneyIcon));
  EXPECT_EQ(giftText->text(), "+100 Coin!");
  EXPECT_FALSE(offer->gameObject().activeSelf()) << "no rewarded button by default";
  EXPECT_EQ(ads.timeScale(), 0);
  EXPECT_EQ(status, std::vector<bool>{true});

  // The bar waits 0.4 s and then fills for 3 s, so it is full at 3.4 s. This looks at 3.3 s and
  // the next step at 3.5 s. The bar moves although the time scale is 0, so it can't run on scaled
  // time.
  ads.Seconds(0.4f + 3 - 0.1f);
  EXPECT_LT(bar->value(), 1);
  EXPECT_EQ(ads.network().shown(), nullptr) << "the bar fills before the interstitial";
  ads.Seconds(0.2f);
  EXPECT_EQ(ready, std::vector<bool>{true});
  ASSERT_NE(ads.network().shown(), nullptr);
  EXPECT_EQ(ads.network().shown()->format, services::AdFormat::Interstitial);
  EXPECT_EQ(completed, 0);

  // The interstitial went up at about 3.4 s and lasts 5 s. This step reaches 8.6 s, just past its
  // end.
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
  // A fill rate of 0 stops later loads from bringing an ad, but the interstitial already loaded
  // remains and has to be spent.
  ads.network().Configure([] {
    auto s = adstest::ExactNetwork();
    s.fillRate = 0;
    return s;
  }());
  // Use the loaded one up first.
  ActionManager::ShowInterstitialAd({}, {});
  // Outlasts the 5 s ad and the 0.5 s load after it, which finds nothing.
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
  // Passes the claim at about 3.4 s. With the ready flag cleared no ad goes up, so the break has
  // to end by itself within the remaining half second or so.
  ads.Seconds(4);
  EXPECT_EQ(ready, std::vector<bool>{false});
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(coffee->IsBreakRunning());
  EXPECT_EQ(PrefManager::GetMoney(), money + 100) << "the gift was promised on screen";
  EXPECT_EQ(ads.timeScale(), 1);
}

// What the player does during the break.
enum class Player {
  WaitsOut,           // lets the bar fill and the interstitial play
  WalkThroughDoubles,  // answers the walk-through with its rewarded option
  WalkThroughGoesOn,   // answers it with continue
  WatchesOffer,       // takes the panel's rewarded ad to its reward
  SkipsOffer,         // takes it and closes it early
  OfferNotReady,      // taps the offer while no rewarded ad is loaded
};

// One row of the table: the remote values and player behaviour that go in, then what the panel
// must show and what the break must have done by its end.
struct SwitchCase {
  const char* name;
  std::vector<Tandrel::RemoteKey> remote;
  bool walkThroughPlayed;
  Player player;
  // what the panel shows
  bool panel;
  // Empty means the gift is off, which also skips the check of the final gift text.
  const char* announcement;
  bool offer;
  const char* offerText;
  bool walkThrough;
  // what the break did
  int interstitials, rewardeds, paid;
  bool rewardedEvent;
  const char* toast;
};

// The panel seconds after the request, then the rest of the break as the player plays it.
void PlayBreak(CoffeeBreakScene& s, Player player, double& barAtTwoSeconds) {
  // 0.4 s of lead leaves 1.6 s of filling, so a running bar stands at 1.6 / 3, about 0.53.
  s.ads.Seconds(2);
  barAtTwoSeconds = s.bar->value();
  switch (player) {
    case Player::WaitsOut:
      // Brings the clock to 3.6 s, past the full bar at 3.4 s, and then outlasts the 5 s
      // interstitial.
      s.ads.Seconds(1.6f + 5.2f);
      break;
    case Player::WalkThroughDoubles:
    case Player::WalkThroughGoesOn:
      // No time is added for the bar here: either answer must start the interstitial at once, as
      // 5.2 s covers little more than the ad itself. The doubling option shows no rewarded ad,
      // which is why its row expects none.
      s.tutorial->OnFirstPanelClicked();
      if (player == Player::WalkThroughDoubles) s.tutorial->PanelRWButtonClicked();
      else s.tutorial->OnSecondPanelContinueButtonClicked();
      s.ads.Seconds(5.2f);
      break;
    case Player::WatchesOffer:
      s.rwButton->onClick().Invoke();
      // The reward comes at 8 s and the ad ends at 10 s. No interstitial follows, so the break
      // must be over by now.
      s.ads.Seconds(10.2f);
      break;
    case Player::SkipsOffer:
      s.rwButton->onClick().Invoke();
      // Closing after 2 s is well short of the 8 s reward, so the plain gift is due. The bar then
      // resumes from 0.53 and needs 1.4 s more.
      s.ads.Seconds(2);
      EXPECT_NEAR(s.bar->value(), barAtTwoSeconds, 1e-4) << "the bar waits while the offer's ad is up";
      s.ads.network().Close();
      s.ads.Seconds(1.6f + 5.2f);
      break;
    case Player::OfferNotReady:
      s.rwButton->onClick().Invoke();
      s.ads.Seconds(1.6f + 5.2f);
      break;
  }
}

// Counts the lines of the service's log that carry this event name. The closing quote keeps a
// longer name from matching, and a file that can't be opened gives 0.
int Sent(engine::World& world, const std::string& name) {
  std::ifstream in(world.dataFolder().Root() / "analytics" / "level.jsonl");
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find("\"name\":\"" + name + "\"") != std::string::npos;
  return n;
}

TEST(CoffeeBreakSwitchTest, EachSwitchAndEachAnswerOfThePlayerEndsTheBreakAsSet) {
  const auto off = [](const char* key) { return Tandrel::RemoteKey{key, "false"}; };
  const auto on = [](const char* key) { return Tandrel::RemoteKey{key, "true"}; };
  const char* kPanel = "coffee_break_panel_status";
  const char* kGift = "coffee_break_gift_status";
  const char* kOffer = "coffee_break_rw_button_status";
  const char* kBar = "coffee_break_loading_bar_status";
  // The walk-through needs three things together: the offer on, the loading bar off and no earlier
  // walk-through. The rows with a true `walkThroughPlayed` rule it out that way, and one row does
  // so by turning the loading bar on.
  const SwitchCase cases[] = {
      {"panel off: the interstitial at once, no gift", {off(kPanel)}, false, Player::WaitsOut,
       false, "", false, "", false, 1, 0, 0, false, ""},
      {"gift off: no announcement, nothing paid", {off(kGift)}, false, Player::WaitsOut,
       true, "", false, "", false, 1, 0, 0, false, ""},
      {"gift rounded to its step", {{"coffee_break_gift_amount", "103"}}, false, Player::WaitsOut,
       true, "+105 Coin!", false, "", false, 1, 0, 105, false, ""},
      {"first break with the offer: the walk-through, doubled", {on(kOffer)}, false, Player::WalkThroughDoubles,
       true, "+100 Coin!", true, "Watch & get 200", true, 1, 0, 200, false, ""},
      {"first break with the offer: the walk-through, continued", {on(kOffer)}, false, Player::WalkThroughGoesOn,
       true, "+100 Coin!", true, "Watch & get 200", true, 1, 0, 100, false, ""},
      {"the loading bar on: no walk-through; the offer watched, tripled",
       {on(kOffer), on(kBar), {"coffee_break_rw_button_multiplier", "3"}}, false, Player::WatchesOffer,
       true, "+100 Coin!", true, "Watch & get 300", false, 0, 1, 300, true, ""},
      {"a later break: the offer skipped, the plain gift after the interstitial", {on(kOffer)}, true,
       Player::SkipsOffer, true, "+100 Coin!", true, "Watch & get 200", false, 1, 1, 100, false, ""},
      {"the offer not ready: a notice, the break goes on", {on(kOffer)}, true, Player::OfferNotReady,
       true, "+100 Coin!", true, "Watch & get 200", false, 1, 0, 100, false, "Ad is not ready!"},
      // Values a mistyped configuration pushes: a gift or multiplier that would take money away or
      // overflow it is brought back into range.
      {"a negative gift pays nothing", {{"coffee_break_gift_amount", "-2147483648"}}, false, Player::WaitsOut,
       true, "+0 Coin!", false, "", false, 1, 0, 0, false, ""},
      {"a negative gift with the offer watched pays nothing",
       {{"coffee_break_gift_amount", "-100"}, on(kOffer)}, true, Player::WatchesOffer,
       true, "+0 Coin!", true, "Watch & get 0", false, 0, 1, 0, true, ""},
      {"the largest gift, doubled, is the cap doubled",
       {{"coffee_break_gift_amount", "2147483647"}, on(kOffer)}, true, Player::WatchesOffer,
       true, "+1000000 Coin!", true, "Watch & get 2000000", false, 0, 1, 2000000, true, ""},
      {"the largest multiplier is the cap", {on(kOffer), {"coffee_break_rw_button_multiplier", "2147483647"}}, true,
       Player::WatchesOffer, true, "+100 Coin!", true, "Watch & get 10000", false, 0, 1, 10000, true, ""},
      {"the smallest multiplier is one", {on(kOffer), {"coffee_break_rw_button_multiplier", "-2147483648"}}, true,
       Player::WatchesOffer, true, "+100 Coin!", true, "Watch & get 100", false, 0, 1, 100, true, ""},
      {"a negative multiplier is one", {on(kOffer), {"coffee_break_rw_button_multiplier", "-3"}}, true,
       Player::WatchesOffer, true, "+100 Coin!", true, "Watch & get 100", false, 0, 1, 100, true, ""},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the scene, whose world reads these values, and being declared first it is
    // also destroyed after it.
    adstest::FetchedValues values(c.remote);
    CoffeeBreakScene s;
    Tandrel::AnalyticsInit::Instance().Initialize();
    while (!services::AnalyticsServices::Of(*s.ads.world).level.IsInitialized()) s.ads.world->Step();
    if (c.walkThroughPlayed) PrefManager::SetCoffeeBreakPanelTutoPlayed(true);
    std::string toast;
    ActionManager::ShowToastMessage.Add([&toast](const std::string& m) { toast = m; });
    if (c.player == Player::OfferNotReady) {
      // An earlier rewarded ad used the loaded one and its reloads fail.
      s.ads.network().FailNextLoads(services::AdFormat::Rewarded, 10);
      ActionManager::ShowRewardedAd({}, {}, false);
      s.ads.Seconds(0.1f);
      s.ads.network().Close();
      s.ads.Seconds(0.1f);
    }
    const int money = PrefManager::GetMoney();

    s.Request();
    EXPECT_EQ(s.ContentShown(), c.panel);
    if (c.panel) {
      EXPECT_EQ(s.giftText->text(), c.announcement);
      EXPECT_EQ(s.offer->gameObject().activeSelf(), c.offer);
      if (c.offer) {
        EXPECT_EQ(s.offer->infoText->text(), c.offerText);
      }
      // ShownPanel() is the index of the panel on screen, 0 for the first, and -1 when there is
      // none.
      EXPECT_EQ(s.tutorial->ShownPanel() == 0, c.walkThrough);
    }
    double bar = 0;
    PlayBreak(s, c.player, bar);
    if (c.panel) {
      EXPECT_NEAR(bar, c.walkThrough ? 0.2 : 1.6 / 3, 0.02) << "the walk-through stops the bar at a fifth";
    }

    // The text is rewritten to the sum really paid: the tripled row opens with "+100 Coin!" and
    // ends with "+300 Coin!".
    if (c.panel && *c.announcement) {
      EXPECT_EQ(s.giftText->text(), "+" + std::to_string(c.paid) + " Coin!") << "the gift announced as paid";
    }
    EXPECT_EQ(s.Shows("interstitial"), c.interstitials);
    EXPECT_EQ(s.Shows("rewarded"), c.rewardeds + (c.player == Player::OfferNotReady));
    EXPECT_EQ(PrefManager::GetMoney(), money + c.paid);
    // Holds also where the offer was watched and no interstitial played: the break still reports
    // its end, and `inter_callback` is still sent.
    EXPECT_EQ(s.completed, 1) << "the clock is told once";
    EXPECT_EQ(Sent(*s.ads.world, "inter_callback"), 1);
    EXPECT_EQ(Sent(*s.ads.world, "coffee_break_rw_process_completed"), c.rewardedEvent ? 1 : 0);
    EXPECT_EQ(toast, c.toast);
    EXPECT_FALSE(s.coffee->IsBreakRunning());
    EXPECT_FALSE(s.ContentShown());
    EXPECT_EQ(s.status, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.ads.timeScale(), 1) << "every pause is released";

    if (c.panel) {
      s.Request();
      EXPECT_EQ(s.tutorial->ShownPanel(), -1) << "the walk-through is played once";
      EXPECT_TRUE(s.ContentShown());
    }
  }
}

TEST(CoffeeBreakGiftTest, GiftsRoundToTheNearestStepTiesToTheEvenQuotient) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // 103 / 5 is 20.6, so 21 steps give 105. 15 / 10 and 25 / 10 are ties, and both go to the even
  // quotient 2, giving 20. A step of 0 leaves the amount as it is. For kMax by 10 the nearer
  // multiple, 2147483650, overflows, so 2147483640 is taken.
  struct Case {
    int amount, step, expected;
  } cases[] = {{100, 5, 100},  {103, 5, 105},        {102, 5, 100},         {7, 5, 5},   {8, 5, 10},
               {15, 10, 20},   {25, 10, 20},         {0, 5, 0},             {42, 0, 42}, {-7, 5, -5},
               {-8, 5, -10},   {-25, 10, -20},       {1'000'002, 5, 1'000'000},
               // at the integer's limits the nearer multiple does not fit: the next one inwards
               {kMax, 5, 2147483645}, {kMax, 10, 2147483640}, {kMin, 5, -2147483645}, {kMin, 10, -2147483640},
               {kMax, kMax, kMax},    {kMin, kMax, -kMax}};
  for (const Case& c : cases)
    EXPECT_EQ(InterstitialCoffeeBreak::RoundGift(c.amount, c.step), c.expected) << c.amount << " by " << c.step;
}

TEST(CoffeeBreakFillTest, AFillTimeOutOfRangeStillEndsTheBreak) {
  // Each limit is the 0.4 s lead, the longest fill allowed for, and 5.5 s for the 5 s interstitial
  // with some slack. Huge and infinite values get 60 s, not-a-number the usual 3 s, and a negative
  // value no fill time.
  struct Case {
    const char* value;
    float endsWithin;  // seconds from the request
  } cases[] = {{"1e30", 0.4f + 60 + 5.5f}, {"inf", 0.4f + 60 + 5.5f}, {"nan", 0.4f + 3 + 5.5f}, {"-3", 0.4f + 5.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    adstest::FetchedValues values(std::vector<Tandrel::RemoteKey>{{"interstitial_fill_time", c.value}});
    CoffeeBreakScene s;
    const int money = PrefManager::GetMoney();
    s.Request();
    // Without this, a break that never started would pass the check below.
    ASSERT_TRUE(s.coffee->IsBreakRunning());
    s.ads.Seconds(c.endsWithin);
    EXPECT_FALSE(s.coffee->IsBreakRunning()) << "the game is held behind the panel";
    EXPECT_EQ(PrefManager::GetMoney(), money + 100);
    EXPECT_EQ(s.ads.timeScale(), 1);
  }
}

TEST(CoffeeBreakGiftTest, AMultipliedGiftStopsAtTheIntegersLimits) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // The sign of the true product picks the limit: kMin times kMin is positive and stops at kMax,
  // kMax times kMin stops at kMin. kMin times -1 is one more than an int holds, so it gives kMax
  // as well.
  struct Case {
    int gift, multiplier, expected;
  } cases[] = {{100, 2, 200}, {100, 1, 100},  {0, 100, 0},       {kMax, 2, kMax},   {kMax, kMax, kMax},
               {kMin, 2, kMin}, {kMin, kMin, kMax}, {kMax, kMin, kMin}, {kMin, -1, kMax}, {-5, 3, -15}};
  for (const Case& c : cases)
    EXPECT_EQ(InterstitialCoffeeBreak::MultipliedGift(c.gift, c.multiplier), c.expected)
        << c.gift << " times " << c.multiplier;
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
  // Checked before the start so that the true value afterwards must come from StartTutorial(),
  // which marks the walk-through as played when it opens, not when it is answered.
  EXPECT_FALSE(PrefManager::IsCoffeeBreakPanelTutoPlayed());
  tutorial.StartTutorial();
  EXPECT_EQ(tutorial.ShownPanel(), 0);
  EXPECT_TRUE(PrefManager::IsCoffeeBreakPanelTutoPlayed());
  tutorial.OnFirstPanelClicked();
  EXPECT_EQ(tutorial.ShownPanel(), 1);
  tutorial.PanelRWButtonClicked();
  EXPECT_EQ(tutorial.ShownPanel(), -1);
  EXPECT_EQ(rw, 1);
  // A second run, started by hand, takes the other way out of the second panel and raises the
  // continue event.
  tutorial.StartTutorial();
  tutorial.OnFirstPanelClicked();
  tutorial.OnSecondPanelContinueButtonClicked();
  EXPECT_EQ(cont, 1);
}

}  // namespace
