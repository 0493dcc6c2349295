#pragma once
#include <string>

#include "engine/core/component.h"

namespace Tandrel {

// What the mediation service tells of a paid impression.
struct AdImpressionInfo {
  std::string networkName;
  std::string placement;
  double revenue = 0;
};

// Reports the revenue of every paid ad impression to the attribution and event analytics services,
// and writes push-messaging notices to the debug log. One per process (the start-up scene).
class ServicesController : public engine::Component {
 public:
  // The mediation service as the attribution service and the event analytics name it.
  static constexpr const char* AD_REVENUE_SOURCE = "publisher_sdk_mediation";
  static constexpr const char* AD_PLATFORM = "mediation_platform";

  void Awake() override;
  void Start() override;

  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const std::string& from);
  // Called by the mediation service's revenue-paid callbacks with "Interstitial", "Rewarded" or "Banner".
  static void OnImpressionTrackedEvent(const std::string& adUnitId, const AdImpressionInfo& adInfo,
                                       const std::string& adFormat);
};

}  // namespace Tandrel
