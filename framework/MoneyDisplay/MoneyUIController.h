#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

// A money counter that shows "$" and the plain balance.
class MoneyUIController : public engine::Component {
 public:
  // the first text among its children
  engine::Ref<engine::Text> moneyText;

  void Awake() override;
  void UpdateMoneyText();
};
