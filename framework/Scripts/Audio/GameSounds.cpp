/*
 * Start subscribes short handlers to hub events and to the game manager's lifecycle events, and
 * each handler ends in Play. The unlock and spawn handlers also share unlockFrame_.
 */
#include "framework/Scripts/Audio/GameSounds.h"

#include "engine/core/world.h"
#include "engine/time/time.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"

namespace Tandrel {

void GameSounds::Play(AudioType type) {
  // An empty query would log a warning when asked, so without a provider the sound is skipped
  // quietly.
  if (ActionManager::PlayAudio) ActionManager::PlayAudio(type, true, nullptr);
}

void GameSounds::Start() {
  // Bound to this component: they go with the scene (and with the hub's clear at a level change).
  ActionManager::OnChibiDeath.Add([] { Play(AudioType::Death); }, this);
  ActionManager::OnObstacleTurned.Add([](const ::ObstacleData&, bool) { Play(AudioType::Turn); }, this);
  ActionManager::OnObstacleDeleted.Add([] { Play(AudioType::Sell); }, this);
  ActionManager::OnTutorialStepCompleted.Add([] { Play(AudioType::TutorialStep); }, this);
  ActionManager::OnObstacleButtonUnlocked.Add(
      [this](ObstacleType) {
        unlockFrame_ = engine::Time::frameCount();
        Play(AudioType::Unlock);
      },
      this);
  ActionManager::OnObstacleSpawned.Add(
      [this](::ObstacleBase*) {
        // Relies on the unlock being raised first: after an unlock in frame 500, a spawn later in
        // frame 500 stays silent and one in 501 plays Buy.
        if (engine::Time::frameCount() != unlockFrame_) Play(AudioType::Buy);
      },
      this);
  if (GameManager* game = GameManager::Instance()) {
    game->GameStart.Add([] { Play(AudioType::Button); }, this);
    game->GameWin.Add([] { Play(AudioType::Win); }, this);
  }
}

}  // namespace Tandrel
