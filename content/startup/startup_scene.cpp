/*
 * Builds the start-up scene in code and supplies the connection panel, the toast band and the
 * scene data that the game's publishing layer uses too. The data is loaded first, with built-in
 * values standing in for what is missing. The logo, the panel and the toast then go on one canvas
 * while waking is held back, and the core that probes the connection is created last. The
 * animator, LogoView and the completion handler share the logo object, and LogoView turns the
 * animator's progress into what is seen.
 */
#include "content/startup/startup_scene.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "content/modules/module_kit.h"
#include "content/startup/logo_view.h"
#include "content/ui/ui_kit.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "sdk/Analytics/ServicesController.h"
#include "sdk/NetworkConnection/SDKNetworkFailedPanel.h"
#include "sdk/Startup/SDKLogoAnimationEventHandler.h"
#include "sdk/Startup/SDKToastMessage.h"
#include "sdk/Startup/TandrelCore.h"

namespace content {

using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;
using ui::Palette;

// A missing file returns the defaults without a word. Parsing runs with exceptions off, so broken
// text gives a discarded value, which fails the object check and returns the defaults with a
// warning. In a valid object, a missing key keeps its default.
StartupSceneData LoadStartupSceneData(engine::World& world) {
  StartupSceneData data;
  const engine::TextAsset* text = world.resources().LoadText("Startup/StartupScene");
  if (!text) return data;
  nlohmann::json doc = nlohmann::json::parse(text->text, nullptr, false);
  if (!doc.is_object()) {
    engine::LogWarning("Startup/StartupScene.json is not a JSON object; the built-in start-up look is used");
    return data;
  }
  data.logoText = doc.value("logoText", data.logoText);
  data.tagline = doc.value("tagline", data.tagline);
  // Keeps the animation's length above zero: a 0 in the file becomes 0.05.
  data.logoSeconds = std::max(0.05f, doc.value("logoSeconds", data.logoSeconds));
  data.listeningWaitTime = std::max(0.5f, doc.value("listeningWaitTime", data.listeningWaitTime));
  return data;
}

namespace {

// The animator rests in Idle until the Start flag is set, then plays Logo. LogoView asks for the
// state by the name "Logo" and keeps the mark at scale zero in any other, so the two names must
// change together.
std::shared_ptr<engine::AnimatorController> LogoController(float seconds) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "Logo";
  controller->AddBool("Start");
  controller->AddState("Idle", 1, true);
  engine::AnimatorState& logo = controller->AddState("Logo", seconds, false);
  logo.events.push_back({1.0f, Tandrel::SDKLogoAnimationEventHandler::COMPLETED_EVENT});
  controller->WhenBool("Start", true, "Logo", "Idle");
  return controller;
}

// The waiting line hangs from the parent, beside the logo, because LogoView scales the whole logo
// object and would shrink the line with it.
void BuildLogo(engine::Transform& parent, const StartupSceneData& data) {
  RectTransform& logo = ui::Place("Logo", parent, {0.5f, 0.5f}, {0, 80}, {900, 420});
  ui::Label(ui::Place("Mark", logo.transform(), {0.5f, 0.5f}, {0, 60}, {900, 220}), data.logoText, 150,
            Palette::Gold());
  engine::Text& tagline = ui::Label(ui::Place("Tagline", logo.transform(), {0.5f, 0.5f}, {0, -110}, {900, 90}),
                                    data.tagline, 60, Palette::Cream());
  auto& animator = logo.gameObject().AddComponent<engine::Animator>();
  animator.SetController(LogoController(data.logoSeconds));
  // Under the logo while the start-up still waits for the network after the logo has ended.
  engine::Text& waiting = modules::LocalLabel(ui::Place("Waiting", parent, {0.5f, 0.5f}, {0, -260}, {900, 80}),
                                              Tandrel::TextName::CONNECTING_TEXT, 48, Palette::Cream());
  waiting.gameObject().SetActive(false);
  auto& view = logo.gameObject().AddComponent<LogoView>();
  view.animator = &animator;
  view.tagline = &tagline;
  view.waiting = &waiting;
  // LogoView sets the scale from its first LateUpdate on; starting at zero keeps the mark from
  // flashing at full size before that.
  logo.transform().SetLocalScale({0, 0, 1});
  logo.gameObject().AddComponent<Tandrel::SDKLogoAnimationEventHandler>();
}

void BuildConnectionPanel(engine::Transform& canvas, engine::Transform& safe) {
  const ConnectionPanelView view = BuildConnectionPanelView(canvas, safe, "Connection Dim", "Connection Panel");
  auto& failed = canvas.gameObject().AddComponent<Tandrel::SDKNetworkFailedPanel>();
  failed.dimeBG = view.dim;
  failed.panelGO = view.panel;
  failed.retryConnectionButton = view.retry;
}

void BuildToast(engine::Transform& canvas, engine::Transform& safe) {
  // Both heights are the same, so the device makes no difference here: the notice stands 380 below
  // the safe area's top.
  const ToastView view = BuildToastView(safe, "Startup Toast", kStartupToastTop, kStartupToastTop);
  auto& presenter = canvas.gameObject().AddComponent<Tandrel::SDKToastMessage>();
  presenter.toastMessageGO = view.band;
  presenter.toastMessageText = view.text;
}

void BuildStartupScene(engine::World& w) {
  StartupSceneData data = LoadStartupSceneData(w);
  GameObject& camera = w.CreateGameObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.AddComponent<engine::Camera>().SetBackgroundColor(Palette::NavySolid());

  // The panel and toast wire themselves to the start-up hooks as they wake, before the core's
  // first probe can report.
  w.SuspendAwake();
  GameObject& canvasObject = w.CreateGameObject("Startup Canvas");
  canvasObject.AddComponent<RectTransform>();
  canvasObject.AddComponent<engine::Canvas>().SetReferenceResolution({1080, 1920});
  ui::Fill(ui::Stretch("Background", canvasObject.transform()), Palette::NavySolid());
  RectTransform& safe = ui::Stretch("Safe Area", canvasObject.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  BuildLogo(safe.transform(), data);
  BuildConnectionPanel(canvasObject.transform(), safe.transform());
  BuildToast(canvasObject.transform(), safe.transform());
  w.CreateGameObject("ServicesController").AddComponent<Tandrel::ServicesController>();
  w.CreateGameObject("TandrelCore").AddComponent<Tandrel::TandrelCore>();
  w.ResumeAwake();
}

}  // namespace

void RegisterStartupScene(engine::World& world) { world.scenes().Register("Startup", 0, BuildStartupScene); }

// The safe area must be a direct child of the canvas, because the dimming takes over its sibling
// index. On the start-up canvas the background is 0, the safe area 1 and the new dimming 2; moving
// the dimming to 1 pushes the safe area to 2, so the panel is drawn above it. The dimming covers
// the whole canvas, while the panel keeps inside the safe area.
ConnectionPanelView BuildConnectionPanelView(engine::Transform& canvas, engine::Transform& safe,
                                             const std::string& dimName, const std::string& panelName) {
  using Tandrel::TextName;
  RectTransform& dim = ui::Stretch(dimName, canvas);
  ui::Fill(dim, Palette::Dim(), true);
  RectTransform& panel = ui::Place(panelName, safe, {0.5f, 0.5f}, {0, 0}, {860, 640});
  ui::Fill(panel, Palette::Cream(), true);
  modules::LocalLabel(ui::Place("Title", panel.transform(), {0.5f, 1}, {0, -50}, {780, 110}),
                      TextName::OFFLINE_TITLE_TEXT, 72, Palette::Ink());
  modules::LocalLabel(ui::Place("Message", panel.transform(), {0.5f, 1}, {0, -180}, {780, 200}),
                      TextName::OFFLINE_MESSAGE_TEXT, 44, Palette::SoftInk(), false);
  RectTransform& button = ui::Place("Retry Button", panel.transform(), {0.5f, 0}, {0, 60}, {600, 150});
  // The box gets an empty caption; the translated one is a separate label that keeps 24 units from
  // the button's edges.
  engine::Button& retry = ui::ButtonBox(button, Palette::Green(), "", 60);
  modules::LocalLabel(ui::Stretch("Caption", button.transform(), 24), TextName::RETRY_CONNECTION_TEXT, 60,
                      engine::Color::White());
  // Under the safe area, so the panel and its button sit on top of the dimming.
  dim.transform().SetSiblingIndex(safe.GetSiblingIndex());
  dim.gameObject().SetActive(false);
  panel.gameObject().SetActive(false);
  return {&dim.gameObject(), &panel.gameObject(), &retry};
}

ToastView BuildToastView(engine::Transform& safe, const std::string& name, float top, float tallTop) {
  // A tall phone's shop stands lower: so does its notice.
  const Tandrel::SystemControlManager device;
  // A tablet takes `top` even if it also counts as above iPhone 8. With the game's values a tall
  // phone gets 880 and other devices 700. The band hangs from its top edge, so its foot is 120
  // units lower.
  const float at = !device.IsIpad() && device.AboveIphone8() ? tallTop : top;
  RectTransform& toast = ui::Place(name, safe, {0.5f, 1}, {0, -at}, {820, 120});
  ui::Panel(toast, Palette::Navy(), ui::Style::kPanelRadius);
  engine::Text& text = ui::LabelIn(toast.transform(), "Text", "", 48, Palette::Cream());
  toast.gameObject().SetActive(false);
  return {&toast.gameObject(), &text};
}

}  // namespace content
