/*
 * Passes the advertising layer's reads of remote values and its analytics events on to two
 * singletons and holds no state of its own. The fill time, the gift amount and the gift multiplier
 * are forced into a range on the way, with a warning logged when that changed the value; the other
 * values go through as they come.
 */
#include "ads/Scripts/PublishingLink.h"

#include <algorithm>
#include <string>

#include "engine/platform/log.h"
#include "sdk/Analytics/AnalyticsInit.h"
#include "sdk/RemoteConfig/RemoteManager.h"

namespace Tandrel {

namespace {
const RemoteManager& Remote() { return RemoteManager::Instance(); }

// A multiplier of -3 with bounds 1 and 100 comes back as 1 and is logged; 7 comes back as it is
// and logs nothing. least must not exceed most, or std::clamp has undefined behaviour.
int InRange(const char* key, int value, int least, int most) {
  const int kept = std::clamp(value, least, most);
  if (kept != value)
    engine::LogWarning(std::string("Remote value ") + key + " = " + std::to_string(value) + " is out of range, " +
                       std::to_string(kept) + " used");
  return kept;
}
}  // namespace

bool AdsRemote::InterstitialActive() { return Remote().InterstitialActive(); }
int AdsRemote::InterstitialTime() { return Remote().InterstitialTime(); }
float AdsRemote::InterstitialFillTime() {
  const float seconds = Remote().InterstitialFillTime();
  // Also a value that is not a number: it compares false with both bounds.
  const float kept = seconds >= 0 ? std::min(seconds, kMaxInterstitialFillTime) : 0;
  // A value that is not a number differs from everything, also from the 0 that replaced it, so it
  // is logged too.
  if (kept != seconds)
    engine::LogWarning(std::string("Remote value ") + RemoteManager::INTERSTITIAL_FILL_TIME + " = " +
                       std::to_string(seconds) + " is out of range, " + std::to_string(kept) + " used");
  return kept;
}
int AdsRemote::RateUsRequestDelay() { return Remote().RateUsRequestDelay(); }
int AdsRemote::CoffeeBreakGiftAmount() {
  return InRange(RemoteManager::COFFEE_BREAK_GIFT_AMOUNT, Remote().CoffeeBreakGiftAmount(), 0, kMaxCoffeeBreakGift);
}
bool AdsRemote::CoffeeBreakGiftStatus() { return Remote().CoffeeBreakGiftStatus(); }
bool AdsRemote::CoffeeBreakLoadingBarStatus() { return Remote().CoffeeBreakLoadingBarStatus(); }
bool AdsRemote::CoffeeBreakPanelStatus() { return Remote().CoffeeBreakPanelStatus(); }
bool AdsRemote::CoffeeBreakRWButtonStatus() { return Remote().CoffeeBreakRWButtonStatus(); }
int AdsRemote::CoffeeBreakRWButtonMultiplier() {
  return InRange(RemoteManager::COFFEE_BREAK_RW_BUTTON_MULTIPLIER, Remote().CoffeeBreakRWButtonMultiplier(), 1,
                 kMaxCoffeeBreakMultiplier);
}

void AdsAnalytics::CustomEvent(const std::string& name, int level) { AnalyticsInit::Instance().CustomEvent(name, level); }
void AdsAnalytics::AppOpenEvent() { AnalyticsInit::Instance().AppOpenEvent(); }

}  // namespace Tandrel
