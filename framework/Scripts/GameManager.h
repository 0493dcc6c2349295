/*
 * Declares the component that follows one level's play through events and three flags. Once WakeUp
 * has attached the handlers, GameStart marks play as started, while GameWin and GameFail both mark
 * it as finished.
 */
#pragma once
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "framework/Scripts/Delegates.h"

namespace Tandrel {

// The frame of one level's play: lifecycle events and the three ways to change level.
class GameManager : public engine::Component {
 public:
  static GameManager* Instance();

  bool IsGameFinish() const { return isGameFinish_; }
  bool IsFinishEnter() const { return isFinishEnter_; }
  bool IsGameStarted() const { return isGameStarted_; }
  void SetIsGameFinish(bool v) { isGameFinish_ = v; }
  void SetIsFinishEnter(bool v) { isFinishEnter_ = v; }
  void SetIsGameStarted(bool v) { isGameStarted_ = v; }
  // True from the start until a win or a fail; entering the finish alone does not end it.
  bool ExecuteGame() const { return isGameStarted_ && !isGameFinish_; }

  Event<> GameInit;
  Event<> GameStart;
  Event<> FinishEnter;
  Event<> GameWin;
  Event<> GameFail;
  Event<> GameRestart;

  void WakeUp();
  void Initialize() { isGameStarted_ = true; }
  void Game_Win() { isGameFinish_ = true; }
  void Game_Fail() { isGameFinish_ = true; }

  void NextLevel();
  void RestartLevel();
  void PreviousLevel();

  static constexpr const char* kMainScene = "Main";

 private:
  void OnFinishEntered() { isFinishEnter_ = true; }

  // Shared by all callers of Instance, which searches again when Get yields null.
  static inline engine::Ref<GameManager> instance;
  bool isGameFinish_ = false;
  bool isFinishEnter_ = false;
  bool isGameStarted_ = false;
};

}  // namespace Tandrel
