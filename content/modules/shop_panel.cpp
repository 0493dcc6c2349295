/*
 * Builds the shop as UI objects in three complete layouts and registers the template of the
 * scroll-hint hand. BuildShop loads the shop data with its colours and sprites, then has Layout
 * build the entries of kLayouts and gives the results to the manager. A layout is a column in the
 * safe area with money display, exit button, title and tabs above a box; the box holds the money
 * and the ticket content on top of each other, one of them active at the start. Behaviour is left
 * to the components added here, which get their texts, buttons and number format as fields.
 */
#include "content/modules/shop_panel.h"

#include <string>

#include "content/modules/module_kit.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "modules/Shop/Hand.h"
#include "modules/Shop/ShopButtons.h"
#include "modules/Shop/ShopController.h"
#include "modules/Shop/ShopManager.h"
#include "modules/Shop/ShopMoney.h"
#include "modules/Shop/ShopTabButton.h"
#include "modules/Shop/ShopTickets.h"
#include "modules/Shop/ShopTypes.h"

namespace content::modules {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;
using Tandrel::TextName;
using ui::Palette;

// What differs between the three layouts, in canvas units (phone 1080 x 1920, tall phone
// 1080 x 2340, tablet 1440 x 1920).
struct ShopLayout {
  PhonePanelType type;
  const char* name;
  float width;          // of the shop's column
  float topGap;         // from the safe area's top to the money area
  float tabsGap;        // from the money area to the tabs
  float boxHeight;      // the tab content box
  int titleSize;
};

// The heights have to fit the screen. The box starts at topGap + 150 + tabsGap + 120 + 150, which
// is 490 for LowPhone, and ends at 490 + 1080 = 1570 of 1920; for HighPhone it ends at 550 + 1340
// = 1890 of 2340.
constexpr ShopLayout kLayouts[] = {
    {PhonePanelType::LowPhone, "Shop LowPhone", 1000, 30, 40, 1080, 80},
    {PhonePanelType::HighPhone, "Shop HighPhone", 1000, 60, 70, 1340, 84},
    {PhonePanelType::Ipad, "Shop Ipad", 1100, 30, 40, 1080, 88},
};

constexpr float kTopHeight = 150;
constexpr float kTabHeight = 150;
// How far the selected tab stands above its resting y of 0.
constexpr float kTabRise = 24;

void MoneyTop(engine::Transform& column, const ShopLayout& l, const NumberFormat& format) {
  RectTransform& top = ui::Place("Money Top Area", column, {0, 1}, {0, -l.topGap}, {470, kTopHeight});
  ui::Fill(top, Palette::Navy());
  constexpr float kDollarSize = 110;
  // x is meant for the coin's middle, as the pivot is moved there below: 20 + 110 / 2 = 75 puts
  // its left edge 20 units inside the area.
  RectTransform& dollar =
      ui::Place("Dollar", top.transform(), {0, 0.5f}, {20 + kDollarSize / 2, 0}, {kDollarSize, kDollarSize});
  // It spins about its upright axis: turning about its own middle keeps it in the area.
  dollar.SetPivot({0.5f, 0.5f});
  ui::Label(dollar, "\xE2\xAC\xA4", 100, Palette::Gold());
  ui::LabelIn(dollar.transform(), "Mark", "$", 60, Palette::NavySolid());
  RectTransform& amount = ui::Place("Amount", top.transform(), {1, 0.5f}, {-24, 0}, {310, 120});
  engine::Text& text = ui::Label(amount, "{V}", 72, Palette::Gold(), true, engine::TextAnchor::MiddleRight);
  auto& area = top.gameObject().AddComponent<ShopMoneyTopArea>();
  area.dollarGO = &dollar.gameObject();
  area.moneyText = &text;
  area.numberFormat = format;
}

// x serves both as resting place and in activeAnchorPos, so a selected tab moves straight up. At
// -250 and 250 with a width of 470 the two tabs leave 30 between them. The sprite pair is ordered
// selected, then normal, and its names must match the looks.
ShopTabButton& Tab(engine::Transform& row, ShopTabButtonTypes type, float x, TextName caption) {
  RectTransform& rect = ui::Place(std::string("Tab ") + ToString(type), row, {0.5f, 0}, {x, 0}, {470, kTabHeight});
  engine::Image& image = ui::Fill(rect, Color::FromHex("#DCE3F0"), true);
  rect.gameObject().AddComponent<engine::Button>();
  LocalLabel(ui::Stretch("Caption", rect.transform(), 12), caption, 60, Palette::Ink());
  auto& look = rect.gameObject().AddComponent<SpriteLook>();
  look.image = &image;
  look.looks = {{"tab_selected", {Color::White(), ""}}, {"tab_normal", {Color::FromHex("#C9D2E3"), ""}}};
  auto& tab = rect.gameObject().AddComponent<ShopTabButton>();
  tab.tabType = type;
  tab.activeAnchorPos = {x, kTabRise, 0};
  tab.buttonSprites = {"tab_selected", "tab_normal"};
  return tab;
}

engine::Button& AdButton(engine::Transform& parent, const std::string& name, Vec2 position, Vec2 size) {
  RectTransform& rect = ui::Place(name, parent, {0.5f, 0}, position, size);
  engine::Button& button = ui::ButtonBox(rect, Palette::Green(), "", 40);
  ui::Label(ui::Place("Play", rect.transform(), {0, 0.5f}, {20, 0}, {90, 110}), "\xE2\x96\xB6", 64, Color::White(), false);
  // The 140 is made up of the play sign's margin and width, a gap and the right margin: 20 + 90 +
  // 10 + 20. A 640 wide button thus gets a 500 wide caption, from 120 to 620.
  LocalLabel(ui::Place("Caption", rect.transform(), {1, 0.5f}, {-20, 0}, {size.x - 140, 110}), TextName::WATCH_AD_TEXT,
             60, Color::White());
  return button;
}

engine::GameObject& MoneyContent(engine::Transform& box, const NumberFormat& format) {
  RectTransform& area = ui::Stretch("Money Content", box);
  LocalLabel(ui::Place("Title", area.transform(), {0.5f, 1}, {0, -60}, {800, 110}), TextName::FREE_MONEY_TEXT, 80,
             Palette::Ink());
  RectTransform& gift = ui::Place("Gift", area.transform(), {0.5f, 0.5f}, {0, 80}, {640, 260});
  ui::Fill(gift, Palette::Navy());
  ui::Label(ui::Place("Coin", gift.transform(), {0, 0.5f}, {40, 0}, {180, 180}), "\xE2\xAC\xA4", 170, Palette::Gold());
  ui::Label(ui::Place("Mark", gift.transform(), {0, 0.5f}, {40, 0}, {180, 180}), "$", 100, Palette::NavySolid());
  engine::Text& amount = ui::Label(ui::Place("Amount", gift.transform(), {1, 0.5f}, {-40, 0}, {360, 200}), "1000", 120,
                                   Palette::Gold(), true, engine::TextAnchor::MiddleRight);
  engine::Button& watch = AdButton(area.transform(), "Watch Button", {0, 230}, {640, 170});
  auto& reward = watch.gameObject().AddComponent<ShopMoneyButtonArea>();
  reward.moneyTextGUI = &amount;
  reward.numberFormat = format;
  // The gift itself can be pressed too.
  gift.gameObject().AddComponent<engine::Button>();
  // Despite its name the field takes the gift's button here; the watch button's own Button is on
  // the object that carries the component.
  reward.ticketAdButton = gift.gameObject().GetComponent<engine::Button>();
  RectTransform& balance = ui::Place("Balance", area.transform(), {0.5f, 0}, {0, 80}, {640, 90});
  ui::Label(balance, "0", 56, Palette::SoftInk());
  // Captures format by value, since the one passed in is a local of BuildShop and is gone by the
  // time a later balance is shown.
  balance.gameObject().AddComponent<ShopMoneyController>().numberFormat = [format](int v) { return "$ " + format(v); };
  return area.gameObject();
}

// Builds the ticket tab's list of offer, info and count cards in a masked viewport, with a
// scrollbar beside it. height is the height of the box, needed to work out here whether the list
// overflows its view.
engine::GameObject& TicketContent(engine::Transform& box, float height) {
  RectTransform& area = ui::Stretch("Ticket Content", box);
  auto& bot = area.gameObject().AddComponent<TicketBotArea>();
  // The hand is given by template name, so RegisterShopTemplates has to have run before one is
  // made.
  bot.hand = kShopHandTemplate;

  constexpr float kInset = 30, kBarRoom = 60;
  RectTransform& viewport = ui::Stretch("Viewport", area.transform(), kInset);
  // Widens the right margin from 30 to 60 to make room for the bar, which stands outside the
  // viewport and so is not cut off by its mask.
  viewport.SetOffsetMax({-kBarRoom, -kInset});
  // Almost invisible, yet it takes the finger, so a drag that starts in a gap between the cards
  // can scroll too.
  ui::Fill(viewport, {1, 1, 1, 0.001f}, true);
  viewport.gameObject().AddComponent<engine::RectMask2D>();
  RectTransform& list = engine::CreateUiObject("Content", &viewport.transform());
  list.SetAnchors({0, 1}, {1, 1});
  list.SetPivot({0.5f, 1});
  // The cards as tall as their contents need; the list is as tall as its cards, so that it
  // scrolls only where the box is too short for it.
  constexpr float kOfferHeight = 420, kInfoHeight = 260, kCountHeight = 360, kGap = 40;
  // Three cards need four gaps, as one lies above the first and one below the last: 420 + 260 +
  // 360 + 160 = 1200. A new card has to be counted here too, or the end of the list falls outside
  // the scroll range.
  const float listHeight = kOfferHeight + kInfoHeight + kCountHeight + 4 * kGap;
  list.SetSizeDelta({0, listHeight});
  list.SetAnchoredPosition({0, 0});

  float y = -kGap;
  RectTransform& offer = ui::Place("Ticket Offer", list.transform(), {0.5f, 1}, {0, y}, {820, kOfferHeight});
  ui::Panel(offer, Palette::Navy(), ui::Style::kCardRadius);
  RectTransform& badge = ui::Place("Badge", offer.transform(), {0.5f, 1}, {0, -30}, {300, 150});
  ui::Panel(badge, Palette::Purple(), ui::Style::kCardRadius);
  LocalLabel(ui::Stretch("Caption", badge.transform(), 16), TextName::AD_TEXT, 80, Color::White());
  LocalLabel(ui::Place("Title", offer.transform(), {0.5f, 1}, {0, -190}, {760, 80}), TextName::FREE_TICKET_TEXT, 60,
             Palette::Gold());
  engine::Button& watch = AdButton(offer.transform(), "Watch Button", {0, 14}, {680, 130});
  watch.gameObject().AddComponent<TicketButtonArea>().ticketAdButton = badge.gameObject().AddComponent<engine::Button>();
  // y holds the top of the next card: -40, then -500, then -800. The last card ends at -1160, and
  // the closing gap makes up the 1200 of listHeight.
  y -= kOfferHeight + kGap;

  RectTransform& info = ui::Place("Ticket Info", list.transform(), {0.5f, 1}, {0, y}, {820, kInfoHeight});
  ui::Panel(info, Palette::Cream(), ui::Style::kCardRadius);
  engine::Text& infoText = LocalLabel(ui::Stretch("Text", info.transform(), 28), TextName::TICKET_INFO_TEXT, 56,
                                      Palette::Ink());
  infoText.SetLineSpacing(1.1f);
  // Its two lines are the translator's: they shrink to stay whole rather than leave a word alone.
  infoText.SetShrinkBeforeWrap(true);
  y -= kInfoHeight + kGap;

  RectTransform& count = ui::Place("Ticket Count", list.transform(), {0.5f, 1}, {0, y}, {820, kCountHeight});
  ui::Panel(count, Palette::Cream(), ui::Style::kCardRadius);
  LocalLabel(ui::Place("Title", count.transform(), {0.5f, 1}, {0, -30}, {760, 90}), TextName::TICKET_TAB_TEXT, 64,
             Palette::Ink());
  RectTransform& number = ui::Place("Number", count.transform(), {0.5f, 0}, {0, 40}, {400, 190});
  ui::Panel(number, Palette::Purple(), ui::Style::kCardRadius);
  ui::Label(number, "0", 110, Color::White());
  number.gameObject().AddComponent<TicketTextController>();

  // A slim rounded bar, drawn only where the list is taller than its view; the scroll hint moves
  // it all the same, so it is always there.
  const float viewHeight = height - 2 * kInset;
  RectTransform& barRect = ui::Place("Scrollbar", area.transform(), {1, 0.5f}, {-kBarRoom / 2 + 8, 0},
                                     {16, viewHeight - 20});
  // A box of 1080 has a view of 1020, less than the list's 1200, so it scrolls. One of 1340 has a
  // view of 1280, so the bar is made clear and not interactable.
  const bool scrolls = listHeight > viewHeight;
  ui::Panel(barRect, scrolls ? Color::FromHex("#DCE3F0") : Color::Clear(), 8, 0, true);
  RectTransform& slide = ui::Stretch("Sliding Area", barRect.transform());
  RectTransform& handle = ui::Stretch("Handle", slide.transform());
  ui::Panel(handle, scrolls ? Color::FromHex("#9AA6BF") : Color::Clear(), 8, 0, true);
  auto& bar = barRect.gameObject().AddComponent<engine::Scrollbar>();
  bar.SetDirection(engine::ScrollbarDirection::BottomToTop);
  bar.SetHandleRect(&handle);
  bar.SetValueWithoutNotify(1);
  bar.SetInteractable(scrolls);

  auto& scroll = viewport.gameObject().AddComponent<engine::ScrollRect>();
  scroll.SetContent(&list);
  scroll.SetHorizontal(false);
  scroll.SetVerticalScrollbar(&bar);
  return area.gameObject();
}

engine::GameObject& Layout(engine::Transform& root, const ShopLayout& l, ShopDataManager* data,
                           const NumberFormat& format) {
  RectTransform& panel = ui::Stretch(l.name, root);
  auto& controller = panel.gameObject().AddComponent<ShopController>();
  controller.shopDataManager = data;
  controller.initialTabButtonType = ShopTabButtonTypes::Money;

  RectTransform& sky = ui::Stretch("Sky", panel.transform());
  controller.backgroundImage = {&ui::Fill(sky, Color::FromHex("#8FD3FF"), true)};
  RectTransform& safe = ui::Stretch("Safe Area", panel.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  RectTransform& column = ui::Place("Column", safe.transform(), {0.5f, 0.5f}, {0, 0}, {l.width, 100});
  // Replaces the height of 100 given above: anchored to the safe area's bottom and top with a size
  // delta of 0, the column is as tall as the safe area and keeps its fixed width.
  column.SetAnchors({0.5f, 0}, {0.5f, 1});
  column.SetSizeDelta({l.width, 0});

  MoneyTop(column.transform(), l, format);
  RectTransform& close = ui::Place("Exit Button", column.transform(), {1, 1}, {0, -l.topGap - 10}, {130, 130});
  ui::ButtonBox(close, Palette::Red(), "\xE2\x9C\x95", 70);
  close.gameObject().AddComponent<ShopExitButton>();
  LocalLabel(ui::Place("Title", column.transform(), {0.5f, 1}, {0, -l.topGap - kTopHeight - 20}, {560, 120}),
             TextName::SHOP, l.titleSize, Color::White());

  // The last 120 is the title's height. For LowPhone this gives 30 + 150 + 40 + 120 = 340, while
  // the title runs from 200 to 320; the tabs then span 340 to 490, where the box begins.
  const float tabsTop = l.topGap + kTopHeight + l.tabsGap + 120;
  RectTransform& tabs = ui::Place("Tabs", column.transform(), {0.5f, 1}, {0, -tabsTop}, {l.width, kTabHeight});
  // With the pivot at the bottom the position means the row's lower edge, so it is set again one
  // tab height further down; without that the row would stand 150 too high, over the title.
  tabs.SetPivot({0.5f, 0});
  tabs.SetAnchoredPosition({0, -tabsTop - kTabHeight});
  Tab(tabs.transform(), ShopTabButtonTypes::Ticket, -250, TextName::TICKET_TAB_TEXT);
  Tab(tabs.transform(), ShopTabButtonTypes::Money, 250, TextName::MONEY_TAB_TEXT);

  RectTransform& box = ui::Place("Bottom Box", column.transform(), {0.5f, 1}, {0, -tabsTop - kTabHeight},
                                 {l.width, l.boxHeight});
  controller.bottomImage = &ui::Fill(box, Color::White(), true);
  controller.moneyBottomArea = &MoneyContent(box.transform(), format);
  controller.ticketBottomArea = &TicketContent(box.transform(), l.boxHeight);
  // Agrees with initialTabButtonType, which is Money: both contents fill the same box, so they
  // must not be active together.
  controller.ticketBottomArea->SetActive(false);
  return panel.gameObject();
}

}  // namespace

void BuildShop(engine::World& w, engine::Transform& canvasRoot) {
  RectTransform& root = ui::Stretch("Shop", canvasRoot);
  ShopDataManager* data = w.resources().Load<ShopDataManager>("Shop/ShopDataManager");
  // The data names its colour and sprite assets, so they are loaded after it, and before the
  // layouts are built. When the data is not found the shop is still built, with null handed to the
  // manager and the controllers.
  if (data) {
    data->shopColors = w.resources().Load<ShopColors>("Shop/" + data->shopColorsName);
    data->shopSprites = w.resources().Load<ShopSprites>("Shop/" + data->shopSpritesName);
  }
  const NumberFormat format = ShortNumber;
  auto& manager = root.gameObject().AddComponent<ShopManager>();
  manager.shopDataManager = data;
  for (const ShopLayout& l : kLayouts) manager.panels.push_back({l.type, &Layout(root.transform(), l, data, format)});
}

void RegisterShopTemplates(engine::World& world) {
  // The hand is built without a parent, so whoever makes one from the template has to put it into
  // the UI; its anchors then place it relative to that parent's middle.
  world.templates().Register(kShopHandTemplate, [](engine::World&) -> engine::GameObject& {
    engine::RectTransform& hand = engine::CreateUiObject("Scroll Hand", nullptr);
    hand.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    hand.SetSizeDelta({200, 260});
    hand.SetAnchoredPosition({300, -260});
    // Dark on the light list, with a white rim so that it also shows on the dark offer card.
    ui::Label(ui::Place("Rim", hand.transform(), {0.5f, 0.5f}, {5, -5}, {200, 260}), "\xE2\x98\x9D", 240, Color::White());
    ui::Label(ui::Place("Glyph", hand.transform(), {0.5f, 0.5f}, {0, 0}, {200, 260}), "\xE2\x98\x9D", 240, Palette::Ink());
    hand.gameObject().AddComponent<ShopHand>();
    return hand.gameObject();
  });
}

}  // namespace content::modules
