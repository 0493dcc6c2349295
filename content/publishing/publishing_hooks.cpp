/*
 * Connects the framework's level events, custom events and rewarded check to the analytics and
 * remote-config singletons by filling static function slots. The lambdas ask for Instance() when
 * called, not at install, and installing again just overwrites the slots.
 */
#include "content/publishing/publishing_hooks.h"

#include "framework/Scripts/LevelAnalytics.h"
#include "framework/Scripts/ScreenServices.h"
#include "sdk/Analytics/AnalyticsInit.h"
#include "sdk/RemoteConfig/RemoteManager.h"

namespace content {

void InstallPublishingHooks() {
  using Tandrel::AnalyticsInit;
  Tandrel::LevelAnalytics::onLevelStart = [](int level) { AnalyticsInit::Instance().StartLevelEvent(level); };
  Tandrel::LevelAnalytics::onLevelComplete = [](int level) { AnalyticsInit::Instance().CompletedLevelEvent(level); };
  Tandrel::LevelAnalytics::onLevelFail = [](int level) { AnalyticsInit::Instance().FailedLevelEvent(level); };
  ScreenServices::rewardedActive = [] { return Tandrel::RemoteManager::Instance().RewardedActive(); };
  ScreenServices::customEvent = [](const std::string& name, int level) {
    AnalyticsInit::Instance().CustomEvent(name, level);
  };
}

}  // namespace content
