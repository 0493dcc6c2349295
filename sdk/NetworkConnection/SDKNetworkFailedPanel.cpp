/*
 * Blocks start-up while offline: a failed-connection event shows the panel, and a successful retry
 * hides it and raises the success event. Unlike the in-game panel it neither animates nor touches
 * the time scale.
 */
#include "sdk/NetworkConnection/SDKNetworkFailedPanel.h"

#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/QuarnUtil.h"
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"
#include "sdk/Startup/SDKActions.h"

namespace Tandrel {

void SDKNetworkFailedPanel::Awake() {
  if (auto* button = retryConnectionButton.Get()) button->onClick().AddListener(*this, [this] { OnRetryConnectionButtonClick(); });
  SDKActions::OnSDKNetworkConnectionFailed.Add(this, &SDKNetworkFailedPanel::OpenPanel);
}

void SDKNetworkFailedPanel::ControlPanel(bool active) {
  if (auto* bg = dimeBG.Get()) bg->SetActive(active);
  if (auto* panel = panelGO.Get()) panel->SetActive(active);
}

void SDKNetworkFailedPanel::OnRetryConnectionButtonClick() {
  engine::Button* button = retryConnectionButton.Get();
  // One probe at a time: the button stays off until the answer.
  if (button && !button->interactable()) return;
  if (button) button->SetInteractable(false);
  // The answer may come after the panel is destroyed, so the callback holds a weak reference and
  // returns if it is gone.
  engine::Ref<SDKNetworkFailedPanel> self(this);
  TandrelNetworkConnection::CheckInternetConnection([self](bool online) {
    SDKNetworkFailedPanel* panel = self.Get();
    if (!panel) return;
    if (online) {
      panel->ControlPanel(false);
      SDKActions::OnSDKNetworkConnectionSuccess.Invoke();
    } else {
      // Still offline: the panel stays up, a toast tells the player, and the button is enabled
      // below for another try.
      SDKActions::SDKToastMessage.Invoke(Localized(TextName::INTERNET_CONNECTION_FAILED_TEXT));
    }
    if (engine::Button* b = panel->retryConnectionButton.Get()) b->SetInteractable(true);
  });
}

}  // namespace Tandrel
