/*
 * Leads the player through three steps as a chain of events and short delays. A step shows its
 * hint and the hand and subscribes to the event that ends it; the ending method unsubscribes,
 * hides them, advances the stored index and leads to the next step. phase_ tells which handlers
 * may act, so a late or repeated event falls through. The stored index (0 buy, 1 drag, 2 rotate)
 * picks the entry point when a level starts.
 */
#include "game/TutorialSystem/TutorialManager.h"

#include <vector>

#include "engine/core/world.h"
#include "engine/time/delay.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"
#include "game/TutorialSystem/TutorialHand.h"

using Tandrel::ActionManager;
using Tandrel::PrefManager;

void TutorialManager::Start() {
  if (PrefManager::IsTutorialPlayed()) {
    EndTutorial();
    return;
  }
  Tandrel::GameManager::Instance()->GameStart.Add(this, &TutorialManager::StartTutorial);
  Tandrel::GameManager::Instance()->GameWin.Add(this, &TutorialManager::OnGameWin);
  ActionManager::OnBannerActivated.Add(this, &TutorialManager::OnBannerActivated);
}

void TutorialManager::OnBannerActivated() {
  if (PrefManager::GetTutorialIndex() != 0) return;
  // The banner shifts the layout: point at the button again once it has moved.
  engine::DelayedCall(
      kBannerDelay,
      [this] {
        TutorialHand* hand = tutoHand.Get();
        engine::Transform* button = buttonPos.Get();
        // A press may have ended the buy step during the delay, or the step may not have opened
        // yet; in both cases the hand must stay where it is.
        if (hand && button && phase_ == Phase::Buy) hand->PointAt(*button);
      },
      this);
}

void TutorialManager::StartTutorial() {
  // Taken before PlayFocus first enlarges the ring; read during its tween, an inflated scale would
  // become the default.
  if (engine::Transform* ring = focusArea.Get()) defaultFocusAreaScale = ring->localScale();
  engine::DelayedCall(
      kStepDelay,
      [this] {
        switch (PrefManager::GetTutorialIndex()) {
          case 0: StartBuyStepTutorial(); break;
          case 1: StartDragStepDirectly(); break;
          case 2: StartRotateStep(); break;
          default: break;
        }
      },
      this);
}

void TutorialManager::StartBuyStepTutorial() {
  if (ActionManager::SpawnedObstacleCount && ActionManager::SpawnedObstacleCount() > 0) {
    // A trap already stands on the field, so buying has nothing left to teach: the index moves
    // from 0 to 1 and the drag step follows.
    PrefManager::IncrementTutoIndex();
    engine::DelayedCall(kStepDelay, [this] { StartDragStepDirectly(); }, this);
    return;
  }
  phase_ = Phase::Buy;
  // The hint says what the hand asks for, as the later steps' hints do.
  ShowInfo(TutorialStep::BuyStep);
  ShowPanel(true);
  ShowHand(true);
  if (TutorialHand* hand = tutoHand.Get()) {
    if (engine::Transform* button = buttonPos.Get()) hand->PointAt(*button);
    hand->OnHandPressed.Add(this, &TutorialManager::EndBuyStepTutorial);
  }
  PlayFocus();
}

void TutorialManager::EndBuyStepTutorial() {
  // Once, however many presses arrive.
  if (phase_ != Phase::Buy) return;
  phase_ = Phase::Waiting;
  ShowInfoBox(false);
  ShowPanel(false);
  ShowHand(false);
  if (engine::Transform* button = buttonPos.Get()) AnimateButton(*button);
  if (TutorialHand* hand = tutoHand.Get()) hand->OnHandPressed.Remove(this, &TutorialManager::EndBuyStepTutorial);
  waitingForSpawn_ = true;
  // Subscribed before the button callback runs, so that a trap spawned inside that call is already
  // heard.
  ActionManager::OnObstacleSpawned.Add(this, &TutorialManager::StartDragStep);
  if (ActionManager::OnTutorialButtonClicked) ActionManager::OnTutorialButtonClicked(::ObstacleType::Pike, true);
  PrefManager::IncrementTutoIndex();
}

