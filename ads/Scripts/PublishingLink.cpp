#include "ads/Scripts/PublishingLink.h"

namespace Tandrel {

bool AdsRemote::InterstitialActive() { return true; }
int AdsRemote::InterstitialTime() { return 75; }
float AdsRemote::InterstitialFillTime() { return 3.0f; }
int AdsRemote::RateUsRequestDelay() { return 45; }
int AdsRemote::CoffeeBreakGiftAmount() { return 100; }
bool AdsRemote::CoffeeBreakGiftStatus() { return true; }
bool AdsRemote::CoffeeBreakLoadingBarStatus() { return false; }
bool AdsRemote::CoffeeBreakPanelStatus() { return true; }
bool AdsRemote::CoffeeBreakRWButtonStatus() { return false; }
int AdsRemote::CoffeeBreakRWButtonMultiplier() { return 2; }

void AdsAnalytics::CustomEvent(const std::string&, int) {}
void AdsAnalytics::AppOpenEvent() {}

}  // namespace Tandrel
