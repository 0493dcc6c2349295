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

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;
using ui::Palette;

// Canvases above the game canvas: the banner band, then the full-screen ad over everything.
constexpr int kBannerSortingOrder = 40;
constexpr int kAdOverlaySortingOrder = 100;

// A bar that fills from the left; the player cannot drag it.
engine::Slider& Bar(RectTransform& rect, Color back, Color front, float inset) {
  ui::Fill(rect, back);
  RectTransform& area = ui::Stretch("Fill Area", rect.transform(), inset);
  RectTransform& fill = ui::Stretch("Fill", area.transform());
  ui::Fill(fill, front);
  auto& slider = rect.gameObject().AddComponent<engine::Slider>();
  slider.SetFillRect(&fill);
  slider.SetInteractable(false);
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
  canvas.SetConstantScaleFactor(1);
  canvas.SetSortingOrder(kBannerSortingOrder);
  auto& banner = root.AddComponent<Tandrel::BannerCanvas>();

  RectTransform& band = engine::CreateUiObject("Banner Area", &root.transform());
  band.SetAnchors({0, 0}, {1, 0});
  band.SetPivot({0.5f, 0});
  band.SetSizeDelta({0, Tandrel::BannerCanvas::kPhoneBase});
  band.SetAnchoredPosition({0, 0});
  ui::Fill(band, Palette::NavySolid(), true);
  // The ad sits above the gesture bar: the part of the band over the bottom inset stays plain.
  RectTransform& ad = engine::CreateUiObject("Banner Ad", &band.transform());
  ad.SetAnchors({0, 1}, {1, 1});
  ad.SetPivot({0.5f, 1});
  ad.SetSizeDelta({-24, Tandrel::BannerCanvas::kTabletBase - 20});
  ad.SetAnchoredPosition({0, -10});
  ui::Fill(ad, Color::FromHex("#FFF8E7"));
  RectTransform& tag = ui::Place("Ad Tag", ad.transform(), {0, 0.5f}, {12, 0}, {72, 48});
  ui::Fill(tag, Palette::Orange());
  ui::LabelIn(tag.transform(), "Text", "AD", 30, Color::White());
  RectTransform& pitch = ui::Place("Pitch", ad.transform(), {0.5f, 0.5f}, {40, 0}, {880, 90});
  ui::Label(pitch, "Tiny Trains \xE2\x80\x94 build the longest line!", 40, Palette::Ink());
  auto& view = band.gameObject().AddComponent<BannerAdView>();
  view.ad = &ad.gameObject();
  banner.bannerArea = &band;
}

