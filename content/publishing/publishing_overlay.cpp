#include "content/publishing/publishing_overlay.h"

#include "content/startup/startup_scene.h"
#include "content/ui/ui_kit.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "framework/GhostAndToastMessages/ToastMessage.h"
#include "sdk/NetworkConnection/NetworkErrorPanel.h"
#include "sdk/NetworkConnection/TandrelNetworkListener.h"

namespace content {

using engine::GameObject;
using engine::RectTransform;
using ui::Palette;

namespace {

// Above the screen and its module panels.
constexpr int kOverlaySortingOrder = 100;

void BuildErrorPanel(engine::Transform& canvas, engine::Transform& safe, const StartupSceneData& data) {
  RectTransform& dim = ui::Stretch("Network Dim", canvas);
  ui::Fill(dim, Palette::Dim(), true);
  RectTransform& panel = ui::Place("Network Error Panel", safe, {0.5f, 0.5f}, {0, 0}, {860, 640});
  ui::Fill(panel, Palette::Cream(), true);
  ui::Label(ui::Place("Title", panel.transform(), {0.5f, 1}, {0, -50}, {780, 110}), data.offlineTitle, 72,
            Palette::Ink());
  ui::Label(ui::Place("Message", panel.transform(), {0.5f, 1}, {0, -180}, {780, 200}), data.offlineMessage, 44,
            Palette::SoftInk(), false);
  engine::Button& retry = ui::ButtonBox(ui::Place("Retry Button", panel.transform(), {0.5f, 0}, {0, 60}, {420, 150}),
                                        Palette::Green(), data.retryCaption, 60);
  // Under the safe area, so the panel and its button sit on top of the dimming.
  dim.transform().SetSiblingIndex(safe.GetSiblingIndex());
  dim.gameObject().SetActive(false);
  panel.gameObject().SetActive(false);
  auto& errorPanel = canvas.gameObject().AddComponent<Tandrel::NetworkErrorPanel>();
  errorPanel.dimeBG = &dim.gameObject();
  errorPanel.panelGO = &panel.gameObject();
  errorPanel.retryConnectionButton = &retry;
}

void BuildToast(engine::Transform& canvas, engine::Transform& safe) {
  RectTransform& toast = ui::Place("Toast", safe, {0.5f, 0}, {0, 520}, {820, 120});
  ui::Fill(toast, Palette::Navy());
  engine::Text& text = ui::LabelIn(toast.transform(), "Text", "", 48, Palette::Cream());
  toast.gameObject().SetActive(false);
  auto& presenter = canvas.gameObject().AddComponent<Tandrel::ToastMessage>();
  presenter.toastMessageGO = &toast.gameObject();
  presenter.toastMessageText = &text;
}

}  // namespace

void BuildPublishingOverlay(engine::World& w) {
  StartupSceneData data = LoadStartupSceneData(w);
  w.SuspendAwake();
  GameObject& canvasObject = w.CreateGameObject("Publishing Canvas");
  canvasObject.AddComponent<RectTransform>();
  auto& canvas = canvasObject.AddComponent<engine::Canvas>();
  canvas.SetReferenceResolution({1080, 1920});
  canvas.SetSortingOrder(kOverlaySortingOrder);
  RectTransform& safe = ui::Stretch("Safe Area", canvasObject.transform());
  safe.gameObject().AddComponent<engine::SafeArea>();
  BuildErrorPanel(canvasObject.transform(), safe.transform(), data);
  BuildToast(canvasObject.transform(), safe.transform());
  auto& listener = w.CreateGameObject("NetworkListener").AddComponent<Tandrel::TandrelNetworkListener>();
  listener.listeningWaitTime = data.listeningWaitTime;
  w.ResumeAwake();
}

}  // namespace content