void TutorialManager::StartDragStepDirectly() {
  std::vector<CellController*>* cells = ActionManager::GetCellList ? ActionManager::GetCellList() : nullptr;
  if (cells)
    for (CellController* cell : *cells)
      if (cell && cell->HasObstacle()) {
        StartDragStep(cell->GetLocatedObstacle());
        return;
      }
  // No trap to point at (the tutorial's pike was sold): the next one bought takes its place.
  if (!waitingForSpawn_) {
    // The flag keeps the handler from being added twice when this method runs again before a
    // purchase; StartDragStep clears it.
    waitingForSpawn_ = true;
    ActionManager::OnObstacleSpawned.Add(this, &TutorialManager::StartDragStep);
  }
}

void TutorialManager::StartDragStep(ObstacleBase* obstacle) {
  if (waitingForSpawn_) {
    ActionManager::OnObstacleSpawned.Remove(this, &TutorialManager::StartDragStep);
    waitingForSpawn_ = false;
  }
  locatedObstacle = obstacle;
  phase_ = Phase::Drag;
  engine::DelayedCall(kStepDelay, [this] { BeginDrag(); }, this);
}

void TutorialManager::BeginDrag() {
  ObstacleBase* obstacle = locatedObstacle.Get();
  if (!obstacle) {
    StartDragStepDirectly();
    return;
  }
  ShowInfo(TutorialStep::LocateStep);
  ShowPanel(false);
  ShowHand(true);
  PlayFocus();
  AimDragHand();
  if (!watchingPlacements_) {
    watchingPlacements_ = true;
    ActionManager::OnObstacleSpawned.Add(this, &TutorialManager::OnTrapPlacedDuringDrag);
  }
  obstacle->OnObstacleDragging.Add(this, &TutorialManager::EndDragStep);
}

void TutorialManager::AimDragHand() {
  TutorialHand* hand = tutoHand.Get();
  ObstacleBase* obstacle = locatedObstacle.Get();
  if (!hand || !obstacle) return;
  CellController* target = nullptr;
  // There is no break: each free cell overwrites the one before, so with cells taken, free, free
  // the third is chosen. With none free, target stays null and the hand rests on the trap.
  if (std::vector<CellController*>* cells = ActionManager::GetCellList ? ActionManager::GetCellList() : nullptr)
    for (CellController* cell : *cells)
      if (cell && !cell->HasObstacle()) target = cell;
  dragTarget_ = target;
  hand->SetHandPos(obstacle->transform());
  // Attaching first gives the hand the trap's place; detaching turns that into a fixed world
  // point, which is what LoopTowards glides.
  hand->Detach();
  if (target) hand->LoopTowards(target->transform().position(), kHandGlideSeconds);
}

void TutorialManager::OnTrapPlacedDuringDrag(ObstacleBase*) {
  if (phase_ != Phase::Drag) return;
  // The trap bought landed on the cell the hand shows: show one still free.
  CellController* target = dragTarget_.Get();
  // An empty target means no cell was free at the last look, or the cell is gone, so the search is
  // repeated then too.
  if (!target || target->HasObstacle()) AimDragHand();
}

void TutorialManager::EndDragStep() {
  // A drag may report itself more than once; StartRotateStep below moves phase_ on, so the index
  // advances once.
  if (phase_ != Phase::Drag) return;
  if (ObstacleBase* obstacle = locatedObstacle.Get())
    obstacle->OnObstacleDragging.Remove(this, &TutorialManager::EndDragStep);
  if (watchingPlacements_) {
    watchingPlacements_ = false;
    ActionManager::OnObstacleSpawned.Remove(this, &TutorialManager::OnTrapPlacedDuringDrag);
  }
  ShowInfoBox(false);
  if (TutorialHand* hand = tutoHand.Get()) {
    hand->Detach();
    hand->StopAnimations();
  }
  ShowPanel(false);
  ShowHand(false);
  PrefManager::IncrementTutoIndex();
  StartRotateStep();
}

