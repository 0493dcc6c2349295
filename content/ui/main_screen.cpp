/*
 * Puts the game screen together in code: cameras, time controllers, the canvas with its bars,
 * buttons and panels, and the win confetti. BuildMainScreen calls the builders in an order that
 * matters, because later children of the canvas cover earlier ones and some builders need objects
 * made before them. The main camera draws the field, an overlay camera riding on it draws one
 * layer over the interface, and a still, switched-off camera serves for measuring drags. Sparks
 * and confetti live in the scene but are anchored to rectangles on the canvas.
 */
#include "content/ui/main_screen.h"

#include <string>
#include <vector>

#include "content/ads/ad_overlay.h"
#include "content/ads/ads_screen.h"
#include "content/field/field_layers.h"
#include "content/layers.h"
#include "content/modules/module_kit.h"
#include "content/modules/modules_screen.h"
#include "content/ui/trap_panel.h"
#include "content/ui/trap_pictures.h"
#include "content/ui/tutorial_overlay.h"
#include "content/ui/ui_kit.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "framework/GameEndPanel/GameEndPanel.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "modules/Shop/ShopManager.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/ApplicationPauseHold.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Camera/CameraSizeController.h"
#include "game/Scripts/Camera/DynamicCameraMovement.h"
#include "game/Scripts/Speed/FireRateBar.h"
#include "game/Scripts/Speed/GameSpeedManager.h"
#include "game/Scripts/Speed/TimeScaleController.h"
#include "framework/MoneyDisplay/CanvasManager.h"
#include "framework/MoneyDisplay/CounterPulse.h"
#include "game/Scripts/UI/CoinPop.h"
#include "framework/MoneyDisplay/MoneyParticle.h"
#include "framework/MoneyDisplay/MoneyUIController.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/Scripts/UI/SingleUseControls.h"
#include "framework/MoneyDisplay/StatusBarFieldsController.h"
#include "game/Scripts/UI/UiAnchoredEffect.h"
#include "framework/Localization/LanguageInitializer.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;
using ui::Palette;

// Where the camera looks from and how far it pans: the field, the route and the floor in view on
// a portrait screen, tilted a little so that a vertical drag (along Z) moves the view up and down.
struct CameraLayout {
  Vec3 lookAt{-2.3f, -1.8f, 0};
  float pitchDegrees = 20;
  float distance = 30;
  float panX = 1.5f;
  // Because of the tilt, moving 5 along Z shifts the view by 5 times the sine of 20 degrees, about
  // 1.7 units up or down the screen.
  float panZ = 5;
  // CameraSizeController gets all three sizes; the phone size is also what the main and the
  // interface camera start with.
  float phoneSize = 14;
  float tallSize = 17;
  float tabletSize = 12;
};


// Keeps a camera's lens the same as another's (the overlay camera rides on the main camera).
class LensTwin : public engine::Component {
 public:
  engine::Ref<engine::Camera> source;
  // BuildCameras gives the overlay camera no size of its own; it comes from here. Copying in
  // LateUpdate picks up a size set during the frame's updates, and the comparison avoids setting
  // an unchanged lens.
  void LateUpdate() override {
    engine::Camera* from = source.Get();
    auto* to = GetComponent<engine::Camera>();
    if (from && to && to->orthographicSize() != from->orthographicSize()) to->SetOrthographicSize(from->orthographicSize());
  }
};

