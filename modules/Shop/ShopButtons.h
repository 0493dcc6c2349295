#pragma once
#include <functional>

#include "engine/core/component.h"
#include "framework/Scripts/Enums.h"

// Opens the shop.
class ShopButton : public engine::Component {
 public:
  void Awake() override;
};

// Closes the shop.
class ShopExitButton : public engine::Component {
 public:
  void Awake() override;
};

// Asks the ad facade for a rewarded ad (never paid by a ticket). Not ready or not completed gives
// the matching toast; a success runs `onSucceeded` with how it was earned, unless `owner` is gone.
void RequestShopReward(const engine::Object& owner, std::function<void(EventSourceType)> onSucceeded);
