#include "ads/Scripts/InterstitialListener.h"

#include "ads/CoffeeBreakLoadingBar/CoffeeBreakLoadingBar.h"
#include "ads/Scripts/PublishingLink.h"
#include "ads/Scripts/SceneSurvivor.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"

namespace Tandrel {

void InterstitialListener::Awake() { surviving_ = BecomeSceneSurvivor(*this, instance); }

void InterstitialListener::Start() {
  if (!surviving_ || instance.Get() != this) return;
  // Only the first game scene of the process starts the clock at play; later scenes go on
  // with the period in progress.
  if (AdsRemote::InterstitialActive())
    GameManager::Instance()->GameStart.Add(this, &InterstitialListener::StartInterTimer);
}

void InterstitialListener::SetListeners() {
  if (!AdsRemote::InterstitialActive()) return;
  ActionManager::OnRewardedWatched.Remove(this, &InterstitialListener::OnRewardedWatched);
  ActionManager::OnRWStatusChanged.Remove(this, &InterstitialListener::OnRWStatusChanged);
  ActionManager::OnRewardedWatched.Add(this, &InterstitialListener::OnRewardedWatched);
  ActionManager::OnRWStatusChanged.Add(this, &InterstitialListener::OnRWStatusChanged);
  // A new scene starts with its panels closed.
  heldFreezes_ = 0;
  connectionLost_ = false;
  ActionManager::ChangeTimeScaleStatus.Remove(this, &InterstitialListener::OnTimeScaleStatusChanged);
  ActionManager::OnInternetConnectionFailed.Remove(this, &InterstitialListener::OnInternetConnectionFailed);
  ActionManager::OnInternetConnectionSuccess.Remove(this, &InterstitialListener::OnInternetConnectionSuccess);
  ActionManager::ChangeTimeScaleStatus.Add(this, &InterstitialListener::OnTimeScaleStatusChanged);
  ActionManager::OnInternetConnectionFailed.Add(this, &InterstitialListener::OnInternetConnectionFailed);
  ActionManager::OnInternetConnectionSuccess.Add(this, &InterstitialListener::OnInternetConnectionSuccess);
  interstitialWaitTime = AdsRemote::InterstitialTime();
  GameManager* game = GameManager::Instance();
  game->GameStart.Remove(this, &InterstitialListener::OnGameStart);
  game->GameFail.Remove(this, &InterstitialListener::OnGameFail);
  game->GameStart.Add(this, &InterstitialListener::OnGameStart);
  game->GameFail.Add(this, &InterstitialListener::OnGameFail);
  listenersActive_ = true;
}

void InterstitialListener::StartInterTimer() {
  if (interstitialCoroutine.IsRunning()) StopSequence(interstitialCoroutine);
  interstitialCoroutine = {};
  waitForOtherProcess = false;
  if (!gameObject().activeInHierarchy()) return;
  const engine::SequenceHandle clock = StartSequence(Clock(requesting_ && interstitialWaitTime <= 0));
  // A clock that already ended (it raised its request at once) leaves the handle of any clock
  // its answer started.
  if (clock.IsRunning()) interstitialCoroutine = clock;
  gameObject().world().FindObjectsOfType(bars_);
  for (CoffeeBreakLoadingBar* bar : bars_) bar->OnInterstitialListenerStarted(interstitialWaitTime);
  bars_.clear();
}

engine::Sequence InterstitialListener::Clock(bool startNextFrame) {
  if (startNextFrame) co_await engine::NextFrame{};
  interCounter = 0;
  while (interCounter < interstitialWaitTime) {
    co_await engine::WaitRealSeconds{1};
    while (isRWActive || waitForOtherProcess) co_await engine::NextFrame{};
    ++interCounter;
  }
  // Nor in the middle of a press: the break would cover the button under the finger and swallow
  // its release (a NEXT on the win panel). The press goes through first, also a level change
  // that its release starts; the request follows the frame after the finger has lifted.
  // Nor over a panel that holds the game still, such as the shop, whose counter the gift would fly
  // to unseen, nor under the connection-error panel, which would cover the ad's close button and
  // give time back too early.
  while (waitForOtherProcess || heldFreezes_ > 0 || connectionLost_ || engine::Input::touchCount() > 0)
    co_await engine::NextFrame{};
  // This clock ends here; the next one starts from the answer.
  interstitialCoroutine = {};
  if (!ActionManager::OnInterstitialCoffeeBreakRequested) co_return;
  engine::Ref<InterstitialListener> self(this);
  requesting_ = true;
  ActionManager::OnInterstitialCoffeeBreakRequested(
      [self](bool ready) {
        if (InterstitialListener* l = self.Get(); l && !ready) l->StartInterTimer();
      },
      [self] {
        if (InterstitialListener* l = self.Get()) l->StartInterTimer();
      });
  requesting_ = false;
}

void InterstitialListener::OnTimeScaleStatusChanged(bool stopTimeScale) {
  // A release without a freeze is ignored, as the time control ignores it.
  if (stopTimeScale) ++heldFreezes_;
  else if (heldFreezes_ > 0) --heldFreezes_;
}

void InterstitialListener::OnRewardedWatched() {
  waitForOtherProcess = true;
  StartInterTimer();
}

void InterstitialListener::OnGameStart() {
  waitForOtherProcess = false;
  isRWActive = false;
}

void InterstitialListener::OnGameFail() {
  waitForOtherProcess = true;
  isRWActive = true;
}

}  // namespace Tandrel