// The camera of overlays (coins flying to the counter, confetti) draws over the interface, but not
// over a panel that takes the screen: while the shop or the settings are up it rests.
class OverlayBesidePanels : public engine::Component {
 public:
  // Looked up in Start because the cameras are built before the module panels. Inactive objects
  // are searched too, since a closed panel may be switched off.
  void Start() override {
    shop_ = gameObject().world().FindObjectOfType<ShopManager>(true);
    settings_ = gameObject().world().FindObjectOfType<Tandrel::TandrelSettingsPanel>(true);
  }
  // A panel counts while it is active in the hierarchy. With the shop shut and the settings open,
  // the first test leaves `covered` false and the second makes it true, so the camera goes off. A
  // manager or panel that is not there counts as closed.
  void LateUpdate() override {
    auto* cam = GetComponent<engine::Camera>();
    if (!cam) return;
    bool covered = false;
    if (ShopManager* shop = shop_.Get())
      if (engine::GameObject* panel = shop->activePanel.Get()) covered = panel->activeInHierarchy();
    if (Tandrel::TandrelSettingsPanel* settings = settings_.Get())
      if (engine::GameObject* panel = settings->panelTR.Get()) covered = covered || panel->activeInHierarchy();
    // Equal values mean the camera is in the wrong state, on while covered or off while clear, so
    // it is switched just when something changed.
    if (cam->enabled() == covered) cam->SetEnabled(!covered);
  }

 private:
  engine::Ref<ShopManager> shop_;
  engine::Ref<Tandrel::TandrelSettingsPanel> settings_;
};

// Heights of the screen's bands, in canvas units.
struct Bands {
  // Three builders share this height: the trap panel is built with it, the speed bar stands 16
  // above it and the play button is centred in it. Changing it here moves them together.
  static constexpr float kTrapPanel = 380;
  static constexpr float kSpeedBar = 72;
};

void BuildCameras(engine::World& w, const CameraLayout& layout) {
  const engine::Quat tilt = engine::Quat::Euler(layout.pitchDegrees, 0, 0);
  const Vec3 forward = tilt * Vec3{0, 0, 1};
  // Steps back from the point looked at, against the view direction. A pitch of 20 gives a
  // direction of about (0, -0.34, 0.94), so 30 units back puts the eye near (-2.3, 8.5, -28.2).
  const Vec3 eye = layout.lookAt - forward * layout.distance;

  // The Main scene creates this object with its tag but without a Camera component, so the object
  // and the component are looked for separately and added where missing.
  GameObject* camObject = w.Find("Main Camera");
  if (!camObject) {
    camObject = &w.CreateGameObject("Main Camera");
    camObject->SetTag("MainCamera");
  }
  camObject->transform().SetPosition(eye);
  camObject->transform().SetRotation(tilt);
  auto* cam = camObject->GetComponent<engine::Camera>();
  if (!cam) cam = &camObject->AddComponent<engine::Camera>();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(layout.phoneSize);
  cam->SetNearClipPlane(0.3f);
  cam->SetFarClipPlane(200);
  cam->SetBackgroundColor(Color::FromHex("#8FD3FF"));
  // Leaves out the studio layer and the overlay layer. The second belongs to the overlay camera;
  // drawing it here too would show its coins and confetti twice.
  cam->SetCullingMask(~((1u << ui::kStudioLayer) | (1u << kOverlayLayer)));
  // A child of the main camera, so it pans along and the two views stay aligned.
  GameObject& overlay = w.CreateGameObject("Overlay Camera", &camObject->transform());
  overlay.AddComponent<engine::Camera>();
  auto& overlayCam = *overlay.GetComponent<engine::Camera>();
  overlayCam.SetOrthographic(true);
  overlayCam.SetNearClipPlane(0.3f);
  overlayCam.SetFarClipPlane(200);
  // Clearing depth alone keeps the picture already drawn underneath.
  overlayCam.SetClearFlags(engine::CameraClearFlags::DepthOnly);
  overlayCam.SetCullingMask(1u << kOverlayLayer);
  overlayCam.SetDrawOverInterface(true);
  overlayCam.SetDepth(10);
  overlay.AddComponent<LensTwin>().source = cam;
  overlay.AddComponent<OverlayBesidePanels>();
  auto& pan = camObject->AddComponent<DynamicCameraMovement>();
  // The limits lie around the starting point: X from -3.8 to -0.8, and Z from about -33.2 to
  // -23.2.
  pan.minMaxPositionX = {eye.x - layout.panX, eye.x + layout.panX};
  pan.minMaxPositionZ = {eye.z - layout.panZ, eye.z + layout.panZ};
  // Pressing a cell picks its trap up: that drag moves the trap, not the view.
  pan.noPanLayerMask = 1u << kCellLayer;
  auto& sizes = camObject->AddComponent<CameraSizeController>();
  sizes.lowAspectSize = layout.phoneSize;
  sizes.highAspectSize = layout.tallSize;
  sizes.iPad = layout.tabletSize;

  // The interface camera stands still: drags are measured through it, whatever the pan. It draws
  // nothing itself.
  GameObject& uiObject = w.CreateGameObject("UI Camera");
  // The same pose as the main camera's at the start, but on an object of its own, so panning does
  // not carry it along.
  uiObject.transform().SetPosition(eye);
  uiObject.transform().SetRotation(tilt);
  auto& uiCam = uiObject.AddComponent<engine::Camera>();
  uiCam.SetOrthographic(true);
  uiCam.SetOrthographicSize(layout.phoneSize);
  uiCam.SetCullingMask(0);
  uiCam.SetClearFlags(engine::CameraClearFlags::Nothing);
  // Switched off, it takes no part in drawing; the ObjectManager below still gets it as the camera
  // to measure through.
  uiCam.SetEnabled(false);
  w.CreateGameObject("ObjectManager").AddComponent<Tandrel::ObjectManager>().OrthoCamera = &uiCam;
}

