/*
 * Forwards the advertising layer's reads of remote values to RemoteManager and its events to
 * AnalyticsInit, looking the singleton up at each call and keeping no copy, so a caller gets the
 * value held at that moment.
 */
#include "ads/Scripts/PublishingLink.h"

#include "sdk/Analytics/AnalyticsInit.h"
#include "sdk/RemoteConfig/RemoteManager.h"

namespace Tandrel {

namespace {
// A const reference: the getters below can read the remote values through it but cannot change
// them.
const RemoteManager& Remote() { return RemoteManager::Instance(); }
}  // namespace

bool AdsRemote::InterstitialActive() { return Remote().InterstitialActive(); }
int AdsRemote::InterstitialTime() { return Remote().InterstitialTime(); }
float AdsRemote::InterstitialFillTime() { return Remote().InterstitialFillTime(); }
int AdsRemote::RateUsRequestDelay() { return Remote().RateUsRequestDelay(); }
int AdsRemote::CoffeeBreakGiftAmount() { return Remote().CoffeeBreakGiftAmount(); }
bool AdsRemote::CoffeeBreakGiftStatus() { return Remote().CoffeeBreakGiftStatus(); }
bool AdsRemote::CoffeeBreakLoadingBarStatus() { return Remote().CoffeeBreakLoadingBarStatus(); }
bool AdsRemote::CoffeeBreakPanelStatus() { return Remote().CoffeeBreakPanelStatus(); }
bool AdsRemote::CoffeeBreakRWButtonStatus() { return Remote().CoffeeBreakRWButtonStatus(); }
int AdsRemote::CoffeeBreakRWButtonMultiplier() { return Remote().CoffeeBreakRWButtonMultiplier(); }

// The level is passed by the caller; nothing here looks up the current one or checks its range.
void AdsAnalytics::CustomEvent(const std::string& name, int level) { AnalyticsInit::Instance().CustomEvent(name, level); }
void AdsAnalytics::AppOpenEvent() { AnalyticsInit::Instance().AppOpenEvent(); }

}  // namespace Tandrel
