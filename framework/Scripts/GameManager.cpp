/*
 * Finds or creates the game manager and moves play between levels. NextLevel and PreviousLevel
 * change the stored level first and then share RestartLevel, which reloads the main scene.
 */
#include "framework/Scripts/GameManager.h"

#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

GameManager* GameManager::Instance() {
  if (GameManager* alive = instance.Get()) return alive;
  if (auto* found = engine::FindObjectOfType<GameManager>()) {
    instance = found;
    return found;
  }
  engine::GameObject& holder = engine::World::Current().CreateGameObject("GameManager");
  holder.SetHidden(true);
  GameManager& created = holder.AddComponent<GameManager>();
  // Stored before WakeUp, so a call to Instance from there would find this object.
  instance = &created;
  created.WakeUp();
  return &created;
}

void GameManager::WakeUp() {
  // Attached first, so these run before every other handler of the same event.
  GameStart.Add(this, &GameManager::Initialize);
  GameWin.Add(this, &GameManager::Game_Win);
  GameFail.Add(this, &GameManager::Game_Fail);
  FinishEnter.Add(this, &GameManager::OnFinishEntered);
}

void GameManager::NextLevel() {
  PrefManager::SetByPass(true);
  PrefManager::IncrementLevel();
  // Must come before RestartLevel, which clears the ActionManager's data.
  if (ActionManager::OnNextLevelButtonPresssed) ActionManager::OnNextLevelButtonPresssed();
  RestartLevel();
}

void GameManager::PreviousLevel() {
  PrefManager::SetByPass(true);
  PrefManager::DecrementLevel();
  RestartLevel();
}

void GameManager::RestartLevel() {
  ActionManager::ClearActionManagerData();
  // Raised before the scene load is requested, so handlers hear of the restart first.
  if (GameRestart) GameRestart();
  engine::World::Current().LoadScene(kMainScene);
}

}  // namespace Tandrel