void BuildControllers(engine::World& w) {
  auto& speed = w.CreateGameObject("GameSpeedManager").AddComponent<GameSpeedManager>();
  speed.speedMultiplierBorder = {1, 2};
  auto& timeScale = w.CreateGameObject("TimeScaleController");
  timeScale.AddComponent<TimeScaleController>();
  // In the background game time stands, through the same counted freeze as the overlays.
  timeScale.AddComponent<Tandrel::ApplicationPauseHold>();
}

// Sparks over the speed bar, in the scene but kept where the bar is on screen.
engine::ParticleSystem& Sparks(engine::World& w, RectTransform& bar, float x, Color color, float rate) {
  GameObject& go = w.CreateGameObject("Speed Sparks");
  go.transform().SetRotation(engine::Quat::Euler(-20, 0, 0));
  auto& anchor = go.AddComponent<UiAnchoredEffect>();
  // The bar gives the place and the pivot picks a point on it: x runs along its width from 0 to 1,
  // and a y of 1 is the top edge.
  anchor.anchor = &bar;
  anchor.pivot = {x, 1};
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.main.startLifetime = {0.35f, 0.7f};
  ps.main.startSpeed = {2.5f, 4.5f};
  ps.main.startSize = {0.15f, 0.3f};
  ps.main.startColor = color;
  ps.main.gravityModifier = 0.3f;
  ps.main.maxParticles = 120;
  // Unscaled time keeps the sparks at their own pace when the game is sped up or stopped.
  ps.main.useUnscaledTime = true;
  ps.emission.rateOverTime = rate;
  ps.shape.angle = 30;
  ps.shape.radius = 0.4f;
  ps.overLifetime.fadeColor = true;
  // The same colour with alpha 0, so a spark fades out without changing its hue.
  ps.overLifetime.endColor = {color.r, color.g, color.b, 0};
  ps.overLifetime.endSize = 0.3f;
  // Gives the two emitters different seeds that stay the same from run to run: 0.25 makes 257 and
  // 0.75 makes 757.
  ps.randomSeed = static_cast<uint32_t>(x * 1000) + 7;
  return ps;
}

