#include "game/Scripts/UI/ObstacleButton.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/time/delay.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/MoneyManager.h"
#include "game/Scripts/Obstacle/ObstacleData.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "framework/Scripts/ScreenServices.h"
#include "framework/Localization/LanguageInitializer.h"

using Tandrel::ActionManager;
using Tandrel::PrefManager;

namespace {

// A float as the general format writes it: 10 as 10, 2.5 as 2.5.
std::string General(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  return buffer;
}

void ShowToast(Tandrel::TextName message) {
  if (ActionManager::ShowToastMessage) ActionManager::ShowToastMessage(Tandrel::Localized(message));
}

// The kind's name in the player's language.
Tandrel::TextName NameOf(ObstacleType type) {
  switch (type) {
    case ObstacleType::Spike: return Tandrel::TextName::SPIKE_NAME;
    case ObstacleType::Saw: return Tandrel::TextName::SAW_NAME;
    case ObstacleType::Trap: return Tandrel::TextName::TRAP_NAME;
    case ObstacleType::Pike: return Tandrel::TextName::PIKE_NAME;
    case ObstacleType::BallThrower: return Tandrel::TextName::BALL_THROWER_NAME;
    case ObstacleType::Jumper: return Tandrel::TextName::JUMPER_NAME;
    case ObstacleType::Turn: return Tandrel::TextName::TURN_NAME;
  }
  return Tandrel::TextName::Default;
}

std::string WithValue(Tandrel::TextName text, const std::string& value) {
  std::string shown = Tandrel::Localized(text);
  if (size_t at = shown.find("{0}"); at != std::string::npos) shown.replace(at, 3, value);
  return shown;
}

bool FreeCellExists() { return ActionManager::IsObstacleSpawnable ? ActionManager::IsObstacleSpawnable() : false; }

}  // namespace

::ObstacleType ObstacleButton::Type() const { return obstacleData ? obstacleData->obstacleType : ::ObstacleType::Spike; }

void ObstacleButton::Awake() {
  button = GetComponentInChildren<engine::Button>(true);
  const int tutorialIndex = PrefManager::GetTutorialIndex();
  isButtonClickable = tutorialIndex > 0;
  SetInteractable(isButtonClickable);
  if (tutorialIndex <= 0) ActionManager::OnTutorialStepCompleted.Add(this, &ObstacleButton::OnTutoStepCompleted);
  moneyManager = Tandrel::TandrelManagers::Instance()->MoneyManager();
  // Without a price table every kind is free.
  unlockCost = 0;
  buyCost = moneyManager ? moneyManager->GetCost(Type(), unlockCost) : 0;
}

void ObstacleButton::OnTutoStepCompleted() {
  ActionManager::OnTutorialStepCompleted.Remove(this, &ObstacleButton::OnTutoStepCompleted);
  engine::DelayedCall(
      kTutorialUnlockDelay,
      [this] {
        isButtonClickable = true;
        SetInteractable(true);
        if (initialised_) UpdateButtonStatus();
      },
      this);
}

void ObstacleButton::Init() {
  // Wired once: a second call would buy twice per press.
  if (initialised_) return;
  initialised_ = true;
  if (engine::Button* b = button.Get()) b->onClick().AddListener(*this, [this] { OnButtonPressed(); });
  isRWActive = ScreenServices::RewardedActive();
  // Listening first: the refresh below goes through the hub and must reach this button too, or it
  // would show the template's state until the money next changes.
  ActionManager::OnMoneyChanged.Add(this, &ObstacleButton::UpdateButtonStatus);
  ActionManager::UpdateButtonStatus.Add(this, &ObstacleButton::OnUpdateButtonStatus);
  ActionManager::OnObstacleButtonClick.Add(this, &ObstacleButton::OnObstacleButtonClick);
  ActionManager::OnTutorialButtonClicked.Add(this, &ObstacleButton::OnTutorialButtonPressed);
  // A trap placed or sold changes whether a cell is free, whatever it does to the money.
  ActionManager::OnObstacleSpawned.Add([this](ObstacleBase*) { UpdateButtonStatus(); }, this);
  ActionManager::OnObstacleDeleted.Add(this, &ObstacleButton::UpdateButtonStatus);
  SetVisual();
  DecideText();
  UpdateButtonStatus();
}

void ObstacleButton::SetVisual() {
  if (!obstacleData) return;
  if (engine::Image* icon = obstacleIcon.Get()) icon->SetSprite(obstacleData->obstacleImage);
  if (engine::Text* name = nameText.Get()) name->SetText(NameOf(obstacleData->obstacleType) == Tandrel::TextName::Default ? obstacleData->obstacleName : Tandrel::Localized(NameOf(obstacleData->obstacleType)));
  if (engine::Text* damage = damageText.Get()) damage->SetText(WithValue(Tandrel::TextName::DAMAGE_TEXT, General(obstacleData->damageAmount)));
}

bool ObstacleButton::Recorded() const {
  ::GameData* data = ActionManager::GameData ? ActionManager::GameData() : nullptr;
  return data &&
         std::find(data->unlockedTypes.begin(), data->unlockedTypes.end(), Type()) != data->unlockedTypes.end();
}

void ObstacleButton::DecideText() {
  isUnlocked = Recorded();
  if (isUnlocked)
    UnlockButton();
  else
    LockButton();
}

