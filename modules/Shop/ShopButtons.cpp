/*
 * Connects the shop's buttons to the shared status action and wraps the request for a rewarded ad.
 * A press only raises Start or Complete; the listeners of OnShopStatusChanged do the opening and
 * closing. RequestShopReward puts the toasts and the owner check around the caller's success
 * callback.
 */
#include "modules/Shop/ShopButtons.h"

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"

using Tandrel::ActionManager;

void ShopButton::Awake() {
  if (auto* button = GetComponent<engine::Button>())
    button->onClick().AddListener(*this, [] {
      if (ActionManager::OnShopStatusChanged) ActionManager::OnShopStatusChanged(CallbackStatus::Start);
    });
}

void ShopExitButton::Awake() {
  if (auto* button = GetComponent<engine::Button>())
    button->onClick().AddListener(*this, [] {
      if (ActionManager::OnShopStatusChanged) ActionManager::OnShopStatusChanged(CallbackStatus::Complete);
    });
}

void RequestShopReward(const engine::Object& owner, std::function<void(EventSourceType)> onSucceeded) {
  // With no ad handler set the request ends silently, without a toast.
  if (!ActionManager::ShowRewardedAd) return;
  // The result may arrive after the owner is destroyed, so the callback keeps the id and resolves
  // it again before paying out.
  const engine::ObjectId id = owner.Id();
  auto toast = [](Tandrel::TextName text) {
    if (ActionManager::ShowToastMessage) ActionManager::ShowToastMessage(Tandrel::Localized(text));
  };
  ActionManager::ShowRewardedAd(
      [toast](bool ready) {
        if (!ready) toast(Tandrel::TextName::TOAST_MESSAGE_AD);
      },
      [toast, id, onSucceeded = std::move(onSucceeded)](RewardedAdResult result, EventSourceType source) {
        if (result != RewardedAdResult::Succeeded) {
          toast(Tandrel::TextName::AD_NOT_COMPLETED_TEXT);
          return;
        }
        if (engine::Object::Resolve(id) && onSucceeded) onSucceeded(source);
      },
      false);
}