void BuildSpeedBar(engine::World& w, engine::Transform& parent) {
  // The foot of the bar is at 380 + 16 = 396. Track and fill are inset by 8, which leaves them 56
  // high, and their radius of 36 - 8 = 28 keeps the ends fully round.
  RectTransform& bar = ui::Place("Speed Bar", parent, {0.5f, 0}, {0, Bands::kTrapPanel + 16}, {900, Bands::kSpeedBar});
  ui::Panel(bar, Palette::NavySolid(), Bands::kSpeedBar / 2, 8);
  // The empty track, so that how far the bar is filled reads at a glance.
  ui::Panel(ui::Stretch("Track", bar.transform(), 8), Color::FromHex("#3A4668"), Bands::kSpeedBar / 2 - 8);
  RectTransform& fillRect = ui::Stretch("Fill", bar.transform(), 8);
  engine::Image& fill = ui::Panel(fillRect, Palette::Orange(), Bands::kSpeedBar / 2 - 8);
  // A Filled image is revealed from the left by its fill amount instead of being resized, so the
  // rounded left end keeps its shape.
  fill.SetType(engine::ImageType::Filled);
  fill.SetFillMethod(engine::FillMethod::Horizontal);
  fill.SetFillOrigin(engine::FillOrigin::Left);
  fill.SetFillAmount(0);
  // Created after the track and the fill, so the text is drawn over both.
  engine::Text& label = ui::Outlined(ui::LabelIn(bar.transform(), "Label", "", 44, Color::White()), Palette::NavySolid(), 0.09f);
  modules::FollowLanguage(label, Tandrel::TextName::SPEED_TEXT, "\xE2\x9A\xA1 {0}");
  auto& fireRate = bar.gameObject().AddComponent<FireRateBar>();
  fireRate.fillImage = &fill;
  fireRate.fireRateParticles = {&Sparks(w, bar, 0.25f, Palette::Gold(), 30),
                                &Sparks(w, bar, 0.75f, Palette::Orange(), 30)};
}

// Hands the level text, the money text and the money area to the canvas manager as they are made,
// so both components must already be on the canvas when this runs.
void BuildTopBar(engine::Transform& safe, CanvasManager& canvas, StatusBarFieldsController& status) {
  RectTransform& level = ui::Place("Level", safe, {0, 1}, {30, -24}, {300, 110});
  ui::Panel(level, Palette::Navy(), ui::Style::kPanelRadius, 8);
  canvas.levelText =
      &ui::LabelIn(level.transform(), "Level Text", Tandrel::Localized(Tandrel::TextName::LVL_TEXT) + std::to_string(Tandrel::PrefManager::GetLevel()), 64,
                   Color::White());

  RectTransform& money = ui::Place("Money", safe, {1, 1}, {-30, -24}, {420, 110});
  ui::Panel(money, Palette::Navy(), ui::Style::kPanelRadius, 8);
  RectTransform& coin = ui::Place("Coin", money.transform(), {0, 0.5f}, {16, 0}, {86, 86});
  ui::Coin(coin);
  RectTransform& amount = ui::Place("Amount", money.transform(), {1, 0.5f}, {-24, 0}, {290, 100});
  canvas.moneyText = &ui::Label(amount, "0", 64, Palette::Gold(), true, engine::TextAnchor::MiddleRight);
  // Long amounts shrink to the box rather than break onto a second line.
  canvas.moneyText->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  canvas.moneyText->SetResizeTextForBestFit(true);
  canvas.moneyText->SetResizeTextMinSize(40);
  canvas.moneyText->SetResizeTextMaxSize(64);
  canvas.moneyArea = &money.gameObject();
  // Coins landing on the counter make it pulse.
  money.gameObject().AddComponent<CounterPulse>();
  // Ties gold to the counter's coin picture; MoneyParticle is set up for the same currency type.
  status.statusBarFields = {{CurrencyType::Gold, &coin.transform()}};
}

