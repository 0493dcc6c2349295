#include "content/ui/main_screen.h"

#include <string>
#include <vector>

#include "content/ads/ad_overlay.h"
#include "content/ads/ads_screen.h"
#include "content/field/field_layers.h"
#include "content/modules/module_kit.h"
#include "content/modules/modules_screen.h"
#include "content/ui/trap_panel.h"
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
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Camera/CameraSizeController.h"
#include "game/Scripts/Camera/DynamicCameraMovement.h"
#include "game/Scripts/Speed/FireRateBar.h"
#include "game/Scripts/Speed/GameSpeedManager.h"
#include "game/Scripts/Speed/TimeScaleController.h"
#include "game/Scripts/UI/CanvasManager.h"
#include "game/Scripts/UI/MoneyParticle.h"
#include "game/Scripts/UI/MoneyUIController.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/Scripts/UI/SingleUseControls.h"
#include "game/Scripts/UI/StatusBarFieldsController.h"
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
  float panZ = 5;
  float phoneSize = 14;
  float tallSize = 17;
  float tabletSize = 12;
};

// Heights of the screen's bands, in canvas units.
struct Bands {
  static constexpr float kTopBar = 150;
  static constexpr float kTrapPanel = 380;
  static constexpr float kSpeedBar = 72;
};

void BuildCameras(engine::World& w, const CameraLayout& layout) {
  const engine::Quat tilt = engine::Quat::Euler(layout.pitchDegrees, 0, 0);
  const Vec3 forward = tilt * Vec3{0, 0, 1};
  const Vec3 eye = layout.lookAt - forward * layout.distance;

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
  auto& pan = camObject->AddComponent<DynamicCameraMovement>();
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
  uiObject.transform().SetPosition(eye);
  uiObject.transform().SetRotation(tilt);
  auto& uiCam = uiObject.AddComponent<engine::Camera>();
  uiCam.SetOrthographic(true);
  uiCam.SetOrthographicSize(layout.phoneSize);
  uiCam.SetCullingMask(0);
  uiCam.SetClearFlags(engine::CameraClearFlags::Nothing);
  uiCam.SetEnabled(false);
  w.CreateGameObject("ObjectManager").AddComponent<Tandrel::ObjectManager>().OrthoCamera = &uiCam;
}

void BuildControllers(engine::World& w) {
  auto& speed = w.CreateGameObject("GameSpeedManager").AddComponent<GameSpeedManager>();
  speed.speedMultiplierBorder = {1, 2};
  w.CreateGameObject("TimeScaleController").AddComponent<TimeScaleController>();
}

// Sparks over the speed bar, in the scene but kept where the bar is on screen.
engine::ParticleSystem& Sparks(engine::World& w, RectTransform& bar, float x, Color color, float rate) {
  GameObject& go = w.CreateGameObject("Speed Sparks");
  go.transform().SetRotation(engine::Quat::Euler(-20, 0, 0));
  auto& anchor = go.AddComponent<UiAnchoredEffect>();
  anchor.anchor = &bar;
  anchor.pivot = {x, 1};
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.main.startLifetime = {0.35f, 0.7f};
  ps.main.startSpeed = {2.5f, 4.5f};
  ps.main.startSize = {0.15f, 0.3f};
  ps.main.startColor = color;
  ps.main.gravityModifier = 0.3f;
  ps.main.maxParticles = 120;
  ps.main.useUnscaledTime = true;
  ps.emission.rateOverTime = rate;
  ps.shape.angle = 30;
  ps.shape.radius = 0.4f;
  ps.overLifetime.fadeColor = true;
  ps.overLifetime.endColor = {color.r, color.g, color.b, 0};
  ps.overLifetime.endSize = 0.3f;
  ps.randomSeed = static_cast<uint32_t>(x * 1000) + 7;
  return ps;
}