void BuildAdOverlay(engine::World& w) {
  GameObject& root = w.CreateGameObject("AdOverlay");
  root.AddComponent<RectTransform>();
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  canvas.SetSortingOrder(kAdOverlaySortingOrder);

  RectTransform& screen = ui::Stretch("Ad Screen", root.transform());
  // It takes every touch while it is up.
  ui::Fill(screen, Color::FromHex("#101626"), true);
  RectTransform& safe = ui::Stretch("Safe Area", screen.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();

  RectTransform& title = ui::Place("Title", safe.transform(), {0, 1}, {40, -40}, {600, 110});
  auto& titleText = ui::Label(title, "AD", 56, Palette::Gold(), true, engine::TextAnchor::MiddleLeft);

  RectTransform& card = ui::Place("Ad Card", safe.transform(), {0.5f, 0.5f}, {0, 60}, {900, 1000});
  ui::Fill(card, Color::FromHex("#3DA5FF"));
  ui::Label(ui::Place("Art", card.transform(), {0.5f, 1}, {0, -80}, {800, 420}), "\xF0\x9F\x9A\x82", 300,
            Color::White(), false);
  ui::Label(ui::Place("Name", card.transform(), {0.5f, 0.5f}, {0, -80}, {840, 120}), "TINY TRAINS", 88,
            Color::White());
  auto& pitchText = ui::Label(ui::Place("Pitch", card.transform(), {0.5f, 0}, {0, 160}, {820, 180}),
                              "Build the longest line in town. Free to play!", 48, Color::White(), false);
  RectTransform& install = ui::Place("Install", card.transform(), {0.5f, 0}, {0, 30}, {520, 120});
  ui::Fill(install, Palette::Green());
  ui::LabelIn(install.transform(), "Caption", "INSTALL", 56, Color::White());

  RectTransform& count = ui::Place("Countdown", safe.transform(), {0.5f, 0}, {0, 230}, {960, 100});
  auto& countText = ui::Label(count, "", 56, Color::White());
  RectTransform& track = ui::Place("Progress", safe.transform(), {0.5f, 0}, {0, 180}, {900, 24});
  ui::Fill(track, {1, 1, 1, 0.2f});
  RectTransform& fillRect = ui::Stretch("Fill", track.transform());
  engine::Image& fill = ui::Fill(fillRect, Palette::Gold());
  fill.SetType(engine::ImageType::Filled);
  fill.SetFillMethod(engine::FillMethod::Horizontal);
  fill.SetFillOrigin(engine::FillOrigin::Left);

  RectTransform& close = ui::Place("Close Button", safe.transform(), {1, 1}, {-30, -30}, {150, 150});
  engine::Button& closeButton = ui::ButtonBox(close, {1, 1, 1, 0.2f}, "\xE2\x9C\x95", 80);

  auto& overlay = root.AddComponent<AdOverlay>();
  overlay.panel = &screen.gameObject();
  overlay.title = &titleText;
  overlay.countdown = &countText;
  overlay.pitch = &pitchText;
  overlay.progress = &fill;
  overlay.closeButton = &closeButton;
}

engine::Button& TutorialButton(RectTransform& rect, Color color, const char* caption) {
  return ui::ButtonBox(rect, color, caption, 52);
}

}  // namespace