// In the band where the trap row comes up once it is pressed: a field resumed with its traps
// shows every one of them before play, and the finger is already where the buttons appear.
void BuildPlayButton(engine::Transform& safe) {
  // The height decides the offset: (380 - 200) / 2 leaves 90 units of the trap band below the
  // button and 90 above it.
  constexpr Vec2 kSize{640, 200};
  RectTransform& rect =
      ui::Place("PlayButton", safe, {0.5f, 0}, {0, (Bands::kTrapPanel - kSize.y) / 2}, kSize);
  ui::Panel(rect, Palette::Green(), 60, 16, true);
  engine::Text& caption =
      ui::Outlined(ui::LabelIn(rect.transform(), "Caption", "", 100, Color::White()), Color::FromHex("#1F7A36"), 0.05f);
  modules::FollowLanguage(caption, Tandrel::TextName::PLAY_TEXT, "\xE2\x96\xB6 {0}");
  rect.gameObject().AddComponent<Tandrel::PlayButton>();
}

// Builds the win and the fail card alike; `withNext` adds the second button and 180 units of
// height for it. The dimming is the root, so switching the returned object shows or hides the card
// with it. The level number is read once, at building, which is enough because the scene is built
// again at every level change.
GameObject& EndPanel(engine::Transform& parent, const std::string& name, Tandrel::TextName title, Color titleColor,
                     bool withNext) {
  RectTransform& dim = ui::Stretch(name, parent);
  ui::Fill(dim, Palette::Dim(), true);
  // Everything on the card keeps this margin from its edges.
  constexpr float kMargin = 60, kCardWidth = 860, kInner = kCardWidth - 2 * kMargin;
  RectTransform& card = ui::Place("Card", dim.transform(), {0.5f, 0.5f}, {0, 40}, {kCardWidth, withNext ? 900.0f : 720.0f});
  ui::Panel(card, Palette::Cream(), 48, 18);
  card.gameObject().AddComponent<SingleUseControls>();
  // A ribbon behind the title, in the title's colour.
  RectTransform& ribbon = ui::Place("Ribbon", card.transform(), {0.5f, 1}, {0, -kMargin + 10}, {kInner + 40, 130});
  ui::Panel(ribbon, titleColor, 40, 10);
  engine::Text& heading = ui::Label(ui::Place("Title", ribbon.transform(), {0.5f, 0.5f}, {0, 0}, {kInner, 110}), "", 72,
                                    Color::White());
  // Translated titles differ in length; a long one may shrink from 72 down to 48 to fit the
  // ribbon.
  heading.SetResizeTextForBestFit(true);
  heading.SetResizeTextMinSize(48);
  heading.SetResizeTextMaxSize(72);
  modules::FollowLanguage(heading, title);
  ui::Label(ui::Place("Level", card.transform(), {0.5f, 1}, {0, -kMargin - 150}, {kInner, 80}),
            Tandrel::Localized(Tandrel::TextName::LVL_TEXT) + std::to_string(Tandrel::PrefManager::GetLevel()), 56, Palette::Ink());
  // The balance in the counter's own look: a coin and gold figures on navy.
  RectTransform& purse = ui::Place("Purse", card.transform(), {0.5f, 1}, {0, -kMargin - 250}, {520, 110});
  ui::Panel(purse, Palette::NavySolid(), 55, 8);
  ui::Coin(ui::Place("Coin", purse.transform(), {0, 0.5f}, {14, 0}, {86, 86}));
  RectTransform& money = ui::Place("Money", purse.transform(), {1, 0.5f}, {-30, 0}, {380, 100});
  engine::Text& amount = ui::Label(money, "$0", 64, Palette::Gold(), true, engine::TextAnchor::MiddleRight);
  amount.SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  amount.SetResizeTextForBestFit(true);
  amount.SetResizeTextMinSize(40);
  amount.SetResizeTextMaxSize(64);
  money.gameObject().AddComponent<MoneyUIController>();
  // Buttons stack up from the card's foot: Retry covers 60 to 210 and Next 250 to 430. The purse
  // ends 420 below the top, which is at 480 on the 900 card and at 300 on the 720 one, so it
  // clears the upper button on both.
  float y = kMargin;
  RectTransform& retry = ui::Place("Retry Button", card.transform(), {0.5f, 0}, {0, y}, {kInner - 100, 150});
  // The blank caption is replaced at once: the next statement takes the Text under the button and
  // binds it to the translated word, so ButtonBox has to leave one there.
  ui::ButtonBox(retry, Palette::Blue(), " ", 64);
  modules::FollowLanguage(*retry.gameObject().GetComponentInChildren<engine::Text>(), Tandrel::TextName::RETRY_TEXT,
                          "\xE2\x86\xBB {0}");
  retry.gameObject().AddComponent<Tandrel::GameEndButtonController>().type = Tandrel::ButtonType::RetryButton;
  if (withNext) {
    RectTransform& next = ui::Place("Next Button", card.transform(), {0.5f, 0}, {0, y + 190}, {kInner - 100, 180});
    ui::ButtonBox(next, Palette::Green(), " ", 80);
    modules::FollowLanguage(*next.gameObject().GetComponentInChildren<engine::Text>(), Tandrel::TextName::NEXT_TEXT,
                            "{0} \xE2\x96\xB6");
    next.gameObject().AddComponent<Tandrel::GameEndButtonController>().type = Tandrel::ButtonType::NextButton;
  }
  return dim.gameObject();
}

