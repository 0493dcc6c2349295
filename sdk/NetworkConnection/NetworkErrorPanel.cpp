/*
 * Blocks the game when OnInternetConnectionFailed fires, and releases it when a retry gets an
 * answer. ControlPanel is the one place that shows or hides the panel and stops or restores game
 * time. The retry button starts a probe, whose callback either closes the panel and announces
 * success or shows a toast.
 */
#include "sdk/NetworkConnection/NetworkErrorPanel.h"

#include "engine/core/transform.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/QuarnUtil.h"
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"

namespace Tandrel {

void NetworkErrorPanel::Awake() {
  // Saved before any opening, because opening sets the scale to zero and needs this value as its
  // target.
  if (auto* panel = panelGO.Get()) panelDefaultScale = panel->transform().localScale();
  if (auto* button = retryConnectionButton.Get()) button->onClick().AddListener(*this, [this] { OnRetryConnectionButtonClick(); });
  ActionManager::OnInternetConnectionFailed.Add(this, &NetworkErrorPanel::OpenPanel);
}

void NetworkErrorPanel::ControlPanel(bool active) {
  engine::GameObject* panel = panelGO.Get();
  if (auto* bg = dimeBG.Get()) bg->SetActive(active);
  if (panel) {
    panel->SetActive(active);
    // Ends an opening animation still in progress, so a reopening does not run two tweens on one
    // scale.
    engine::Tween::Kill(panel->HashCode());
  }
  if (active) {
    // A second opening must not save the stopped time scale over the one to give back.
    if (!open_) currentTimeScale = engine::Time::timeScale();
    open_ = true;
    engine::Time::SetTimeScale(0);
    if (panel) {
      panel->transform().SetLocalScale({0, 0, 0});
      // Game time has just been stopped, so the tween must use unscaled time or the panel would
      // stay at zero size.
      engine::Tween::Scale(panel->transform(), panelDefaultScale, OPEN_SECONDS)
          .SetEase(engine::Ease::OutBack)
          .SetUpdate(engine::UpdateMode::Unscaled)
          .SetId(panel->HashCode());
    }
    return;
  }
  // Only an open panel has a saved scale to give back; closing one that is not open leaves the
  // current scale alone.
  if (open_) engine::Time::SetTimeScale(currentTimeScale);
  open_ = false;
}

void NetworkErrorPanel::OnRetryConnectionButtonClick() {
  engine::Button* button = retryConnectionButton.Get();
  // A disabled button means a probe is still pending. Either answer enables it again.
  if (button && !button->interactable()) return;
  if (button) button->SetInteractable(false);
  engine::Ref<NetworkErrorPanel> self(this);
  TandrelNetworkConnection::CheckInternetConnection([self](bool online) {
    NetworkErrorPanel* panel = self.Get();
    if (!panel) return;
    if (online) {
      // Closing comes first, so listeners to the success event find the time scale already
      // restored.
      panel->ControlPanel(false);
      ActionManager::OnInternetConnectionSuccess.Invoke();
    } else {
      ActionManager::ShowToastMessage.Invoke(Localized(TextName::INTERNET_CONNECTION_FAILED_TEXT));
    }
    if (engine::Button* b = panel->retryConnectionButton.Get()) b->SetInteractable(true);
  });
}

}  // namespace Tandrel
