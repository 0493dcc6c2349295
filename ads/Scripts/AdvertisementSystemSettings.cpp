/*
 * Registers the reader that fills the mediation key and ad unit lists from JSON for the asset
 * system. It copies each known field into the object it is given and throws on a wrong type, while
 * a missing field is accepted.
 */
#include "ads/Scripts/AdvertisementSystemSettings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Tandrel {
namespace {

// A list of texts; missing reads as empty, anything else rejects the file.
std::vector<std::string> ReadUnits(const nlohmann::json& j, const char* key) {
  std::vector<std::string> units;
  auto it = j.find(key);
  if (it == j.end()) return units;
  if (!it->is_array()) throw std::runtime_error(std::string(key) + " must be a list of texts");
  for (const auto& unit : *it) {
    if (!unit.is_string()) throw std::runtime_error(std::string(key) + " must be a list of texts");
    units.push_back(unit.get<std::string>());
  }
  return units;
}

}  // namespace

void RegisterAdvertisementAssets(engine::AssetTypes& types) {
  types.Register<AdvertisementSystemSettings>(
      "AdvertisementSystemSettings", [](const nlohmann::json& j, AdvertisementSystemSettings& s) {
        if (auto it = j.find("sdk_KEY"); it != j.end()) {
          // The error names the field but not its value, because the key must not reach a log.
          if (!it->is_string()) throw std::runtime_error("sdk_KEY must be a text");
          s.sdk_KEY = it->get<std::string>();
        }
        // Both platforms' lists are checked, so a malformed IOS list rejects the file even though
        // the getters read the DRD ones.
        s._bannerAdUnitsDRD = ReadUnits(j, "_bannerAdUnitsDRD");
        s._interstitialAdUnitsDRD = ReadUnits(j, "_interstitialAdUnitsDRD");
        s._rewardedVideoAdUnitsDRD = ReadUnits(j, "_rewardedVideoAdUnitsDRD");
        s._bannerAdUnitsIOS = ReadUnits(j, "_bannerAdUnitsIOS");
        s._interstitialAdUnitsIOS = ReadUnits(j, "_interstitialAdUnitsIOS");
        s._rewardedVideoAdUnitsIOS = ReadUnits(j, "_rewardedVideoAdUnitsIOS");
        return true;
      });
}

}  // namespace Tandrel