// The holder spans the canvas and carries GameEndPanel, while the two cards sit in a safe area of
// their own under it.
void BuildEndPanels(engine::Transform& canvasRoot) {
  RectTransform& holder = ui::Stretch("End Panels", canvasRoot);
  auto& end = holder.gameObject().AddComponent<Tandrel::GameEndPanel>();
  RectTransform& safe = ui::Stretch("Safe Area", holder.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  GameObject& win = EndPanel(safe.transform(), "Win Panel", Tandrel::TextName::SUCCESS_TEXT, Palette::Ink(), true);
  GameObject& fail = EndPanel(safe.transform(), "Fail Panel", Tandrel::TextName::YOU_FAILED_TEXT, Palette::Red(), false);
  end.panels = {&win, &fail};
}

// Declared ahead because BuildConfetti calls it before its definition.
void ConfettiBurst(engine::ParticleSystem& ps, Color colour, uint32_t seed);

// Colourful bits raining from the top of the screen when the level is won, drawn over the
// end panel's dimming by the camera of overlays.
GameObject& BuildConfetti(engine::World& w, RectTransform& top) {
  GameObject& go = w.CreateGameObject("Confetti");
  // Set on the children as well: the main camera skips this layer, and the overlay camera draws
  // nothing else.
  go.SetLayer(kOverlayLayer);
  go.transform().SetRotation(engine::Quat::Euler(160, 0, 0));
  auto& anchor = go.AddComponent<UiAnchoredEffect>();
  anchor.anchor = &top;
  anchor.pivot = {0.5f, 1};
  const Color colours[] = {Palette::Gold(), Palette::Red(), Palette::Blue(), Palette::Green(), Palette::Purple()};
  // One emitter for each colour, so the count must match the array. The seeds are 11, 18, 25, 32
  // and 39, so that the colours do not fly in the same pattern.
  for (int i = 0; i < 5; ++i) {
    GameObject& bits = w.CreateGameObject("Confetti Colour", &go.transform());
    bits.SetLayer(kOverlayLayer);
    ConfettiBurst(bits.AddComponent<engine::ParticleSystem>(), colours[i], static_cast<uint32_t>(11 + i * 7));
  }
  // Built switched off and handed to the canvas manager, which is told to use it on a win.
  go.SetActive(false);
  return go;
}

// One colour of the confetti.
void ConfettiBurst(engine::ParticleSystem& ps, Color colour, uint32_t seed) {
  ps.main.loop = false;
  ps.main.duration = 2;
  ps.main.startLifetime = {2, 3};
  ps.main.startSpeed = {2, 6};
  ps.main.startSize = {0.25f, 0.45f};
  ps.main.startColor = colour;
  ps.main.gravityModifier = 0.25f;
  ps.main.maxParticles = 60;
  // Lets the bits keep falling even if game time stands still behind the end panel.
  ps.main.useUnscaledTime = true;
  // With no steady rate, the two bursts are all there is: 18 bits at once and 14 more after 0.3
  // seconds. That makes 32 for a colour, within the limit of 60, and 160 for all five.
  ps.emission.rateOverTime = 0;
  ps.emission.bursts = {{0, 18}, {0.3f, 14}};
  ps.randomSeed = seed;
  ps.shape.angle = 40;
  ps.shape.radius = 4;
}


}  // namespace

