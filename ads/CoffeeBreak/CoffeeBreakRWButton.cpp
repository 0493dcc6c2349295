/*
 * Words the rewarded offer on the coffee-break panel, takes its click and reports how the ad went.
 * A click asks the hub for a rewarded ad; if one is ready the button locks and
 * OnCoffeeRWButtonClicked goes out, and the ad's end raises OnCoffeeRWButtonProcessCompleted with
 * its result. InterstitialCoffeeBreak subscribes to both, pausing its panel on the first and
 * paying or resuming on the second.
 */
#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"

#include <charconv>
#include <string_view>

#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"
#include "ads/Scripts/PublishingLink.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {
namespace {

// The search resumes behind the inserted value, so a value that contains the placeholder is not
// expanded again. The placeholder must not be empty.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

void CoffeeBreakRWButton::Awake() {
  if (!rwButton) rwButton = GetComponent<engine::Button>();
}

void CoffeeBreakRWButton::OnEnable() {
  // Lifts the lock that a ready ad puts on the button in OnClick.
  if (engine::Button* button = rwButton.Get()) button->SetInteractable(true);
}

void CoffeeBreakRWButton::Start() {
  engine::Button* button = rwButton.Get();
  // The flag keeps it to one listener, so a click never asks for two ads.
  if (!button || clickAttached_) return;
  clickAttached_ = true;
  button->onClick().AddListener([self = engine::Ref<CoffeeBreakRWButton>(this)] {
    if (CoffeeBreakRWButton* b = self.Get()) b->OnClick();
  });
}

void CoffeeBreakRWButton::SetGiftText(int giftAmount) {
  engine::Text* text = infoText.Get();
  if (!text) return;
  char digits[24];
  // With a gift of 25 and a multiplier of 3 the offer names 75.
  const int gift = InterstitialCoffeeBreak::MultipliedGift(giftAmount, AdsRemote::CoffeeBreakRWButtonMultiplier());
  const std::string_view value(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, gift).ptr - digits));
  giftText_.assign(infoContent.empty() ? LocalizedView(TextName::COFFEE_BREAK_OFFER_TEXT) : std::string_view(infoContent));
  ReplaceAll(giftText_, "{0}", value);
  // The same offer as the last break's is left as it stands.
  if (giftText_ != text->text()) text->SetText(giftText_);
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
          ActionManager::ShowToastMessage(Localized(TextName::TOAST_MESSAGE_AD));
        }
      },
      [self](RewardedAdResult result, EventSourceType) {
        CoffeeBreakRWButton* b = self.Get();
        if (!b) return;
        // Goes out for every result, since the panel paused by the click has to be resumed after a
        // failure too.
        b->OnCoffeeRWButtonProcessCompleted(result);
        if (result == RewardedAdResult::Succeeded)
          AdsAnalytics::CustomEvent("coffee_break_rw_process_completed", PrefManager::GetLevel());
      },
      false);
}

}  // namespace Tandrel
