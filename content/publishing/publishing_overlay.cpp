/*
 * Lays a separate canvas over the game screen, with the connection panel and the toast band on it,
 * and adds the network listener. The hidden views come from the builders shared with the start-up
 * scene; here they are handed to the components that show them. Waking is held back during the
 * build, so those components find their references set. The listening interval comes from the
 * start-up scene's data.
 */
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

// The component goes on the canvas, not on the panel: the dimming and the panel both come back
// inactive, and what opens them has to sit on an active object.
void BuildErrorPanel(engine::Transform& canvas, engine::Transform& safe) {
  const ConnectionPanelView view = BuildConnectionPanelView(canvas, safe, "Network Dim", "Network Error Panel");
  auto& errorPanel = canvas.gameObject().AddComponent<Tandrel::NetworkErrorPanel>();
  errorPanel.dimeBG = view.dim;
  errorPanel.panelGO = view.panel;
  errorPanel.retryConnectionButton = view.retry;
}

void BuildToast(engine::Transform& canvas, engine::Transform& safe) {
  // The band hangs 700 units below the safe area's top, or 880 on a tall phone.
  const ToastView view = BuildToastView(safe, "Toast", kGameToastTop, kGameToastTallTop);
  auto& presenter = canvas.gameObject().AddComponent<Tandrel::ToastMessage>();
  presenter.toastMessageGO = view.band;
  presenter.toastMessageText = view.text;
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
  BuildErrorPanel(canvasObject.transform(), safe.transform());
  BuildToast(canvasObject.transform(), safe.transform());
  auto& listener = w.CreateGameObject("NetworkListener").AddComponent<Tandrel::TandrelNetworkListener>();
  // The loader has already raised this to at least 0.5.
  listener.listeningWaitTime = data.listeningWaitTime;
  w.ResumeAwake();
}

}  // namespace content
