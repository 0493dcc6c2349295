#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Button;
class GameObject;
class Scrollbar;
class Text;
}  // namespace engine

// The free ticket of the ticket tab: one ad ticket for a rewarded ad.
class TicketButtonArea : public engine::Component {
 public:
  engine::Ref<engine::Button> ticketAdButton;
  engine::Ref<engine::Button> showButton;

  void Awake() override;
  void RequestReward();
};

// The ticket count on the game screen; pressing it opens the shop at the ticket tab.
class TicketTextController : public engine::Component {
 public:
  engine::Ref<engine::Text> ticketInfoText;
  std::function<std::string(int)> numberFormat;

  void Awake() override;
  void ShowTickets();
};

// The ticket list, with a one-time hand that shows it scrolls.
class TicketBotArea : public engine::Component {
 public:
  static constexpr const char* PREF_KEY = "TicketHand";
  static constexpr float kScrollSeconds = 1.5f;

  // The template of the hand (carrying a ShopHand).
  std::string hand;

  void Start() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::GameObject> shownHand_;
};
