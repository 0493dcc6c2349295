#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/time/sequence.h"

namespace Tandrel {

// The game scene's connectivity watch: probes, pauses `listeningWaitTime` seconds of real time
// while online, and on a failed probe raises OnInternetConnectionFailed and stops until the error
// panel reports a successful retry.
class TandrelNetworkListener : public engine::Component {
 public:
  float listeningWaitTime = 10;
  bool hasInternetConnection = false;
  engine::WaitRealSeconds wait{0};
  engine::SequenceHandle networkListenerCoroutine;

  void Awake() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnInternetConnectionSuccess();
  engine::Sequence ListenNetworkStatusIE();

 private:
  // The probe in flight (each new one counts up) and its answer.
  uint32_t probe_ = 0;
  bool probePending_ = false;
  bool probeOnline_ = false;
};

}  // namespace Tandrel
