/*
 * Builds the advertising pieces of the game scene as object trees and wires them to the components
 * that run them; when an ad or a break appears is decided by those components. Each of the three
 * public builders suspends Awake, creates its objects, hands the components their references and
 * then resumes Awake, so that no component wakes half wired. The coffee break's panels are
 * switched off once built, while the components that hold references to them sit on a root that
 * stays active. The banner canvas is laid out in screen pixels, the ad overlay in units of a 1080
 * x 1920 screen.
 */
#include "content/ads/ads_screen.h"

#include "ads/CoffeeBreak/CoffeeBreakPanelTutorial.h"
#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"
#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"
#include "ads/CoffeeBreakLoadingBar/CoffeeBreakLoadingBar.h"
#include "ads/Scripts/AdvertisementManager.h"
#include "ads/Scripts/BannerCanvas.h"
#include "ads/Scripts/InterstitialListener.h"
#include "ads/Scripts/MediationManager.h"
#include "ads/Scripts/RateUsRequest.h"
#include "content/ads/ad_overlay.h"
#include "content/modules/module_kit.h"
#include "content/ui/ui_kit.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/DeviceClass/ObjectSizeSetter.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Localization/TextLanguageUpdater.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using modules::LocalLabel;
using modules::LocalLabelIn;
using Tandrel::TextName;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;
using ui::Palette;

// Canvases above the game canvas: the banner band, then the full-screen ad over everything.
constexpr int kBannerSortingOrder = 40;
// Has to stay above the banner's 40, and below the 200 of the review dialog, which must cover an
// ad.
constexpr int kAdOverlaySortingOrder = 100;

// A bar that fills from the left; the player cannot drag it.
engine::Slider& Bar(RectTransform& rect, Color back, Color front, float inset) {
  // The back colour fills the whole rectangle and the fill area lies `inset` inside it, so the
  // back shows as a border: a 720 x 56 bar with inset 8 leaves 704 x 40 for the fill.
  ui::Fill(rect, back);
  RectTransform& area = ui::Stretch("Fill Area", rect.transform(), inset);
  RectTransform& fill = ui::Stretch("Fill", area.transform());
  ui::Fill(fill, front);
  auto& slider = rect.gameObject().AddComponent<engine::Slider>();
  slider.SetFillRect(&fill);
  slider.SetInteractable(false);
  // The bar is never interactable, so a transition could leave it in a disabled tint; without one
  // it keeps the colours given here.
  slider.SetTransition(engine::SelectableTransition::None);
  slider.SetValueWithoutNotify(0);
  return slider;
}

void BuildBannerCanvas(engine::World& w) {
  GameObject& root = w.CreateGameObject("BannerCanvas");
  root.AddComponent<RectTransform>();
  auto& canvas = root.AddComponent<engine::Canvas>();
  // The band's height is in screen pixels.
  canvas.SetScaleMode(engine::CanvasScaleMode::ConstantPixelSize);
  // At scale 1 a canvas unit is one screen pixel. BannerInset relies on this when it divides the
  // band's height by its own canvas's scale to clear the same band.
  canvas.SetConstantScaleFactor(1);
  canvas.SetSortingOrder(kBannerSortingOrder);
  auto& banner = root.AddComponent<Tandrel::BannerCanvas>();

  RectTransform& band = engine::CreateUiObject("Banner Area", &root.transform());
  // Both anchors lie on the bottom edge, from left to right. The size delta's x is therefore added
  // to the parent's width, 0 meaning full width, and its y is the height itself.
  band.SetAnchors({0, 0}, {1, 0});
  band.SetPivot({0.5f, 0});
  band.SetSizeDelta({0, Tandrel::BannerCanvas::kPhoneBase});
  band.SetAnchoredPosition({0, 0});
  ui::Fill(band, Palette::NavySolid(), true);
  // The ad sits above the gesture bar: the part of the band over the bottom inset stays plain.
  RectTransform& ad = engine::CreateUiObject("Banner Ad", &band.transform());
  // Hung from the band's top edge, so extra height for the bottom inset is added below the ad. It
  // is 12 px in from either side and starts 10 px down; in a band kTabletBase high that also
  // leaves 10 px under it.
  ad.SetAnchors({0, 1}, {1, 1});
  ad.SetPivot({0.5f, 1});
  ad.SetSizeDelta({-24, Tandrel::BannerCanvas::kTabletBase - 20});
  ad.SetAnchoredPosition({0, -10});
  ui::Fill(ad, Color::FromHex("#FFF8E7"));
  RectTransform& tag = ui::Place("Ad Tag", ad.transform(), {0, 0.5f}, {12, 0}, {120, 48});
  ui::Fill(tag, Palette::Orange());
  LocalLabelIn(tag.transform(), "Text", TextName::AD_TEXT, 30, Color::White());
  RectTransform& pitch = ui::Place("Pitch", ad.transform(), {0.5f, 0.5f}, {40, 0}, {880, 90});
  LocalLabel(pitch, TextName::BANNER_PITCH_TEXT, 40, Palette::Ink());
  // The view sits on the band and switches its child, so hiding the ad leaves the view's own
  // object active to show it again.
  auto& view = band.gameObject().AddComponent<BannerAdView>();
  view.ad = &ad.gameObject();
  // BannerInset takes a banner without a bannerArea as no band at all and leaves the game's
  // content at the bottom.
  banner.bannerArea = &band;
}