void BuildSpeedBar(engine::World& w, engine::Transform& parent) {
  RectTransform& bar = ui::Place("Speed Bar", parent, {0.5f, 0}, {0, Bands::kTrapPanel + 16}, {900, Bands::kSpeedBar});
  ui::Fill(bar, Palette::Navy());
  RectTransform& fillRect = ui::Stretch("Fill", bar.transform(), 8);
  engine::Image& fill = ui::Fill(fillRect, Palette::Orange());
  fill.SetType(engine::ImageType::Filled);
  fill.SetFillMethod(engine::FillMethod::Horizontal);
  fill.SetFillOrigin(engine::FillOrigin::Left);
  fill.SetFillAmount(0);
  modules::FollowLanguage(ui::LabelIn(bar.transform(), "Label", "", 40, Color::White()), Tandrel::TextName::SPEED_TEXT,
                          "\xE2\x9A\xA1 {0}");
  auto& fireRate = bar.gameObject().AddComponent<FireRateBar>();
  fireRate.fillImage = &fill;
  fireRate.fireRateParticles = {&Sparks(w, bar, 0.25f, Palette::Gold(), 30),
                                &Sparks(w, bar, 0.75f, Palette::Orange(), 30)};
}

void BuildTopBar(engine::Transform& safe, CanvasManager& canvas, StatusBarFieldsController& status) {
  RectTransform& level = ui::Place("Level", safe, {0, 1}, {30, -24}, {300, 110});
  ui::Fill(level, Palette::Navy());
  canvas.levelText =
      &ui::LabelIn(level.transform(), "Level Text", Tandrel::Localized(Tandrel::TextName::LVL_TEXT) + std::to_string(Tandrel::PrefManager::GetLevel()), 64,
                   Color::White());

  RectTransform& money = ui::Place("Money", safe, {1, 1}, {-30, -24}, {420, 110});
  ui::Fill(money, Palette::Navy());
  RectTransform& coin = ui::Place("Coin", money.transform(), {0, 0.5f}, {16, 0}, {96, 96});
  ui::Label(coin, "\xE2\xAC\xA4", 80, Palette::Gold());
  ui::LabelIn(coin.transform(), "Mark", "$", 44, Palette::NavySolid());
  RectTransform& amount = ui::Place("Amount", money.transform(), {1, 0.5f}, {-24, 0}, {290, 100});
  canvas.moneyText = &ui::Label(amount, "0", 64, Palette::Gold(), true, engine::TextAnchor::MiddleRight);
  canvas.moneyArea = &money.gameObject();
  status.statusBarFields = {{CurrencyType::Gold, &coin.transform()}};
}

void BuildPlayButton(engine::Transform& safe) {
  RectTransform& rect = ui::Place("PlayButton", safe, {0.5f, 0.5f}, {0, -120}, {640, 200});
  ui::Fill(rect, Palette::Green(), true);
  modules::FollowLanguage(ui::LabelIn(rect.transform(), "Caption", "", 100, Color::White()), Tandrel::TextName::PLAY_TEXT,
                          "\xE2\x96\xB6 {0}");
  rect.gameObject().AddComponent<Tandrel::PlayButton>();
}

GameObject& EndPanel(engine::Transform& parent, const std::string& name, Tandrel::TextName title, Color titleColor,
                     bool withNext) {
  RectTransform& dim = ui::Stretch(name, parent);
  ui::Fill(dim, Palette::Dim(), true);
  RectTransform& card = ui::Place("Card", dim.transform(), {0.5f, 0.5f}, {0, 40}, {880, withNext ? 1020.0f : 820.0f});
  ui::Fill(card, Palette::Cream());
  card.gameObject().AddComponent<SingleUseControls>();
  modules::FollowLanguage(ui::Label(ui::Place("Title", card.transform(), {0.5f, 1}, {0, -50}, {820, 110}), "", 80, titleColor),
                          title);
  ui::Label(ui::Place("Stars", card.transform(), {0.5f, 1}, {0, -170}, {820, 150}),
            withNext ? "\xE2\x98\x85 \xE2\x98\x85 \xE2\x98\x85" : "\xE2\x98\x86", 120, Palette::Gold());
  ui::Label(ui::Place("Level", card.transform(), {0.5f, 1}, {0, -330}, {820, 80}),
            Tandrel::Localized(Tandrel::TextName::LVL_TEXT) + std::to_string(Tandrel::PrefManager::GetLevel()), 56, Palette::Ink());
  RectTransform& money = ui::Place("Money", card.transform(), {0.5f, 1}, {0, -410}, {820, 90});
  ui::Label(money, "$0", 64, Palette::Gold());
  money.gameObject().AddComponent<MoneyUIController>();
  float y = 60;
  RectTransform& retry = ui::Place("Retry Button", card.transform(), {0.5f, 0}, {0, y}, {600, 150});
  ui::ButtonBox(retry, Palette::Blue(), " ", 64);
  modules::FollowLanguage(*retry.gameObject().GetComponentInChildren<engine::Text>(), Tandrel::TextName::RETRY_TEXT,
                          "\xE2\x86\xBB {0}");
  retry.gameObject().AddComponent<Tandrel::GameEndButtonController>().type = Tandrel::ButtonType::RetryButton;
  if (withNext) {
    RectTransform& next = ui::Place("Next Button", card.transform(), {0.5f, 0}, {0, y + 180}, {600, 180});
    ui::ButtonBox(next, Palette::Green(), " ", 80);
    modules::FollowLanguage(*next.gameObject().GetComponentInChildren<engine::Text>(), Tandrel::TextName::NEXT_TEXT,
                            "{0} \xE2\x96\xB6");
    next.gameObject().AddComponent<Tandrel::GameEndButtonController>().type = Tandrel::ButtonType::NextButton;
  }
  return dim.gameObject();
}