// The bars, the trap panel and the play button go into the safe area first; the tutorial, the end
// panels, the module panels and the coffee break follow and lie over them. A builder moved up or
// down this list changes what covers what. The canvas manager and the status fields are added
// early because BuildTopBar fills them in.
void BuildMainScreen(engine::World& w) {
  BuildCameras(w, CameraLayout{});
  BuildControllers(w);

  GameObject& canvasObject = w.CreateGameObject("Canvas");
  // Its rectangle now: the builders below anchor to it before the canvas wakes.
  auto& canvasRect = canvasObject.AddComponent<RectTransform>();
  auto& canvas = canvasObject.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  auto& manager = canvasObject.AddComponent<CanvasManager>();
  auto& status = canvasObject.AddComponent<StatusBarFieldsController>();
  RectTransform& safe = ui::Stretch("Safe Area", canvasObject.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  safe.gameObject().AddComponent<BannerInset>();
  BuildTopBar(safe.transform(), manager, status);
  BuildSpeedBar(w, safe.transform());
  // The panel may come without a pike button; the tutorial overlay then gets a null target.
  ui::TrapPanel traps = ui::BuildTrapPanel(w, safe.transform(), Bands::kTrapPanel);
  modules::BuildModuleHud(w, safe.transform());
  BuildPlayButton(safe.transform());
  // Under the level's end and the module panels: a win in the middle of a step covers the hint.
  ui::BuildTutorialOverlay(canvasRect,
                           traps.pikeButton ? &traps.pikeButton->transform() : nullptr);
  BuildEndPanels(canvasObject.transform());
  modules::BuildModulePanels(w, canvasObject.transform());

  // A small rectangle at the top centre of the safe area, so the confetti starts from the usable
  // edge of the screen and not from behind a notch.
  RectTransform& top = ui::Place("Confetti Anchor", safe.transform(), {0.5f, 1}, {0, 0}, {10, 10});
  manager.confetti = &BuildConfetti(w, top);
  manager.confettiOnGameWin = true;
  BuildCoffeeBreakLoadingBar(w, safe.transform());
  BuildCoffeeBreak(w, canvasObject.transform());

  auto& particles = canvasObject.AddComponent<MoneyParticle>();
  // This names the template and makes no coin yet; RegisterScreenTemplates has to have registered
  // it before one is made.
  particles.currencyParticles = {{CurrencyType::Gold, {kMoneyCoinTemplate}}};
}

void RegisterScreenTemplates(engine::World& world) {
  // Registers a builder, not a finished object. The coin is created without a parent, so it has no
  // place on a canvas until it is given one.
  world.templates().Register(kMoneyCoinTemplate, [](engine::World& w) -> GameObject& {
    engine::RectTransform& coin = engine::CreateUiObject("MoneyCoin", nullptr);
    coin.SetSizeDelta({90, 90});
    ui::Coin(coin);
    (void)w;
    return coin.gameObject();
  });
}

}  // namespace content
