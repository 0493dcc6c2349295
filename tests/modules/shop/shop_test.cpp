/*
 * Builds the shop with its three device layouts and drives it as a player would, through button
 * clicks and the shop status event. Two of the layouts are gone after the first frame, so the
 * tests reach the remaining one through Kept. Ads, analytics, toasts and the freeze of game time
 * are replaced by handlers that record what the shop asked for. These hooks are static, which is
 * why TearDown has to clear them before the next fixture is used. The last tests cover the ticket
 * hint and the currency helpers in worlds of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/PrefManager.h"
#include "modules/Shop/Hand.h"
#include "modules/Shop/ShopAnalytics.h"
#include "modules/Shop/ShopButtons.h"
#include "modules/Shop/ShopController.h"
#include "modules/Shop/ShopManager.h"
#include "modules/Shop/ShopMoney.h"
#include "modules/Shop/ShopTabButton.h"
#include "modules/Shop/ShopTickets.h"
#include "services/haptics/Haptics.h"

using Tandrel::ActionManager;
using Tandrel::PrefManager;

namespace {

// The result of Parse is used unchecked, so the text must be one it accepts: a name such as "tall"
// or a size such as "720x1280@320".
engine::WorldConfig On(const char* device) {
  engine::WorldConfig config;
  config.screen = *engine::ScreenProfile::Parse(device);
  return config;
}

// One layout as the scene builds it: two tabs, the money and ticket areas, the tinted images.
struct LayoutParts {
  // For the two layouts that are removed, these pointers are dead once SetUp has returned. Only
  // the id may be used to ask about them.
  engine::GameObject* panel = nullptr;
  // read back after the panel may be gone
  engine::ObjectId panelId{};
  ShopController* controller = nullptr;
  ShopTabButton* ticketTab = nullptr;
  ShopTabButton* moneyTab = nullptr;
  ShopMoneyButtonArea* moneyArea = nullptr;
  TicketButtonArea* ticketArea = nullptr;
  engine::Text* giftLabel = nullptr;
};

// The members are public because the layout test makes its own fixture objects and calls SetUp and
// TearDown on them from outside.
class ShopTest : public ::testing::Test {
 public:
  explicit ShopTest(const char* device = "phone") : world(On(device)) {}

  void SetUp() override {
    services::Haptics::Reset();
    // Each event is also checked for carrying the player's current level.
    ShopAnalytics::observer = [this](const std::string& name, int level) {
      events.push_back(name);
      EXPECT_EQ(level, PrefManager::GetLevel());
    };
    // Keeps a balance: plus one for a freeze, minus one for a release. Game time really stands
    // still while it is above zero, so the shop's animations have to finish without it.
    ActionManager::ChangeTimeScaleStatus.Add([this](bool stop) {
      freezes += stop ? 1 : -1;
      engine::Time::SetTimeScale(freezes > 0 ? 0 : 1);
    });
    ActionManager::ShowToastMessage.Add([this](const std::string& m) { toasts.push_back(m); });
    // Answers at once, inside the click: first whether an ad is ready, and the result only if it
    // is. Tests can therefore check money and toasts right after Press, without a frame.
    ActionManager::ShowRewardedAd.Add(
        [this](const std::function<void(bool)>& ready, const std::function<void(RewardedAdResult, EventSourceType)>& done,
               bool useTicket) {
          EXPECT_FALSE(useTicket) << "the shop never pays with a ticket";
          ready(adReady);
          if (adReady) done(adResult, adSource);
        });
    // The lists are indexed by tab type. Entry 0 belongs to no tab, entry 1 to tickets and entry 2
    // to money, as the checks for colour 2 and "sky_money" rely on.
    colors.tabColors = {engine::Color::White(), engine::Color::FromHex("#FF0000"), engine::Color::FromHex("#00FF00")};
    colors.skyColors = colors.tabColors;
    sprites.tabBackGround = {"none", "sky_tickets", "sky_money"};
    data.shopColors = &colors;
    data.shopSprites = &sprites;
    data.dataManager = &files;

    // Held until the manager knows its panels and data, since the layouts are wired piece by
    // piece.
    world.SuspendAwake();
    engine::RectTransform& root = engine::CreateUiObject("Shop", nullptr);
    for (PhonePanelType type : {PhonePanelType::LowPhone, PhonePanelType::HighPhone, PhonePanelType::Ipad})
      layouts.push_back(Layout(root.transform(), type));
    manager = &root.gameObject().AddComponent<ShopManager>();
    manager->shopDataManager = &data;
    manager->systemControlManager = &device;
    for (const LayoutParts& l : layouts)
      manager->panels.push_back({static_cast<PhonePanelType>(&l - layouts.data()), l.panel});
    // Stands outside the shop's root, so it remains when layouts are removed and can be pressed
    // while the shop is closed.
    engine::RectTransform& count = engine::CreateUiObject("Ticket Count", nullptr);
    ticketLabel = &count.gameObject().AddComponent<engine::Text>();
    count.gameObject().AddComponent<engine::Button>();
    count.gameObject().AddComponent<TicketTextController>();
    world.ResumeAwake();
    // The unused layouts are gone after this frame.
    world.Step();
  }
  void TearDown() override {
    // The observer captured this fixture and must not be called after it.
    ShopAnalytics::observer = nullptr;
    ActionManager::ClearActionManagerData();
    // A test may have switched haptics off or played some; both would show in the next one.
    services::Haptics::Reset();
  }

  LayoutParts Layout(engine::Transform& root, PhonePanelType type) {
    LayoutParts p;
    engine::RectTransform& panel = engine::CreateUiObject("Layout " + std::to_string(static_cast<int>(type)), &root);
    p.panel = &panel.gameObject();
    p.panelId = p.panel->Id();
    p.controller = &panel.gameObject().AddComponent<ShopController>();
    p.controller->shopDataManager = &data;
    p.controller->backgroundImage = {&panel.gameObject().AddComponent<engine::Image>()};
    // The resting place is y = 0 and the selected place y = 30, at the same x. A slide is
    // therefore visible in y alone.
    auto tab = [&](ShopTabButtonTypes t, float x) {
      engine::RectTransform& rect = engine::CreateUiObject("Tab", &panel.transform());
      rect.SetAnchoredPosition({x, 0});
      rect.gameObject().AddComponent<engine::Image>();
      rect.gameObject().AddComponent<engine::Button>();
      auto& button = rect.gameObject().AddComponent<ShopTabButton>();
      button.tabType = t;
      button.activeAnchorPos = {x, 30, 0};
      button.buttonSprites = {"selected", "normal"};
      return &button;
    };
    p.ticketTab = tab(ShopTabButtonTypes::Ticket, -200);
    p.moneyTab = tab(ShopTabButtonTypes::Money, 200);
    engine::RectTransform& box = engine::CreateUiObject("Box", &panel.transform());
    p.controller->bottomImage = &box.gameObject().AddComponent<engine::Image>();
    engine::RectTransform& money = engine::CreateUiObject("Money", &box.transform());
    // The button goes on the same object as the area, because Press looks for it there.
    money.gameObject().AddComponent<engine::Button>();
    p.giftLabel = &engine::CreateUiObject("Gift", &money.transform()).gameObject().AddComponent<engine::Text>();
    p.moneyArea = &money.gameObject().AddComponent<ShopMoneyButtonArea>();
    p.moneyArea->moneyTextGUI = p.giftLabel;
    engine::RectTransform& tickets = engine::CreateUiObject("Tickets", &box.transform());
    tickets.gameObject().AddComponent<engine::Button>();
    p.ticketArea = &tickets.gameObject().AddComponent<TicketButtonArea>();
    p.controller->moneyBottomArea = &money.gameObject();
    p.controller->ticketBottomArea = &tickets.gameObject();
    return p;
  }

  const LayoutParts& Kept() const {
    // Compares with the manager's active panel on each call, so it follows the manager's choice. A
    // miss records a failure, and the first layout is returned only because a reference has to be.
    for (const LayoutParts& l : layouts)
      if (manager->activePanel == l.panel) return l;
    ADD_FAILURE() << "no layout kept";
    return layouts.front();
  }
  void Press(engine::Component& c) { c.GetComponent<engine::Button>()->onClick().Invoke(); }
  // Opening and closing go through the shared status event, not through the manager, so the shop's
  // own listener is part of each test.
  void Open() { ActionManager::OnShopStatusChanged(CallbackStatus::Start); }
  void Close() { ActionManager::OnShopStatusChanged(CallbackStatus::Complete); }

  engine::World world;
  Tandrel::SystemControlManager device;
  Tandrel::DataManager files;
  ShopColors colors;
  ShopSprites sprites;
  ShopDataManager data;
  std::vector<LayoutParts> layouts;
  ShopManager* manager = nullptr;
  engine::Text* ticketLabel = nullptr;
  bool adReady = true;
  RewardedAdResult adResult = RewardedAdResult::Succeeded;
  EventSourceType adSource = EventSourceType::Advertisement;
  int freezes = 0;
  std::vector<std::string> events;
  std::vector<std::string> toasts;
};

TEST(ShopLayouts, OnlyTheLayoutOfTheDeviceRemains) {
  const std::pair<const char*, PhonePanelType> cases[] = {{"phone", PhonePanelType::LowPhone},
                                                          {"720x1280@320", PhonePanelType::LowPhone},
                                                          {"tall", PhonePanelType::HighPhone},
                                                          {"tablet", PhonePanelType::Ipad}};
  for (auto [profile, expected] : cases) {
    // A fixture made by the framework takes no argument, so this one is made by hand for each
    // device. TestBody is pure virtual in the base and needs an empty body.
    struct Fixture : ShopTest {
      explicit Fixture(const char* d) : ShopTest(d) {}
      void TestBody() override {}
    } f(profile);
    // Nobody calls SetUp and TearDown for an object made by hand. Without the TearDown below,
    // static handlers would still point at this fixture in the next pass.
    f.SetUp();
    SCOPED_TRACE(profile);
    for (size_t i = 0; i < f.layouts.size(); ++i) {
      const bool kept = static_cast<PhonePanelType>(i) == expected;
      // Asks by id, since the pointers of removed layouts can't be read.
      EXPECT_EQ(engine::Object::Resolve(f.layouts[i].panelId) != nullptr, kept) << i;
    }
    EXPECT_EQ(f.manager->activePanel == f.layouts[static_cast<size_t>(expected)].panel, true);
    f.TearDown();
  }
}

TEST_F(ShopTest, OpeningFreezesOnceAndShowsTheOpeningTab) {
  EXPECT_FALSE(Kept().panel->activeSelf());
  Open();
  Open();  // pressed twice in one frame
  world.Step();
  EXPECT_TRUE(Kept().panel->activeSelf());
  // The second Open must not add a freeze. If it did, one Close would leave the game standing
  // still; likewise the second Close must not take the balance below zero.
  EXPECT_EQ(freezes, 1);
  EXPECT_EQ(Kept().controller->selectedTab(), ShopTabButtonTypes::Money);
  EXPECT_TRUE(Kept().controller->moneyBottomArea->activeSelf());
  EXPECT_FALSE(Kept().controller->ticketBottomArea->activeSelf());
  Close();
  Close();
  EXPECT_FALSE(Kept().panel->activeSelf());
  EXPECT_EQ(freezes, 0);
  // One event for each real change, although each request was sent twice.
  EXPECT_EQ(events, (std::vector<std::string>{"shop_active_event", "shop_deactive_event"}));
  EXPECT_EQ(services::Haptics::PlayedCount(), 0) << "the automatic selection plays no haptic";

  Open();
  // The shop is still open here and gets no Close, so the release has to come from its
  // destruction.
  world.Destroy(&manager->gameObject());
  world.Step();
  EXPECT_EQ(freezes, 0) << "a shop that goes while open releases its freeze";
}

TEST_F(ShopTest, FreeMoneyAndFreeTicketThroughRewardedAds) {
  PrefManager::SetMoney(50);
  Open();
  world.Step();
  // The label shows the size of the gift, which the sums below use: 50 + 1000 = 1050, then 1050 +
  // 1000 = 2050.
  EXPECT_EQ(Kept().giftLabel->text(), "1000");
  struct Case {
    bool ready;
    RewardedAdResult result;
    EventSourceType source;
    int money;
    const char* event;
    const char* toast;
  } cases[] = {
      {true, RewardedAdResult::Succeeded, EventSourceType::Advertisement, 1050, "free_shop_money_button_rw", nullptr},
      {true, RewardedAdResult::Succeeded, EventSourceType::Ticket, 2050, "free_shop_money_button_ticket", nullptr},
      {true, RewardedAdResult::Skipped, EventSourceType::Advertisement, 2050, nullptr, "Ad is not completed!"},
      {false, RewardedAdResult::Failed, EventSourceType::Advertisement, 2050, nullptr, "Ad is not ready!"},
  };
  for (const Case& c : cases) {
    events.clear();
    toasts.clear();
    adReady = c.ready;
    adResult = c.result;
    adSource = c.source;
    Press(*Kept().moneyArea);
    EXPECT_EQ(PrefManager::GetMoney(), c.money);
    EXPECT_EQ(events, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
    EXPECT_EQ(toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
  }

  adReady = true;
  adResult = RewardedAdResult::Succeeded;
  events.clear();
  // The label changes within the click, from "0" to "1", without a frame in between.
  EXPECT_EQ(ticketLabel->text(), "0");
  Press(*Kept().ticketArea);
  EXPECT_EQ(PrefManager::AdvertisementTicket(), 1);
  EXPECT_EQ(ticketLabel->text(), "1");
  EXPECT_EQ(events, std::vector<std::string>{"free_ticket_button_rw"});
  // Here the ad was ready but failed, so the result does arrive and must not add a ticket.
  adResult = RewardedAdResult::Failed;
  Press(*Kept().ticketArea);
  EXPECT_EQ(PrefManager::AdvertisementTicket(), 1);
}

TEST_F(ShopTest, TicketCountOpensTheTicketTabAndItStaysTheOpeningTab) {
  Press(*ticketLabel);
  world.Step();
  // The direct access event comes before the opening event, so the click reports itself first and
  // then opens the shop.
  EXPECT_EQ(events, (std::vector<std::string>{"shop_direct_access_event_ticket", "shop_active_event"}));
  EXPECT_TRUE(Kept().panel->activeSelf());
  EXPECT_EQ(Kept().controller->selectedTab(), ShopTabButtonTypes::Ticket);
  EXPECT_TRUE(Kept().controller->ticketBottomArea->activeSelf());
  Close();
  // A plain Open would show the money tab in a new shop. It shows tickets here because the earlier
  // choice outlives the close.
  Open();  // through the shop button
  world.Step();
  EXPECT_EQ(Kept().controller->selectedTab(), ShopTabButtonTypes::Ticket);
  EXPECT_EQ(freezes, 1);
}

TEST_F(ShopTest, TappedTabsSendTheirEventPlayTheHapticAndSlide) {
  Open();
  world.Step();
  // Drops the opening event, so the list holds just the two taps.
  events.clear();
  Press(*Kept().ticketTab);
  world.StepSeconds(0.1f);
  // The ticket tab is still sliding at this point. Its slide has to be turned back, or it would
  // end at y = 30 alongside the money tab.
  Press(*Kept().moneyTab);  // within 0.2 s of the first
  EXPECT_EQ(events, (std::vector<std::string>{"shop_ticket_tab_event", "shop_money_tab_event"}));
  EXPECT_EQ(services::Haptics::PlayedCount(services::HapticPreset::SoftImpact), 2);
  world.StepSeconds(0.5f);
  auto y = [](ShopTabButton* t) { return t->GetComponent<engine::RectTransform>()->anchoredPosition().y; };
  EXPECT_FLOAT_EQ(y(Kept().ticketTab), 0) << "back at its normal place";
  EXPECT_FLOAT_EQ(y(Kept().moneyTab), 30) << "at its selected place";
  EXPECT_EQ(Kept().moneyTab->GetComponent<engine::Image>()->sprite(), "selected");
  EXPECT_EQ(Kept().ticketTab->GetComponent<engine::Image>()->sprite(), "normal");
  EXPECT_EQ(Kept().controller->bottomImage->color(), colors.GetTabBoxColor(2)) << "even while game time is frozen";
  EXPECT_EQ(Kept().controller->backgroundImage[0]->sprite(), "sky_money");

  services::Haptics::SetHapticsActive(false);  // vibration switched off
  Press(*Kept().ticketTab);
  // The total stays at 2: the tab can still be pressed, but no haptic is counted.
  EXPECT_EQ(services::Haptics::PlayedCount(), 2);
}

TEST_F(ShopTest, FirstStartWritesAnEmptyShopRecord) {
  EXPECT_TRUE(std::filesystem::exists(world.dataFolder().Root() / "ShopData.json"));
  ASSERT_TRUE(data.shopData.has_value());
  ActionManager::GetShopData();
  EXPECT_EQ(ActionManager::GetShopData(), &data);
  // The record is in memory after the start that wrote it. A second Init finds the file and leaves
  // shopData without a value.
  data.Init();  // the next start finds the file
  EXPECT_FALSE(data.shopData.has_value());
}

TEST(TicketHint, ShownOnceAndTheListMovesBack) {
  // The first pass has not seen the hint and the second has. Each gets its own world, and the flag
  // is set before the area wakes and reads it.
  for (int hintSeen : {0, 1}) {
    engine::World world;
    // The name has to equal the text given to the hand field below, as that is how the area finds
    // the template.
    world.templates().Register("Hand", [](engine::World&) -> engine::GameObject& {
      engine::RectTransform& rect = engine::CreateUiObject("Hand", nullptr);
      rect.gameObject().AddComponent<ShopHand>();
      return rect.gameObject();
    });
    world.prefs().SetInt(TicketBotArea::PREF_KEY, hintSeen);
    world.SuspendAwake();
    engine::RectTransform& area = engine::CreateUiObject("Ticket Area", nullptr);
    auto& bar = engine::CreateUiObject("Bar", &area.transform()).gameObject().AddComponent<engine::Scrollbar>();
    bar.SetValueWithoutNotify(1);
    area.gameObject().AddComponent<TicketBotArea>().hand = "Hand";
    world.ResumeAwake();
    world.Step();
    SCOPED_TRACE(hintSeen);
    const bool shown = hintSeen == 0;
    // The hand is looked for among the children of the area, so it must have been placed under it.
    EXPECT_EQ(area.gameObject().GetComponentInChildren<ShopHand>() != nullptr, shown);
    world.StepSeconds(1.5f);
    // With the hint the bar runs from 1 to 0 by 1.5 s and is back at 1 by 3.2 s. Without it the
    // bar stays at 1, so the end value alone would not tell the two apart.
    EXPECT_NEAR(bar.value(), shown ? 0.0f : 1.0f, 0.02f) << "scrolled to the end, half way through";
    world.StepSeconds(1.7f);
    EXPECT_FLOAT_EQ(bar.value(), 1);
    EXPECT_EQ(area.gameObject().GetComponentInChildren<ShopHand>(), nullptr);
    // Holds in both passes: showing the hint sets the flag, and the second pass began with it set.
    EXPECT_EQ(world.prefs().GetInt(TicketBotArea::PREF_KEY, 0), 1);
    ActionManager::ClearActionManagerData();
  }
}

TEST(Currencies, GoldIsTheMoneyAndOtherTypesHaveNothing) {
  engine::World world;
  PrefManager::SetMoney(40);
  PrefManager::SetDiamond(7);
  int moneyEvents = 0, diamondEvents = 0;
  // A token names a listener, so that one can be removed later without touching the others.
  Tandrel::ListenerToken money = Tandrel::ListenerToken::New(), diamond = Tandrel::ListenerToken::New();
  Tandrel::QuarnUtil::AddCurrencyListener(CurrencyType::Gold, money, [&] { ++moneyEvents; });
  Tandrel::QuarnUtil::AddCurrencyListener(CurrencyType::Diamond, diamond, [&] { ++diamondEvents; });
  // A balance equal to the price is enough: 40 gold affords 40, 7 diamonds do not. Types without a
  // balance read as 0.
  struct Case {
    CurrencyType type;
    int balance;
    bool affordsForty;
  } cases[] = {{CurrencyType::Gold, 40, true}, {CurrencyType::Diamond, 7, false}, {CurrencyType::None, 0, false},
               {CurrencyType::MenuXP, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Tandrel::QuarnUtil::GetCurrency(c.type), c.balance);
    EXPECT_EQ(Tandrel::QuarnUtil::HasEnoughCurrency(c.type, 40), c.affordsForty);
    // Takes 5 from each type in turn: gold goes from 40 to 35 and diamonds from 7 to 2. For None
    // and MenuXP the call must change neither balance and raise neither event, which the counts of
    // 1 confirm.
    Tandrel::QuarnUtil::ChangeCurrency(c.type, -5);
  }
  EXPECT_EQ(PrefManager::GetMoney(), 35);
  EXPECT_EQ(PrefManager::GetDiamond(), 2);
  EXPECT_EQ(moneyEvents, 1);
  EXPECT_EQ(diamondEvents, 1);
  Tandrel::QuarnUtil::RemoveCurrencyListener(CurrencyType::Gold, money);
  // Changes the money after its listener has left, so the count must stay at 1.
  PrefManager::ChangeMoney(1);
  EXPECT_EQ(moneyEvents, 1);
  EXPECT_EQ(Tandrel::QuarnUtil::GetCurrencyType(CurrencyGiftType::Diamond), CurrencyType::Diamond);
  // A gift type cast from a bare number with no matching currency gives None.
  EXPECT_EQ(Tandrel::QuarnUtil::GetCurrencyType(static_cast<CurrencyGiftType>(5)), CurrencyType::None);
  ActionManager::ClearActionManagerData();
}

}  // namespace