void BuildEndPanels(engine::Transform& canvasRoot) {
  RectTransform& holder = ui::Stretch("End Panels", canvasRoot);
  auto& end = holder.gameObject().AddComponent<Tandrel::GameEndPanel>();
  RectTransform& safe = ui::Stretch("Safe Area", holder.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  GameObject& win = EndPanel(safe.transform(), "Win Panel", Tandrel::TextName::SUCCESS_TEXT, Palette::Ink(), true);
  GameObject& fail = EndPanel(safe.transform(), "Fail Panel", Tandrel::TextName::YOU_FAILED_TEXT, Palette::Red(), false);
  end.panels = {&win, &fail};
}

// Colourful bits raining from the top of the screen when the level is won.
GameObject& BuildConfetti(engine::World& w, RectTransform& top) {
  GameObject& go = w.CreateGameObject("Confetti");
  go.transform().SetRotation(engine::Quat::Euler(160, 0, 0));
  auto& anchor = go.AddComponent<UiAnchoredEffect>();
  anchor.anchor = &top;
  anchor.pivot = {0.5f, 1};
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.main.loop = false;
  ps.main.duration = 2;
  ps.main.startLifetime = {2, 3};
  ps.main.startSpeed = {2, 6};
  ps.main.startSize = {0.25f, 0.45f};
  ps.main.startColor = Palette::Gold();
  ps.main.gravityModifier = 0.25f;
  ps.main.maxParticles = 200;
  ps.main.useUnscaledTime = true;
  ps.emission.rateOverTime = 0;
  ps.emission.bursts = {{0, 80}, {0.3f, 60}};
  ps.shape.angle = 40;
  ps.shape.radius = 4;
  go.SetActive(false);
  return go;
}

}  // namespace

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
  ui::TrapPanel traps = ui::BuildTrapPanel(w, safe.transform(), Bands::kTrapPanel);
  modules::BuildModuleHud(w, safe.transform());
  BuildPlayButton(safe.transform());
  BuildEndPanels(canvasObject.transform());
  ui::BuildTutorialOverlay(canvasRect,
                           traps.pikeButton ? &traps.pikeButton->transform() : nullptr);
  modules::BuildModulePanels(w, canvasObject.transform());

  RectTransform& top = ui::Place("Confetti Anchor", safe.transform(), {0.5f, 1}, {0, 0}, {10, 10});
  manager.confetti = &BuildConfetti(w, top);
  manager.confettiOnGameWin = true;
  BuildCoffeeBreakLoadingBar(w, safe.transform());
  BuildCoffeeBreak(w, canvasObject.transform());

  auto& particles = canvasObject.AddComponent<MoneyParticle>();
  particles.currencyParticles = {{CurrencyType::Gold, {kMoneyCoinTemplate}}};
}

void RegisterScreenTemplates(engine::World& world) {
  world.templates().Register(kMoneyCoinTemplate, [](engine::World& w) -> GameObject& {
    engine::RectTransform& coin = engine::CreateUiObject("MoneyCoin", nullptr);
    coin.SetSizeDelta({90, 90});
    ui::Label(coin, "\xE2\xAC\xA4", 80, Palette::Gold());
    ui::LabelIn(coin.transform(), "Mark", "$", 40, Palette::NavySolid());
    (void)w;
    return coin.gameObject();
  });
}

}  // namespace content
