#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/platform/resources.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/QuarnUtil.h"

namespace engine {
class AssetTypes;
class GameObject;
}  // namespace engine
namespace Tandrel {
class DataManager;
}

// The three prepared shop layouts.
enum class PhonePanelType : int32_t { LowPhone = 0, HighPhone = 1, Ipad = 2 };

// Each member's name is also the animation state that plays it.
enum class HandAnim : int32_t { Click = 0, Drag = 1, Hold = 2, Pinch = 3, Release = 4, Scroll = 5, TapTap = 6 };
std::string ToString(HandAnim value);

// One complete shop layout (carrying a ShopController) and the devices it is for.
struct PhonePanelInfo {
  PhonePanelType phonePanelType = PhonePanelType::LowPhone;
  engine::Ref<engine::GameObject> panel;
};

// The shop's save record; it has no fields yet, but its file exists from the first start.
struct ShopData {
  template <class V>
  void Fields(V&) {}
  static constexpr const char* RecordName() { return "ShopData"; }
  bool operator==(const ShopData&) const = default;
};

// Colours of the shop's sky and tab box, indexed by the tab type's number.
class ShopColors : public engine::CloneableAsset<ShopColors> {
 public:
  std::vector<engine::Color> skyColors;
  std::vector<engine::Color> tabColors;
  // White for an index the asset has no colour for.
  engine::Color GetSkyBGColor(int index) const;
  engine::Color GetTabBoxColor(int index) const;
};

// Background sprites, indexed by the tab type's number.
class ShopSprites : public engine::CloneableAsset<ShopSprites> {
 public:
  std::vector<std::string> tabBackGround;
  // Empty for an index the asset has no sprite for.
  std::string GetTabSprite(int level) const;
};

// What the shop shares with its layouts: the save record and the looks of the tabs.
class ShopDataManager : public engine::CloneableAsset<ShopDataManager> {
 public:
  Tandrel::DataManager* dataManager = nullptr;
  const ShopSprites* shopSprites = nullptr;
  const ShopColors* shopColors = nullptr;
  std::optional<ShopData> shopData;
  // Names of the sprite and colour assets in the same folder.
  std::string shopSpritesName;
  std::string shopColorsName;

  // Clears shopData; without a saved ShopData file, writes a fresh empty one and holds it.
  void Init();
};

// "ShopColors", "ShopSprites" and "ShopDataManager" files ("#RRGGBB" colours, sprite names,
// the names of the other two assets).
void RegisterShopAssets(engine::AssetTypes& types);
