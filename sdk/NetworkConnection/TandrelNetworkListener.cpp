/*
 * Runs the connectivity watch as a chain of sequences: each one probes, waits for the answer and,
 * when online, pauses and starts the next. A failed probe ends the chain and raises the failure
 * event; the success event starts it again. Losing focus stops the chain.
 */
#include "sdk/NetworkConnection/TandrelNetworkListener.h"

#include "framework/Scripts/ActionManager.h"
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"

namespace Tandrel {

void TandrelNetworkListener::Awake() {
  wait = engine::WaitRealSeconds{listeningWaitTime};
  ActionManager::OnInternetConnectionSuccess.Add(this, &TandrelNetworkListener::OnInternetConnectionSuccess);
  networkListenerCoroutine = StartSequence(ListenNetworkStatusIE());
}

engine::Sequence TandrelNetworkListener::ListenNetworkStatusIE() {
  // The answer belongs to this probe: a stopped sequence's late answer reaches nobody.
  const uint32_t probe = ++probe_;
  // Set before the request, so that an answer arriving during the call itself is not overwritten.
  probePending_ = true;
  TandrelNetworkConnection::CheckInternetConnection(
      [self = engine::Ref<TandrelNetworkListener>(this), probe](bool online) {
        TandrelNetworkListener* listener = self.Get();
        if (!listener || listener->probe_ != probe) return;
        listener->probeOnline_ = online;
        listener->probePending_ = false;
      });
  while (probePending_) co_await engine::NextFrame{};
  hasInternetConnection = probeOnline_;
  if (hasInternetConnection) {
    co_await wait;
    // Storing the new handle lets OnApplicationFocus stop the round that is running now.
    networkListenerCoroutine = StartSequence(ListenNetworkStatusIE());
    co_return;
  }
  ActionManager::OnInternetConnectionFailed.Invoke();
}

void TandrelNetworkListener::OnInternetConnectionSuccess() {
  StopAllSequences();
  networkListenerCoroutine = StartSequence(ListenNetworkStatusIE());
}

void TandrelNetworkListener::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) {
    StopAllSequences();
    return;
  }
  // After a failed probe the chain stays off on return; the success event restarts it.
  if (!hasInternetConnection) return;
  // Stops a round that may still be running, since two chains would probe side by side.
  StopSequence(networkListenerCoroutine);
  networkListenerCoroutine = StartSequence(ListenNetworkStatusIE());
}

}  // namespace Tandrel