// The advertised game's art: a little locomotive of flat shapes.
void BuildTrain(engine::Transform& card) {
  // Parts are placed from the art box's lower left corner and meet by their numbers: the boiler
  // ends at x 360 where the cabin starts, the chimney stands on the boiler's top at y 260, and the
  // roof lies on the cabin's top at y 350. Moving one means moving its neighbours.
  RectTransform& art = ui::Place("Art", card, {0.5f, 1}, {0, -90}, {620, 400});
  ui::Fill(ui::Place("Rail", art.transform(), {0.5f, 0}, {0, 20}, {620, 16}), Palette::NavySolid());
  ui::Fill(ui::Place("Boiler", art.transform(), {0, 0}, {60, 110}, {300, 150}), Palette::Red());
  ui::Fill(ui::Place("Cabin", art.transform(), {0, 0}, {360, 110}, {180, 240}), Palette::Red());
  ui::Fill(ui::Place("Window", art.transform(), {0, 0}, {395, 250}, {110, 80}), Palette::Cream());
  ui::Fill(ui::Place("Roof", art.transform(), {0, 0}, {340, 350}, {220, 30}), Palette::NavySolid());
  ui::Fill(ui::Place("Chimney", art.transform(), {0, 0}, {100, 260}, {60, 90}), Palette::NavySolid());
  ui::Label(ui::Place("Smoke", art.transform(), {0, 0}, {60, 330}, {160, 80}), "\xE2\x97\x8F \xE2\x97\x8F", 48,
            {1, 1, 1, 0.8f}, false);
  // The wheels come last so that they are drawn over the body: their boxes reach y 130, past the
  // lower edge of boiler and cabin at 110.
  for (float x : {90.0f, 230.0f, 400.0f})
    ui::Label(ui::Place("Wheel", art.transform(), {0, 0}, {x, 20}, {110, 110}), "\xE2\xAC\xA4", 110,
              Palette::NavySolid(), false);
}

