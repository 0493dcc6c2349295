#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class Slider;
class Text;
class Transform;
}  // namespace engine

class MoneyParticle;

namespace Tandrel {

class CoffeeBreakRWButton;
class MediationManager;

// The only way an interstitial reaches the player: when the interstitial clock runs out, the game
// pauses and a panel announces a money gift while a bar fills; then the interstitial plays and the
// gift flies into the money counter. The panel may offer a rewarded ad that multiplies the gift
// and replaces the interstitial, and the first such break can walk the player through it.
class InterstitialCoffeeBreak : public engine::Component {
 public:
  engine::Ref<engine::Transform> coffeeBreakIconGO;
  engine::Ref<engine::Slider> interstitialFillSlider;
  engine::Ref<engine::GameObject> moneyIconGO, coffeeIconGO, dimeBG;
  engine::Ref<engine::Text> moneyValueText, coffeeBreakGiftText;
  engine::Ref<CoffeeBreakRWButton> coffeeBreakRWButton;
  engine::Ref<::MoneyParticle> moneyParticle;
  engine::Ref<MediationManager> mediationManager;
  std::function<void(bool)> onInterstitialReady;
  std::function<void()> onAdvertisementComplete;
  engine::Vec3 defaultIconScale{1, 1, 1};
  int giftAmount = 0;
  int giftMultiplier = 1;
  int roundValue = 5;

  void Awake() override;
  void Start() override;

  void OnInterstitialCoffeeBreakRequested(const std::function<void(bool)>& onInterstitialReady,
                                          const std::function<void()>& onAdvertisementComplete);
  void InterWithoutPanel();
  void OnClaimButtonClicked();
  void OnInterCallback();
  void PauseCoffeePanel();
  void OnCoffeeRWButtonProcessCompleted(RewardedAdResult result);
  void ActivateCoffeeBreakIcon(bool activate);

  // A break runs from its request to the end of its gift's flight.
  bool IsBreakRunning() const { return breakRunning_; }
  // The gift as announced: `amount` to the nearest multiple of `step`, a tie to the even quotient.
  static int RoundGift(int amount, int step);
  // The gift times its multiplier, held at the integer's limits instead of wrapping round.
  static int MultipliedGift(int gift, int multiplier);

 private:
  void StartFilling();
  void StartTutorial();
  void OnTutorialRWChosen();
  void PlayCoffeePanel();
  void KillContentTweens();
  void KillBarTweens();
  void SetBar(float value);
  float Bar() const;
  // The interstitial was refused at the claim: the break ends without it.
  void EndWithoutInterstitial();
  void PayGiftAndClose();
  void CloseBreak();
  void TraceBreak(const char* phase, int amount = -1) const;
  // "+{0} Coin!" in the active language, written where the last one was.
  const std::string& Announcement(int gift);

  std::string announcement_;
  bool breakRunning_ = false;
  bool closing_ = false;
  // the interstitial asked for last answered that it could not play
  bool refused_ = false;
};

}  // namespace Tandrel
