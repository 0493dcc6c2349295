#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/time/sequence.h"

namespace Tandrel {

// The clock that paces interstitials: counts seconds of real time from the first play of the
// process and, every "interstitial_time" seconds, asks for a coffee break. It holds while a
// rewarded ad is on screen, and a rewarded ad watched to its reward starts the period again. A
// request that falls due while a finger is on the screen waits until it has lifted; one that falls
// due while a panel holds the game still (the shop, the settings) or the connection-error panel is
// open waits until that panel has closed.
// One instance survives scene loads and keeps counting across level changes.
class CoffeeBreakLoadingBar;

class InterstitialListener : public engine::Component {
 public:
  static InterstitialListener* Instance() { return instance.Get(); }

  int interCounter = 0;
  engine::SequenceHandle interstitialCoroutine;
  int interstitialWaitTime = 75;
  bool waitForOtherProcess = false;
  bool isRWActive = false;

  void Awake() override;
  void Start() override;

  void SetListeners();
  void StartInterTimer();
  void OnRWStatusChanged(bool obj) { isRWActive = obj; }
  void OnRewardedWatched();
  void OnGameStart();
  void OnGameFail();
  void OnOfferPanelStatusChanged(bool obj) { waitForOtherProcess = obj; }
  void OnTimeScaleStatusChanged(bool stopTimeScale);
  void OnInternetConnectionFailed() { connectionLost_ = true; }
  void OnInternetConnectionSuccess() { connectionLost_ = false; }

  // Whether a clock is counting now.
  bool IsCounting() const { return interstitialCoroutine.IsRunning(); }

 private:
  engine::Sequence Clock(bool startNextFrame);

  static inline engine::Ref<InterstitialListener> instance;
  bool surviving_ = false;
  bool listenersActive_ = false;
  // the clock is raising its request: a clock started from its answer must not start inside it
  bool requesting_ = false;
  // The seconds go on counting while these panels are open; only the request waits for them.
  // freezes of game time raised and not yet released, counted as the game's time control counts them
  int heldFreezes_ = 0;
  bool connectionLost_ = false;
  // kept between restarts of the clock, so a restart during play takes no heap block
  std::vector<CoffeeBreakLoadingBar*> bars_;
};

}  // namespace Tandrel
