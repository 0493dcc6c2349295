#pragma once
#include <string>

namespace Tandrel {

// The remote values and analytics the advertising layer reads and sends, in one place.
struct AdsRemote {
  static bool InterstitialActive();
  static int InterstitialTime();
  static float InterstitialFillTime();
  static int RateUsRequestDelay();
  // The gift and its multiplier pay money, so a value no sane configuration holds is brought back
  // into these ranges (and logged): a negative gift pays nothing, a negative multiplier none.
  static constexpr int kMaxCoffeeBreakGift = 1'000'000;
  static constexpr int kMaxCoffeeBreakMultiplier = 100;
  // The game stands still while the coffee-break bar fills: a fill time beyond this (or none that
  // is a number) would hold it there for good.
  static constexpr float kMaxInterstitialFillTime = 60;
  static int CoffeeBreakGiftAmount();
  static bool CoffeeBreakGiftStatus();
  static bool CoffeeBreakLoadingBarStatus();
  static bool CoffeeBreakPanelStatus();
  static bool CoffeeBreakRWButtonStatus();
  static int CoffeeBreakRWButtonMultiplier();
};

struct AdsAnalytics {
  static void CustomEvent(const std::string& name, int level);
  static void AppOpenEvent();
};

}  // namespace Tandrel
