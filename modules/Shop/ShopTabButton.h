#pragma once
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine
class ShopController;

// A tab of the shop: slides out to its selected place while its tab is shown.
class ShopTabButton : public engine::Component {
 public:
  static constexpr float kSlideDuration = 0.2f;

  ShopTabButtonTypes tabType = ShopTabButtonTypes::Money;
  ShopTabButtonTypes TabType() const { return tabType; }
  engine::Vec3 activeAnchorPos;
  engine::Ref<ShopController> shopController;
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Vec3 initialPos;
  engine::Ref<engine::Image> image;
  // 0: the selected look, 1: the normal look
  std::array<std::string, 2> buttonSprites;

  void Awake() override;
  void TabButtonListener();
  void ButtonActive(bool isActive);
};
