#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "game/TutorialSystem/TutorialStep.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

class CellController;
class ObstacleBase;
class TutorialHand;

// Walks a first-time player through buying a trap, dragging it to another cell and turning a
// spike. The step reached is stored, so a restart resumes there; the last step ends it for good.
class TutorialManager : public engine::Component {
 public:
  engine::Ref<TutorialHand> tutoHand;
  // the pike button the hand points at in the buy step
  engine::Ref<engine::Transform> buttonPos;
  engine::Ref<engine::GameObject> tutorialPanel;
  engine::Ref<engine::Transform> focusArea;
  engine::Ref<engine::GameObject> infoBox;
  engine::Ref<engine::Text> infoText;
  std::vector<TutorialStepMessage> tutorialStepMessages;
  // the focus ring's configured scale, remembered at start
  engine::Vec3 defaultFocusAreaScale{1, 1, 1};
  // the trap the drag step is about
  engine::Ref<ObstacleBase> locatedObstacle;

  static constexpr float kStepDelay = 1;
  static constexpr float kBannerDelay = 0.1f;
  static constexpr float kEndDelay = 0.1f;
  static constexpr float kRingScale = 10;
  static constexpr float kRingSeconds = 0.5f;
  static constexpr float kHandGlideSeconds = 1;

  void Start() override;

  void StartTutorial();
  void OnBannerActivated();
  void StartBuyStepTutorial();
  void EndBuyStepTutorial();
  void StartDragStepDirectly();
  void StartDragStep(ObstacleBase* obstacle);
  void EndDragStep();
  void StartRotateStep();
  void ProcessRotateStep(ObstacleBase* obstacle);
  void EndRotateStep();
  void EndTutorial();
  void AnimateButton(engine::Transform& button);
  // The level's end panel takes the screen: the hand, the dimming and the hint step aside (the
  // step is taken up again with the next scene).
  void OnGameWin();

  // The current step's situation, for tools that watch the tutorial.
  enum class Phase { Waiting, Buy, Drag, Rotate, WaitingForSpike, Done };
  Phase phase() const { return phase_; }

 private:
  const std::string& Message(TutorialStep step) const;
  void ShowInfo(TutorialStep step);
  void PlayFocus();
  void ShowHand(bool shown);
  void ShowPanel(bool shown);
  void ShowInfoBox(bool shown);
  void BeginDrag();
  // The hand runs from the dragged trap to the free cell that comes last.
  void AimDragHand();
  void OnTrapPlacedDuringDrag(ObstacleBase* placed);

  Phase phase_ = Phase::Waiting;
  bool waitingForSpawn_ = false;
  // The cell the hand runs to in the drag step, and whether purchases are watched meanwhile.
  engine::Ref<CellController> dragTarget_;
  bool watchingPlacements_ = false;
};