void TutorialManager::StartRotateStep() {
  phase_ = Phase::WaitingForSpike;
  ActionManager::OnObstacleSpawned.Add(this, &TutorialManager::ProcessRotateStep);
}

void TutorialManager::ProcessRotateStep(ObstacleBase* obstacle) {
  if (!obstacle || obstacle->ObstacleType() != ::ObstacleType::Spike) return;
  ShowInfo(TutorialStep::RotateStep);
  // Dropped at the first spike, or a second one would reopen the step and add the press handler
  // again.
  ActionManager::OnObstacleSpawned.Remove(this, &TutorialManager::ProcessRotateStep);
  phase_ = Phase::Rotate;
  ShowHand(true);
  if (TutorialHand* hand = tutoHand.Get()) {
    hand->SetHandPos(obstacle->transform());
    hand->OnHandPressed.Add(this, &TutorialManager::EndRotateStep);
  }
  PlayFocus();
}

void TutorialManager::EndRotateStep() {
  if (phase_ != Phase::Rotate) return;
  if (TutorialHand* hand = tutoHand.Get()) {
    hand->OnHandPressed.Remove(this, &TutorialManager::EndRotateStep);
    hand->StopAnimations();
  }
  ShowInfoBox(false);
  ShowPanel(false);
  ShowHand(false);
  PrefManager::IncrementTutoIndex();
  EndTutorial();
}

// Reached from Start and from EndRotateStep. Completion is stored at once, while the callback and
// the destruction wait for kEndDelay; the callback comes first because Destroy ends this object.
void TutorialManager::EndTutorial() {
  phase_ = Phase::Done;
  PrefManager::TutorialCompleted();
  engine::DelayedCall(
      kEndDelay,
      [this] {
        if (ActionManager::OnTutorialCompleted) ActionManager::OnTutorialCompleted();
        engine::Destroy(&gameObject());
      },
      this);
}

void TutorialManager::OnGameWin() {
  ShowInfoBox(false);
  ShowPanel(false);
  ShowHand(false);
}

// Two yoyo loops make one press: down to 0.9 in 0.1 s and back in another 0.1 s. Unscaled time
// keeps it moving while game time is stopped.
void TutorialManager::AnimateButton(engine::Transform& button) {
  engine::Tween::Scale(button, 0.9f, 0.1f)
      .SetLoops(2, engine::LoopType::Yoyo)
      .SetUpdate(engine::UpdateMode::Unscaled);
}

// Returns a reference, so the fallback is a static string that outlives the call. With several
// entries for one step the first wins.
const std::string& TutorialManager::Message(TutorialStep step) const {
  static const std::string none;
  for (const TutorialStepMessage& m : tutorialStepMessages)
    if (m.Step == step) return m.tutorialInfoMessage;
  return none;
}

void TutorialManager::ShowInfo(TutorialStep step) {
  if (engine::Text* text = infoText.Get()) text->SetText(Message(step));
  ShowInfoBox(true);
}

void TutorialManager::PlayFocus() {
  engine::Transform* ring = focusArea.Get();
  if (!ring) return;
  // A focus still running would fight over the same scale. The ring then jumps to ten times its
  // default, for instance 1 to 10, and shrinks back within half a second.
  engine::Tween::KillTarget(ring);
  ring->SetLocalScale(defaultFocusAreaScale * kRingScale);
  engine::Tween::Scale(*ring, defaultFocusAreaScale, kRingSeconds);
}

void TutorialManager::ShowHand(bool shown) {
  if (TutorialHand* hand = tutoHand.Get()) hand->gameObject().SetActive(shown);
}

void TutorialManager::ShowPanel(bool shown) {
  if (engine::GameObject* panel = tutorialPanel.Get()) panel->SetActive(shown);
}

void TutorialManager::ShowInfoBox(bool shown) {
  if (engine::GameObject* box = infoBox.Get()) box->SetActive(shown);
}
