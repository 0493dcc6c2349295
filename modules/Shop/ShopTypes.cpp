/*
 * Holds the shop's lookups for names, colours and sprites, prepares its stored data and registers
 * the loaders that fill its assets from JSON. The index lookups answer a bad index with a fallback
 * value, while the colour loader throws on a malformed list. ShopDataManager::Init does its work
 * only once dataManager has been set.
 */
#include "modules/Shop/ShopTypes.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "framework/Scripts/Managers/DataManager.h"

std::string ToString(HandAnim value) {
  switch (value) {
    case HandAnim::Click: return "Click";
    case HandAnim::Drag: return "Drag";
    case HandAnim::Hold: return "Hold";
    case HandAnim::Pinch: return "Pinch";
    case HandAnim::Release: return "Release";
    case HandAnim::Scroll: return "Scroll";
    case HandAnim::TapTap: return "TapTap";
  }
  // A value without a case above comes out as its number in digits.
  return std::to_string(static_cast<int32_t>(value));
}

engine::Color ShopColors::GetSkyBGColor(int index) const {
  // With two colours, index 1 gives the second, while 2 and -1 both give white. The sign is tested
  // before the cast to an unsigned type.
  return index >= 0 && static_cast<size_t>(index) < skyColors.size() ? skyColors[static_cast<size_t>(index)]
                                                                      : engine::Color::White();
}

engine::Color ShopColors::GetTabBoxColor(int index) const {
  return index >= 0 && static_cast<size_t>(index) < tabColors.size() ? tabColors[static_cast<size_t>(index)]
                                                                      : engine::Color::White();
}

std::string ShopSprites::GetTabSprite(int level) const {
  // An index outside the list gives an empty name, not an error.
  return level >= 0 && static_cast<size_t>(level) < tabBackGround.size() ? tabBackGround[static_cast<size_t>(level)]
                                                                          : std::string();
}

void ShopDataManager::Init() {
  // Reset first, so shopData holds a value after Init only if this call created and wrote the
  // defaults.
  shopData.reset();
  if (!dataManager || dataManager->HasJSONData<ShopData>()) return;
  shopData = ShopData{};
  dataManager->WriteJson(*shopData, false, false, false);
}

namespace {

std::vector<engine::Color> ReadColors(const nlohmann::json& json, const char* key) {
  std::vector<engine::Color> out;
  auto it = json.find(key);
  // A missing list is allowed and reads as empty, which makes the lookups answer white; a member
  // of another type throws.
  if (it == json.end()) return out;
  if (!it->is_array()) throw std::runtime_error(std::string(key) + " must be a list of colours");
  for (const nlohmann::json& c : *it) {
    if (!c.is_string()) throw std::runtime_error(std::string(key) + " holds a colour that is not \"#RRGGBB\"");
    out.push_back(engine::Color::FromHex(c.get<std::string>().c_str()));
  }
  return out;
}

}  // namespace

void RegisterShopAssets(engine::AssetTypes& types) {
  types.Register<ShopColors>("ShopColors", [](const nlohmann::json& j, ShopColors& c) {
    c.skyColors = ReadColors(j, "skyColors");
    c.tabColors = ReadColors(j, "tabColors");
    return true;
  });
  types.Register<ShopSprites>("ShopSprites", [](const nlohmann::json& j, ShopSprites& s) {
    // The default covers only a missing key; a member of the wrong type makes value() throw.
    s.tabBackGround = j.value("tabBackGround", std::vector<std::string>{});
    return true;
  });
  types.Register<ShopDataManager>("ShopDataManager", [](const nlohmann::json& j, ShopDataManager& m) {
    // Reads only the names of the two assets; the shopSprites and shopColors pointers are not set
    // here.
    m.shopSpritesName = j.value("shopSprites", std::string("ShopSprites"));
    m.shopColorsName = j.value("shopColors", std::string("ShopColors"));
    return true;
  });
}
