#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Tandrel {

// The coffee-break panel's offer: watch a rewarded ad for a multiplied gift instead of the
// interstitial.
class CoffeeBreakRWButton : public engine::Component {
 public:
  engine::Ref<engine::Text> infoText;
  // one placeholder {0}: the multiplied gift; empty: the active language's offer text
  std::string infoContent;
  Event<> OnCoffeeRWButtonClicked;
  Event<RewardedAdResult> OnCoffeeRWButtonProcessCompleted;
  engine::Ref<engine::Button> rwButton;

  void Awake() override;
  void OnEnable() override;
  void Start() override;

  void SetGiftText(int giftAmount);
  void OnClick();

 private:
  bool clickAttached_ = false;
  // the offer's text, built where the last one was so that a break takes no heap block for it
  std::string giftText_;
};

}  // namespace Tandrel