void BuildAdSurvivors(engine::World& w) {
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

  RectTransform& root = ui::Place("Coffee Break", canvasRoot, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
  RectTransform& dim = ui::Place("Dim", root.transform(), {0.5f, 0.5f}, {0, 0}, {4000, 5000});
  ui::Fill(dim, Palette::Dim(), true);
  dim.gameObject().SetActive(false);

  RectTransform& content = ui::Place("Content", root.transform(), {0.5f, 0.5f}, {0, 40}, {880, 1000});
  ui::Fill(content, Palette::Cream(), true);
  ui::Label(ui::Place("Title", content.transform(), {0.5f, 1}, {0, -40}, {820, 100}), "COFFEE BREAK", 72,
            Palette::Ink());
  RectTransform& coffee = ui::Place("Coffee Icon", content.transform(), {0.5f, 1}, {0, -150}, {300, 280});
  ui::Label(coffee, "\xE2\x98\x95", 240, Color::FromHex("#8B5A2B"), false);
  RectTransform& money = ui::Place("Money Icon", content.transform(), {0.5f, 1}, {0, -150}, {420, 280});
  ui::Label(ui::Place("Coin", money.transform(), {0.5f, 1}, {0, 0}, {200, 200}), "\xE2\xAC\xA4", 180, Palette::Gold());
  ui::LabelIn(*money.transform().GetChild(0), "Mark", "$", 90, Palette::NavySolid());
  auto& moneyValue =
      ui::Label(ui::Place("Money Value", money.transform(), {0.5f, 0}, {0, 0}, {420, 80}), "$0", 64, Palette::Gold());
  money.gameObject().SetActive(false);
  RectTransform& gift = ui::Place("Gift Text", content.transform(), {0.5f, 1}, {0, -450}, {820, 110});
  auto& giftText = ui::Label(gift, "", 80, Color::FromHex("#E0A000"));
  ui::Label(ui::Place("Hint", content.transform(), {0.5f, 1}, {0, -560}, {820, 70}), "A short ad, then your gift",
            44, Palette::SoftInk(), false);
  RectTransform& barRect = ui::Place("Fill Bar", content.transform(), {0.5f, 1}, {0, -650}, {720, 56});
  engine::Slider& bar = Bar(barRect, Palette::NavySolid(), Palette::Orange(), 8);

  RectTransform& rw = ui::Place("RW Button", content.transform(), {0.5f, 0}, {0, 50}, {700, 150});
  engine::Button& rwButton = ui::ButtonBox(rw, Palette::Green(), "", 52);
  auto& rwInfo = ui::LabelIn(rw.transform(), "Info", "", 52, Color::White());
  auto& rwComponent = rw.gameObject().AddComponent<Tandrel::CoffeeBreakRWButton>();
  rwComponent.infoText = &rwInfo;
  rwComponent.infoContent = "\xE2\x96\xB6 Watch & get {0}";
  rwComponent.rwButton = &rwButton;
  rw.gameObject().SetActive(false);

  // The walk-through: a tap on the first panel, then the choice on the second.
  RectTransform& first = ui::Stretch("Tutorial Panel 1", content.transform());
  ui::Fill(first, {0.12f, 0.16f, 0.29f, 0.94f}, true);
  ui::Label(ui::Place("Text", first.transform(), {0.5f, 0.5f}, {0, 120}, {780, 400}),
            "Coffee break!\nGames pause for a short ad.\nYou get a gift every time.", 52, Color::White());
  RectTransform& firstTap = ui::Place("Tap", first.transform(), {0.5f, 0}, {0, 60}, {600, 150});
  engine::Button& firstButton = TutorialButton(firstTap, Palette::Blue(), "TAP TO CONTINUE");
  first.gameObject().SetActive(false);
  RectTransform& second = ui::Stretch("Tutorial Panel 2", content.transform());
  ui::Fill(second, {0.12f, 0.16f, 0.29f, 0.94f}, true);
  ui::Label(ui::Place("Text", second.transform(), {0.5f, 0.5f}, {0, 200}, {780, 300}),
            "Watch an ad instead\nto double your gift!", 52, Color::White());
  RectTransform& twice = ui::Place("Double", second.transform(), {0.5f, 0}, {0, 230}, {640, 150});
  engine::Button& twiceButton = TutorialButton(twice, Palette::Green(), "\xE2\x96\xB6 DOUBLE IT");
  RectTransform& go = ui::Place("Continue", second.transform(), {0.5f, 0}, {0, 60}, {640, 150});
  engine::Button& goButton = TutorialButton(go, Palette::Blue(), "CONTINUE");
  second.gameObject().SetActive(false);
  content.gameObject().SetActive(false);

  auto& sizes = root.gameObject().AddComponent<Tandrel::ObjectSizeSetter>();
  sizes.setOnStart = false;
  sizes.lowPhonePos = sizes.highPhonePos = sizes.iPadPos = {0, 0, 0};
  sizes.lowPhoneScale = sizes.highPhoneScale = {1, 1, 1};
  sizes.iPadScale = {0.85f, 0.85f, 1};
  auto& tutorial = root.gameObject().AddComponent<Tandrel::CoffeeBreakPanelTutorial>();
  tutorial.tutoPanels = {&first.gameObject(), &second.gameObject()};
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
  coffeeBreak.coffeeBreakIconGO = &content.transform();
  coffeeBreak.interstitialFillSlider = &bar;
  coffeeBreak.moneyIconGO = &money.gameObject();
  coffeeBreak.coffeeIconGO = &coffee.gameObject();
  coffeeBreak.dimeBG = &dim.gameObject();
  coffeeBreak.moneyValueText = &moneyValue;
  coffeeBreak.coffeeBreakGiftText = &giftText;
  coffeeBreak.coffeeBreakRWButton = &rwComponent;
  w.ResumeAwake();
}

void BuildCoffeeBreakLoadingBar(engine::World& w, engine::Transform& safeArea) {
  w.SuspendAwake();
  RectTransform& holder = ui::Place("Coffee Break Loading Bar", safeArea, {0.5f, 1}, {0, -150}, {360, 70});
  RectTransform& barRect = ui::Place("Bar", holder.transform(), {0.5f, 0.5f}, {0, 0}, {360, 70});
  engine::Slider& bar = Bar(barRect, Palette::Navy(), Palette::Purple(), 6);
  auto& caption = ui::LabelIn(barRect.transform(), "Caption", "Ad break", 40, Color::White());
  auto& loading = holder.gameObject().AddComponent<Tandrel::CoffeeBreakLoadingBar>();
  loading.loadingBarSlider = &bar;
  loading.adBreakTimeText = &caption;
  w.ResumeAwake();
}

}  // namespace content
