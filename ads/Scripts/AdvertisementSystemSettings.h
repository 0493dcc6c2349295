#pragma once
#include <string>
#include <vector>

#include "engine/platform/resources.h"

namespace engine {
class AssetTypes;
}

namespace Tandrel {

// The mediation key and ad unit identifiers, designer data in the resources. The key is a
// credential: it is handed to the mediation service and never written to a log.
class AdvertisementSystemSettings : public engine::CloneableAsset<AdvertisementSystemSettings> {
 public:
  std::string sdk_KEY;
  std::vector<std::string> _bannerAdUnitsDRD;
  std::vector<std::string> _interstitialAdUnitsDRD;
  std::vector<std::string> _rewardedVideoAdUnitsDRD;
  // the other mobile platform's units; not read here
  std::vector<std::string> _bannerAdUnitsIOS;
  std::vector<std::string> _interstitialAdUnitsIOS;
  std::vector<std::string> _rewardedVideoAdUnitsIOS;

  const std::string& SDK_KEY() const { return sdk_KEY; }
  const std::vector<std::string>& BannerAdUnits() const { return _bannerAdUnitsDRD; }
  const std::vector<std::string>& InterstitialAdUnits() const { return _interstitialAdUnitsDRD; }
  const std::vector<std::string>& RewardedVideoAdUnits() const { return _rewardedVideoAdUnitsDRD; }
};

// Registers the asset type "AdvertisementSystemSettings".
void RegisterAdvertisementAssets(engine::AssetTypes& types);

}  // namespace Tandrel
