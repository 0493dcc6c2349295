#pragma once
#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Enums.h"

// A coin that reads as a reward: it pops up over the hit (grows past its size and settles,
// turning), hangs a moment, then flies to its currency's counter, where it vanishes and makes
// the counter pulse. Starts afresh each time it is taken from its pool. Runs in game time.
class CoinPop : public engine::Component {
 public:
  CurrencyType currency = CurrencyType::Gold;
  float popSeconds = 0.3f;
  float hangSeconds = 0.25f;
  float flySeconds = 0.55f;
  // The size it overshoots to while popping, and how far it rises meanwhile (world units).
  float popScale = 1.4f;
  float rise = 0.9f;
  // Whole turns about its upright axis while it pops.
  float spinTurns = 1;
  // The layer drawn over the interface, so that the coin is seen landing on the counter; -1 keeps
  // its own layer.
  int flightLayer = -1;

  enum class Phase { Pop, Hang, Fly, Arrived };
  Phase phase() const { return phase_; }

  void OnEnable() override;
  void Update() override;

 private:
  void SetLayerOfAll(int layer);
  // The counter's place as a world point at the coin's depth; false without counter or camera.
  bool CounterPoint(engine::Vec3& out) const;
  void Arrive();

  Phase phase_ = Phase::Pop;
  float elapsed_ = 0;
  bool placed_ = false;
  engine::Vec3 start_;
  engine::Vec3 flyFrom_;
  engine::Vec3 restScale_{1, 1, 1};
  bool restScaleKnown_ = false;
  int restLayer_ = 0;
};
