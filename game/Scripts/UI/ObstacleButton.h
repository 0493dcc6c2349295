#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class MoneyManager;
class ObstacleDataSO;

// A trap button: unlocks its kind, then buys one more trap of it for a free cell. It shows
// whether the player can pay, a maximum label when the field is full and, with rewarded ads on,
// an ad badge that pays the price instead.
class ObstacleButton : public engine::Component {
 public:
  // configured
  ObstacleDataSO* obstacleData = nullptr;
  bool isUnlocked = false;
  engine::Ref<engine::Image> obstacleIcon;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> buttonText;
  engine::Ref<engine::Text> contextText;
  engine::Ref<engine::Text> damageText;
  engine::Ref<engine::GameObject> maxText;
  engine::Ref<engine::Transform> adButtonGraphic;
  // from the registry, when created
  MoneyManager* moneyManager = nullptr;
  engine::Ref<engine::Button> button;
  int unlockCost = 0;
  int buyCost = 0;
  bool isButtonClickable = false;
  bool isRWActive = false;
  engine::TweenHandle scaleTween;

  static constexpr const char* kNoSpaceToast = "No Space!";
  static constexpr const char* kAdNotCompletedToast = "Ad is not completed!";
  static constexpr float kTutorialUnlockDelay = 0.5f;
  static constexpr float kPulseScale = 0.9f;
  static constexpr float kPulseSeconds = 0.1f;

  int Price() const { return isUnlocked ? buyCost : unlockCost; }
  ::ObstacleType Type() const;

  void Awake() override;

  void Init();
  void SetVisual();
  void DecideText();
  void UnlockButton();
  void LockButton();
  void UpdateButtonStatus();
  void OnUpdateButtonStatus(::ObstacleType type, bool shouldActiveButton);
  void OnObstacleButtonClick(::ObstacleType type);
  void OnButtonPressed();
  virtual void ButtonProcess(bool withRW);
  void OnTutorialButtonPressed(::ObstacleType type, bool clickable);
  void OnTutoStepCompleted();
  void SetAdButton(bool isActive);

 private:
  // The saved record lists this kind among the unlocked ones.
  bool Recorded() const;
  void PlayPulse();
  void SetInteractable(bool value);
  static void Show(engine::GameObject* object, bool shown);
  bool initialised_ = false;
};