// The overlay component goes on the root and the visible screen is its child. AdOverlay switches
// that child on and off from LateUpdate, which has to keep running while no ad is up.
void BuildAdOverlay(engine::World& w) {
  GameObject& root = w.CreateGameObject("AdOverlay");
  root.AddComponent<RectTransform>();
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  canvas.SetSortingOrder(kAdOverlaySortingOrder);

  RectTransform& screen = ui::Stretch("Ad Screen", root.transform());
  // It takes every touch while it is up.
  ui::Fill(screen, Color::FromHex("#101626"), true);
  // The dark background covers the whole display, while the content below is kept inside the safe
  // area, clear of notches and system bars.
  RectTransform& safe = ui::Stretch("Safe Area", screen.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();

  // "AD" stands until the first ad is shown, when AdOverlay writes the localized title. On a 1080
  // wide area the title ends at x 860 and the close button starts at 900, so a wider title would
  // run into it.
  RectTransform& title = ui::Place("Title", safe.transform(), {0, 1}, {40, -40}, {820, 110});
  auto& titleText = ui::Label(title, "AD", 56, Palette::Gold(), true, engine::TextAnchor::MiddleLeft);
  // "Rewarded ad" in a longer language stays on one line.
  titleText.SetResizeTextForBestFit(true);
  // Best fit picks a size between 40 and 56; this setting makes the text go down in size before it
  // breaks into a second line.
  titleText.SetShrinkBeforeWrap(true);
  titleText.SetResizeTextMinSize(40);
  titleText.SetResizeTextMaxSize(56);

  RectTransform& card = ui::Place("Ad Card", safe.transform(), {0.5f, 0.5f}, {0, 60}, {900, 1000});
  ui::Fill(card, Color::FromHex("#3DA5FF"));
  BuildTrain(card.transform());
  ui::Label(ui::Place("Name", card.transform(), {0.5f, 0.5f}, {0, -80}, {840, 120}), "TINY TRAINS", 88,
            Color::White());
  auto& pitchText = LocalLabel(ui::Place("Pitch", card.transform(), {0.5f, 0}, {0, 160}, {820, 180}),
                               TextName::AD_PITCH_TEXT, 48, Color::White(), false);
  RectTransform& install = ui::Place("Install", card.transform(), {0.5f, 0}, {0, 30}, {520, 120});
  // Part of the ad's picture: it gets no Button and no listener.
  ui::Fill(install, Palette::Green());
  LocalLabelIn(install.transform(), "Caption", TextName::AD_INSTALL_TEXT, 56, Color::White());

  RectTransform& count = ui::Place("Countdown", safe.transform(), {0.5f, 0}, {0, 230}, {960, 100});
  // Left empty here: AdOverlay fills it in on the first frame of an ad and again when the shown
  // second changes.
  auto& countText = ui::Label(count, "", 56, Color::White());
  RectTransform& track = ui::Place("Progress", safe.transform(), {0.5f, 0}, {0, 180}, {900, 24});
  ui::Fill(track, {1, 1, 1, 0.2f});
  RectTransform& fillRect = ui::Stretch("Fill", track.transform());
  engine::Image& fill = ui::Fill(fillRect, Palette::Gold());
  // AdOverlay moves this bar by fill amount, elapsed time over length, so 15 s of a 30 s ad shows
  // the left half. The fill amount needs the Filled type to cut the image.
  fill.SetType(engine::ImageType::Filled);
  fill.SetFillMethod(engine::FillMethod::Horizontal);
  fill.SetFillOrigin(engine::FillOrigin::Left);

  RectTransform& close = ui::Place("Close Button", safe.transform(), {1, 1}, {-30, -30}, {150, 150});
  // No listener is added here; AdOverlay::Start adds the one that closes the network's ad.
  engine::Button& closeButton = ui::ButtonBox(close, {1, 1, 1, 0.2f}, "\xE2\x9C\x95", 80);

  auto& overlay = root.AddComponent<AdOverlay>();
  // Set before Awake is resumed, because AdOverlay::Awake hides the panel through this reference.
  overlay.panel = &screen.gameObject();
  overlay.title = &titleText;
  overlay.countdown = &countText;
  overlay.pitch = &pitchText;
  overlay.progress = &fill;
  overlay.closeButton = &closeButton;
}

// A label of the active language written into `format` ("\u25B6 {0}"), following the language.
engine::Text& FormattedLabelIn(engine::Transform& parent, const std::string& name, TextName text,
                               const std::string& format, int size, Color color) {
  engine::Text& label = LocalLabelIn(parent, name, text, size, color);
  // A caption stays on one line: longer words shrink it first.
  label.SetShrinkBeforeWrap(true);
  if (auto* updater = label.gameObject().GetComponent<Tandrel::TextLanguageUpdater>()) {
    updater->format = format;
    updater->UpdateText();
  }
  return label;
}

engine::Button& TutorialButton(RectTransform& rect, Color color, TextName caption, const std::string& format = "{0}") {
  // The button's own caption stays empty; the words come from the child label, which follows the
  // language. The default format "{0}" gives them unchanged.
  engine::Button& button = ui::ButtonBox(rect, color, "", 52);
  FormattedLabelIn(rect.transform(), "Caption", caption, format, 52, Color::White());
  return button;
}

}  // namespace

