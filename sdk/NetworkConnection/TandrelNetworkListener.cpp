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
  // The answer belongs to this sequence: a stopped one's late answer reaches nobody.
  struct Answer {
    bool pending = true;
    bool online = false;
  };
  auto answer = std::make_shared<Answer>();
  TandrelNetworkConnection::CheckInternetConnection([answer](bool online) {
    answer->online = online;
    answer->pending = false;
  });
  while (answer->pending) co_await engine::NextFrame{};
  hasInternetConnection = answer->online;
  if (hasInternetConnection) {
    co_await wait;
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
  if (!hasInternetConnection) return;
  StopSequence(networkListenerCoroutine);
  networkListenerCoroutine = StartSequence(ListenNetworkStatusIE());
}

}  // namespace Tandrel
