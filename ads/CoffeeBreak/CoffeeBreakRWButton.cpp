#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"

#include "ads/Scripts/PublishingLink.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {
namespace {

std::string Replace(std::string text, const std::string& placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace

void CoffeeBreakRWButton::Awake() {
  if (!rwButton) rwButton = GetComponent<engine::Button>();
}

void CoffeeBreakRWButton::OnEnable() {
  if (engine::Button* button = rwButton.Get()) button->SetInteractable(true);
}

void CoffeeBreakRWButton::Start() {
  engine::Button* button = rwButton.Get();
  if (!button || clickAttached_) return;
  clickAttached_ = true;
  button->onClick().AddListener([self = engine::Ref<CoffeeBreakRWButton>(this)] {
    if (CoffeeBreakRWButton* b = self.Get()) b->OnClick();
  });
}

void CoffeeBreakRWButton::SetGiftText(int giftAmount) {
  if (engine::Text* text = infoText.Get())
    text->SetText(Replace(infoContent, "{0}", std::to_string(giftAmount * AdsRemote::CoffeeBreakRWButtonMultiplier())));
}

void CoffeeBreakRWButton::OnClick() {
  if (!ActionManager::ShowRewardedAd) return;
  engine::Ref<CoffeeBreakRWButton> self(this);
  ActionManager::ShowRewardedAd(
      [self](bool ready) {
        CoffeeBreakRWButton* b = self.Get();
        if (!b) return;
        if (ready) {
          if (engine::Button* button = b->rwButton.Get()) button->SetInteractable(false);
          b->OnCoffeeRWButtonClicked();
        } else if (ActionManager::ShowToastMessage) {
          ActionManager::ShowToastMessage(kAdNotReadyToast);
        }
      },
      [self](RewardedAdResult result, EventSourceType) {
        CoffeeBreakRWButton* b = self.Get();
        if (!b) return;
        b->OnCoffeeRWButtonProcessCompleted(result);
        if (result == RewardedAdResult::Succeeded)
          AdsAnalytics::CustomEvent("coffee_break_rw_process_completed", PrefManager::GetLevel());
      },
      false);
}

}  // namespace Tandrel