void BuildAdSurvivors(engine::World& w) {
  // Awake waits until all five objects exist. Copies from later loads remove themselves in Awake,
  // as AdOverlay does, so their references must be in place by then.
  w.SuspendAwake();
  w.CreateGameObject("MediationManager").AddComponent<Tandrel::MediationManager>();
  BuildBannerCanvas(w);
  BuildAdOverlay(w);
  w.CreateGameObject("AdvertisementManager").AddComponent<Tandrel::AdvertisementManager>();
  w.CreateGameObject("InterstitialListener").AddComponent<Tandrel::InterstitialListener>();
  w.ResumeAwake();
}

void BuildCoffeeBreak(engine::World& w, engine::Transform& canvasRoot) {
  w.SuspendAwake();
  w.CreateGameObject("RateUsRequest").AddComponent<Tandrel::RateUsRequest>();

  // This root draws nothing and stays active. The break, the tutorial and the size setter sit on
  // it, and only the children under it are switched off.
  RectTransform& root = ui::Place("Coffee Break", canvasRoot, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
  // Far larger than the 1080 x 1920 root, so that the dimming still reaches the edges on screens
  // of other proportions.
  RectTransform& dim = ui::Place("Dim", root.transform(), {0.5f, 0.5f}, {0, 0}, {4000, 5000});
  ui::Fill(dim, Palette::Dim(), true);
  dim.gameObject().SetActive(false);

  // A navy frame and an orange header tell the break apart from any panel it covers.
  RectTransform& content = ui::Place("Content", root.transform(), {0.5f, 0.5f}, {0, 60}, {880, 720});
  ui::Fill(content, Palette::NavySolid(), true);
  // An inset of 12 turns the 880 x 720 frame into an 856 wide card; the header repeats that width
  // and the 12 from the top so their edges line up.
  ui::Fill(ui::Stretch("Card", content.transform(), 12), Palette::Cream());
  RectTransform& header = ui::Place("Header", content.transform(), {0.5f, 1}, {0, -12}, {856, 130});
  ui::Fill(header, Palette::Orange());
  FormattedLabelIn(header.transform(), "Title", TextName::COFFEE_BREAK_TITLE_TEXT, "\xE2\x98\x95 {0}", 68,
                   Color::White());
  RectTransform& coffee = ui::Place("Coffee Icon", content.transform(), {0.5f, 1}, {0, -150}, {300, 240});
  ui::Label(coffee, "\xE2\x98\x95", 200, Color::FromHex("#8B5A2B"), false);
  // Money and coffee share the same place under the header, so one has to be off while the other
  // shows. The break starts with coffee.
  RectTransform& money = ui::Place("Money Icon", content.transform(), {0.5f, 1}, {0, -150}, {420, 240});
  ui::Label(ui::Place("Coin", money.transform(), {0.5f, 1}, {0, 0}, {170, 170}), "\xE2\xAC\xA4", 150, Palette::Gold());
  // Child 0 is the coin placed just above. Anything added to the money icon before the coin would
  // receive the "$" instead.
  ui::LabelIn(*money.transform().GetChild(0), "Mark", "$", 76, Palette::NavySolid());
  auto& moneyValue =
      ui::Label(ui::Place("Money Value", money.transform(), {0.5f, 0}, {0, 0}, {420, 70}), "$0", 60, Palette::Gold());
  money.gameObject().SetActive(false);
  RectTransform& gift = ui::Place("Gift Text", content.transform(), {0.5f, 1}, {0, -395}, {820, 110});
  auto& giftText = ui::Label(gift, "", 80, Color::FromHex("#E0A000"));
  LocalLabel(ui::Place("Hint", content.transform(), {0.5f, 1}, {0, -500}, {820, 70}), TextName::COFFEE_BREAK_HINT_TEXT,
             44, Palette::SoftInk(), false);
  RectTransform& barRect = ui::Place("Fill Bar", content.transform(), {0.5f, 1}, {0, -600}, {720, 56});
  engine::Slider& bar = Bar(barRect, Palette::NavySolid(), Palette::Orange(), 8);

  // Placed from the frame's bottom edge, it hangs below the card, from 190 to 40 units under it.
  // As a child of the content it still disappears together with the card.
  RectTransform& rw = ui::Place("RW Button", content.transform(), {0.5f, 0}, {0, -190}, {700, 150});
  engine::Button& rwButton = ui::ButtonBox(rw, Palette::Green(), "", 52);
  ui::Label(ui::Place("Play", rw.transform(), {0, 0.5f}, {20, 0}, {80, 110}), "\xE2\x96\xB6", 56, Color::White(), false);
  // The offer, written at each break in the active language: longer words shrink to fit.
  auto& rwInfo = ui::Label(ui::Place("Info", rw.transform(), {1, 0.5f}, {-20, 0}, {580, 130}), "", 52, Color::White());
  rwInfo.SetResizeTextForBestFit(true);
  rwInfo.SetShrinkBeforeWrap(true);
  rwInfo.SetResizeTextMinSize(36);
  rwInfo.SetResizeTextMaxSize(52);
  auto& rwComponent = rw.gameObject().AddComponent<Tandrel::CoffeeBreakRWButton>();
  rwComponent.infoText = &rwInfo;
  rwComponent.rwButton = &rwButton;
  rw.gameObject().SetActive(false);

  // The walk-through: a tap on the first panel, then the choice on the second.
  // The panels also cover the offer below the card, so the walk-through is answered on them.
  RectTransform& first = ui::Stretch("Tutorial Panel 1", content.transform());
  // Lowers the panel's bottom edge to 230 below the card, 40 past the lower end of the offer
  // button at 190, so taps there land on the panel. Moving the button means changing this for both
  // panels.
  first.SetOffsetMin({0, -230});
  ui::Fill(first, {0.12f, 0.16f, 0.29f, 0.94f}, true);
  // Its lines stay whole: a longer language shrinks the text instead of breaking them.
  LocalLabel(ui::Place("Text", first.transform(), {0.5f, 0.5f}, {0, 150}, {780, 400}),
             TextName::COFFEE_BREAK_TUTORIAL_TEXT, 52, Color::White())
      .SetShrinkBeforeWrap(true);
  RectTransform& firstTap = ui::Place("Tap", first.transform(), {0.5f, 0}, {0, 60}, {760, 150});
  engine::Button& firstButton = TutorialButton(firstTap, Palette::Blue(), TextName::TAP_TO_CONTINUE_TEXT);
  first.gameObject().SetActive(false);
  RectTransform& second = ui::Stretch("Tutorial Panel 2", content.transform());
  second.SetOffsetMin({0, -230});
  ui::Fill(second, {0.12f, 0.16f, 0.29f, 0.94f}, true);
  LocalLabel(ui::Place("Text", second.transform(), {0.5f, 0.5f}, {0, 250}, {780, 300}),
             TextName::COFFEE_BREAK_DOUBLE_INFO_TEXT, 52, Color::White())
      .SetShrinkBeforeWrap(true);
  // Counted from the lowered bottom edge: this button covers 240 to 390 and Continue 60 to 210,
  // which leaves 30 between them.
  RectTransform& twice = ui::Place("Double", second.transform(), {0.5f, 0}, {0, 240}, {640, 150});
  engine::Button& twiceButton = TutorialButton(twice, Palette::Green(), TextName::DOUBLE_IT_TEXT, "\xE2\x96\xB6 {0}");
  RectTransform& go = ui::Place("Continue", second.transform(), {0.5f, 0}, {0, 60}, {640, 150});
  engine::Button& goButton = TutorialButton(go, Palette::Blue(), TextName::CONTINUE_TEXT);
  second.gameObject().SetActive(false);
  content.gameObject().SetActive(false);

  auto& sizes = root.gameObject().AddComponent<Tandrel::ObjectSizeSetter>();
  sizes.setOnStart = false;
  // The position is the same for the three device classes and only the iPad scale differs: at 0.85
  // the 880 wide frame comes out 748 wide.
  sizes.lowPhonePos = sizes.highPhonePos = sizes.iPadPos = {0, 0, 0};
  sizes.lowPhoneScale = sizes.highPhoneScale = {1, 1, 1};
  sizes.iPadScale = {0.85f, 0.85f, 1};
  auto& tutorial = root.gameObject().AddComponent<Tandrel::CoffeeBreakPanelTutorial>();
  // Listed in the order in which the player meets them.
  tutorial.tutoPanels = {&first.gameObject(), &second.gameObject()};
  // The listeners run long after this function has returned, so they hold a copy of this Ref and
  // test it; a tap after the tutorial component is gone does nothing.
  engine::Ref<Tandrel::CoffeeBreakPanelTutorial> tutorialRef(&tutorial);
  firstButton.onClick().AddListener(tutorial, [tutorialRef] {
    if (tutorialRef) tutorialRef->OnFirstPanelClicked();
  });
  goButton.onClick().AddListener(tutorial, [tutorialRef] {
    if (tutorialRef) tutorialRef->OnSecondPanelContinueButtonClicked();
  });
  twiceButton.onClick().AddListener(tutorial, [tutorialRef] {
    if (tutorialRef) tutorialRef->PanelRWButtonClicked();
  });

  auto& coffeeBreak = root.gameObject().AddComponent<Tandrel::InterstitialCoffeeBreak>();
  // Despite its name, this field receives the whole card with its header, bar, offer and tutorial
  // panels, and not the cup, which goes to coffeeIconGO.
  coffeeBreak.coffeeBreakIconGO = &content.transform();
  coffeeBreak.interstitialFillSlider = &bar;
  coffeeBreak.moneyIconGO = &money.gameObject();
  coffeeBreak.coffeeIconGO = &coffee.gameObject();
  // The dimming is the card's sibling, so showing or hiding the card does not carry it along; the
  // break needs this separate reference.
  coffeeBreak.dimeBG = &dim.gameObject();
  coffeeBreak.moneyValueText = &moneyValue;
  coffeeBreak.coffeeBreakGiftText = &giftText;
  coffeeBreak.coffeeBreakRWButton = &rwComponent;
  w.ResumeAwake();
}

void BuildCoffeeBreakLoadingBar(engine::World& w, engine::Transform& safeArea) {
  w.SuspendAwake();
  // In the top row, in the gap between the settings gear and the ticket count.
  RectTransform& holder = ui::Place("Coffee Break Loading Bar", safeArea, {0, 1}, {180, -205}, {340, 60});
  RectTransform& barRect = ui::Place("Bar", holder.transform(), {0.5f, 0.5f}, {0, 0}, {340, 60});
  // Inset 6 leaves a 328 x 48 fill inside the 340 x 60 bar.
  engine::Slider& bar = Bar(barRect, Palette::Navy(), Palette::Purple(), 6);
  // A margin at either end, so that a longer language's caption stays clear of the bar's edges.
  RectTransform& captionRect = ui::Stretch("Caption", barRect.transform());
  // Cuts the caption from 340 to 320 wide, 10 at either end.
  captionRect.SetOffsetMin({10, 0});
  captionRect.SetOffsetMax({-10, 0});
  auto& caption = ui::Label(captionRect, Tandrel::Localized(TextName::AD_BREAK_TEXT), 40, Color::White());
  auto& loading = holder.gameObject().AddComponent<Tandrel::CoffeeBreakLoadingBar>();
  loading.loadingBarSlider = &bar;
  loading.adBreakTimeText = &caption;
  w.ResumeAwake();
}

}  // namespace content
