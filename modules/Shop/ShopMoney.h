#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// How the shop writes amounts (the game's short number format), handed in by the scene.
using NumberFormat = std::function<std::string(int)>;

// The balance at the top of the shop, with a spinning dollar sign.
class ShopMoneyTopArea : public engine::Component {
 public:
  static constexpr float kSpinSeconds = 1.5f;
  static constexpr const char* kPlaceholder = "{V}";

  engine::Ref<engine::GameObject> dollarGO;
  engine::Ref<engine::Text> moneyText;
  // The label's text when created, with the placeholder "{V}".
  std::string stringTemplate;
  NumberFormat numberFormat;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void ShowMoney();
};

// A money label that follows the balance.
class ShopMoneyController : public engine::Component {
 public:
  engine::Ref<engine::Text> moneyText;
  NumberFormat numberFormat;

  void Awake() override;
  void ShowMoney();
};

// The free money of the money tab: 1000 for a rewarded ad.
class ShopMoneyButtonArea : public engine::Component {
 public:
  static constexpr int kGiftMoney = 1000;

  engine::Ref<engine::Button> ticketAdButton;
  engine::Ref<engine::Text> moneyTextGUI;
  engine::Ref<engine::Button> showButton;
  int giftMoney = 0;
  NumberFormat numberFormat;

  void Awake() override;
  void Start() override;
  void RequestReward();
};
