#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "framework/Scripts/Enums.h"

namespace Tandrel {

// Gives the game's events their sounds: it listens to the hub and the level's lifecycle and plays
// the matching type through the hub's PlayAudio. The audio manager adds one to its holder at every
// wake-up, so it lives and dies with the scene. Hits and coins are played where they happen.
//
//   game start (Play pressed)   Button        trap bought        Buy
//   kind unlocked               Unlock        trap sold          Sell
//   trap turned                 Turn          chibi died         Death
//   tutorial step done          TutorialStep  level won          Win
class GameSounds : public engine::Component {
 public:
  void Start() override;

 private:
  static void Play(AudioType type);
  // An unlock also spawns the kind's first trap: that frame plays the unlock alone.
  int64_t unlockFrame_ = -1;
};

}  // namespace Tandrel
