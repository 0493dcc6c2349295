/*
 * Connects two outside sources to the analytics services: paid ad impressions and push messages.
 * Awake registers a revenue listener that turns an ad's information into an AdImpressionInfo and
 * hands it to the static OnImpressionTrackedEvent, which reports it once to attribution and twice
 * to event analytics. Start sets the push callbacks, which only write to the log.
 */
#include "sdk/Analytics/ServicesController.h"

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "services/ads/ad_network.h"
#include "services/analytics/analytics_services.h"

namespace Tandrel {

void ServicesController::Awake() {
  // Lives with the process: the revenue reports of later scenes still need it.
  engine::DontDestroyOnLoad(gameObject());
  services::AdNetwork::Of(engine::World::Current())
      .AddRevenueListener(
          [](const std::string& unit, const services::AdInfo& info) {
            // A format that is neither interstitial nor rewarded is reported as "Banner", so a new
            // format needs its own case here.
            const char* format = info.format == services::AdFormat::Interstitial ? "Interstitial"
                                 : info.format == services::AdFormat::Rewarded   ? "Rewarded"
                                                                                 : "Banner";
            OnImpressionTrackedEvent(unit, {info.networkName, info.placement, info.revenue}, format);
          },
          this);
}

void ServicesController::Start() {
  services::PushMessagingService& push = services::AnalyticsServices::Current().push;
  // The callbacks hold a reference that is checked on each call, not a bare this, so a token or
  // message arriving after the component is gone is ignored.
  engine::Ref<ServicesController> self(this);
  push.onTokenReceived = [self](const std::string& token) {
    if (auto* c = self.Get()) c->OnTokenReceived(token);
  };
  push.onMessageReceived = [self](const std::string& from) {
    if (auto* c = self.Get()) c->OnMessageReceived(from);
  };
}

// The token identifies the device: it is never logged.
void ServicesController::OnTokenReceived(const std::string&) { engine::LogInfo("Received Registration Token: "); }

void ServicesController::OnMessageReceived(const std::string& from) {
  engine::LogInfo("Received a new message from: " + from);
}

void ServicesController::OnImpressionTrackedEvent(const std::string& adUnitId, const AdImpressionInfo& adInfo,
                                                  const std::string& adFormat) {
  // Every impression of every ad: written from views, without heap blocks.
  services::AnalyticsServices& s = services::AnalyticsServices::Current();
  // The record and the fields below only view this array and the arguments, so these must stay
  // alive until the tracking calls return.
  const services::TextPair callbacks[] = {{"ad_format", adFormat}};
  services::AdRevenueLine record;
  record.source = AD_REVENUE_SOURCE;
  record.revenue = adInfo.revenue;
  // The currency is fixed and the revenue is passed on unconverted.
  record.currency = "USD";
  record.network = adInfo.networkName;
  record.adUnit = adUnitId;
  record.placement = adInfo.placement;
  record.callbackParameters = callbacks;
  s.attribution.TrackAdRevenue(record);
  const services::AnalyticsField params[] = {{"ad_platform", AD_PLATFORM},
                                             {"ad_source", std::string_view(adInfo.networkName)},
                                             {"ad_unit_name", std::string_view(adUnitId)},
                                             {"ad_format", std::string_view(adFormat)},
                                             {"value", adInfo.revenue},
                                             {"currency", "USD"}};
  // The same fields go out under two event names; a change to params affects both.
  s.event.LogEvent("ad_impression", params);
  s.event.LogEvent("custom_ad_impression", params);
}

}  // namespace Tandrel