void ObstacleButton::UnlockButton() {
  if (engine::Text* context = contextText.Get()) context->SetText(Tandrel::Localized(Tandrel::TextName::BUY_TEXT));
  if (engine::Text* price = buttonText.Get()) price->SetText(std::to_string(buyCost));
  if (engine::Image* icon = obstacleIcon.Get(); icon && obstacleData) icon->SetSprite(obstacleData->obstacleImage);
  isUnlocked = true;
  // Only a kind the saved record lacks is announced: the record takes every announcement as a new
  // entry, and re-announcing the unlocked kinds at every start would grow the save file forever.
  if (!Recorded() && ActionManager::OnObstacleButtonUnlocked) ActionManager::OnObstacleButtonUnlocked(Type());
  UpdateButtonStatus();
}

void ObstacleButton::LockButton() {
  if (engine::Text* context = contextText.Get()) context->SetText(Tandrel::Localized(Tandrel::TextName::UNLOCK_TEXT));
  if (engine::Text* price = buttonText.Get()) price->SetText(std::to_string(unlockCost));
  if (engine::Image* icon = obstacleIcon.Get(); icon && obstacleData) icon->SetSprite(obstacleData->lockImage);
  isUnlocked = false;
}

void ObstacleButton::UpdateButtonStatus() {
  if (ActionManager::UpdateButtonStatus) ActionManager::UpdateButtonStatus(Type(), FreeCellExists());
}

void ObstacleButton::OnUpdateButtonStatus(::ObstacleType type, bool shouldActiveButton) {
  if (type != Type()) return;
  engine::GameObject* price = buttonText ? &buttonText->gameObject() : nullptr;
  engine::GameObject* context = contextText ? &contextText->gameObject() : nullptr;
  if (!shouldActiveButton) {
    SetAdButton(false);
    Show(maxText.Get(), true);
    Show(price, false);
    Show(context, false);
    return;
  }
  // A cell is free: the price shows (greyed, or replaced by the ad badge, when it is out of reach),
  // never a MAX left over from a full field.
  Show(maxText.Get(), false);
  Show(price, true);
  Show(context, true);
  SetAdButton(PrefManager::GetMoney() < Price());
}

void ObstacleButton::SetAdButton(bool isActive) {
  if (!isRWActive) {
    // A button the player cannot pay for is greyed out; so is every button the tutorial holds back.
    SetInteractable(!isActive && isButtonClickable);
    return;
  }
  Show(adButtonGraphic ? &adButtonGraphic->gameObject() : nullptr, isActive);
  Show(buttonText ? &buttonText->gameObject() : nullptr, !isActive);
  Show(contextText ? &contextText->gameObject() : nullptr, !isActive);
  Show(maxText.Get(), false);
}

void ObstacleButton::OnObstacleButtonClick(::ObstacleType type) {
  if (type == Type()) OnButtonPressed();
}

void ObstacleButton::OnButtonPressed() {
  if (!isButtonClickable) return;
  PlayPulse();
  if (!FreeCellExists()) {
    ShowToast(Tandrel::TextName::NO_SPACE_TEXT);
    UpdateButtonStatus();
    return;
  }
  if (PrefManager::GetMoney() >= Price()) {
    ButtonProcess(false);
    return;
  }
  if (!isRWActive || !ActionManager::ShowRewardedAd) return;
  // While the ad runs the button is not interactable; an ad that was not ready never answers, so
  // nothing waits for it and the next press asks again.
  engine::Ref<ObstacleButton> self(this);
  ActionManager::ShowRewardedAd(
      [self](bool isAdReady) {
        if (ObstacleButton* b = self.Get(); b && isAdReady) b->SetInteractable(false);
      },
      [self](RewardedAdResult result, EventSourceType) {
        ObstacleButton* b = self.Get();
        if (!b) return;
        if (result == RewardedAdResult::Succeeded)
          b->ButtonProcess(true);
        else
          ShowToast(Tandrel::TextName::AD_NOT_COMPLETED_TEXT);
        b->SetInteractable(true);
      },
      true);
}

void ObstacleButton::ButtonProcess(bool withRW) {
  const bool wasUnlocked = isUnlocked;
  // The balance is not compared here: the tutorial buys its first trap whatever it is.
  if (!withRW) PrefManager::ChangeMoney(-Price());
  ScreenServices::CustomEvent(std::string("obstacle_rw_watched ") + (wasUnlocked ? "_upgrade" : "_unlock"),
                              PrefManager::GetLevel());
  if (!wasUnlocked) UnlockButton();
  if (ActionManager::OnObstacleSpawn) ActionManager::OnObstacleSpawn(Type());
  if (ActionManager::OnMoneyChanged) ActionManager::OnMoneyChanged();
}

void ObstacleButton::OnTutorialButtonPressed(::ObstacleType type, bool) {
  if (type != Type()) return;
  PlayPulse();
  ButtonProcess(false);
}

void ObstacleButton::PlayPulse() {
  // Any pulse on the card, its own or the tutorial's: two at once settle off its size.
  scaleTween.Kill();
  engine::Tween::KillTarget(&transform());
  transform().SetLocalScale({1, 1, 1});
  scaleTween = engine::Tween::Scale(transform(), kPulseScale, kPulseSeconds)
                   .SetLoops(2, engine::LoopType::Yoyo)
                   .SetUpdate(engine::UpdateMode::Unscaled);
}

void ObstacleButton::SetInteractable(bool value) {
  if (engine::Button* b = button.Get()) b->SetInteractable(value);
}

void ObstacleButton::Show(engine::GameObject* object, bool shown) {
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}
