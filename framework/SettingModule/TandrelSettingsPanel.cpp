/*
 * Opens and closes the settings pop-up and carries out its buttons' actions. Opening and closing
 * go through ActivatePanel, where isOpen_ records whether this panel holds a time freeze;
 * OnDestroy reads the same flag to release one still held. The switch actions read a setting from
 * PrefManager, store its opposite and trace the outcome, so the panel keeps no copy of its own.
 */
#include "framework/SettingModule/TandrelSettingsPanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"
#include "engine/tween/tween.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "services/haptics/Haptics.h"

namespace Tandrel {
namespace {

void TraceControl(const char* control, const nlohmann::json& state) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("settings", {{"control", control}, {"state", state}});
}

}  // namespace

void TandrelSettingsPanel::OnEnable() {
  // The opening tween grows the panel from zero to this scale.
  if (engine::GameObject* panel = panelTR.Get()) innerPanelScale = panel->transform().localScale();
  services::Haptics::SetHapticsActive(PrefManager::GetVibration() != 0);
}

void TandrelSettingsPanel::OnDestroy() {
  // A panel that goes with its scene while open still gives its freeze back.
  if (isOpen_ && ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(false);
  isOpen_ = false;
}

void TandrelSettingsPanel::ActivatePanel(bool active) {
  if (active == isOpen_) return;
  isOpen_ = active;
  // Runs before the check for a missing panel object, so every freeze taken is still matched by a
  // release.
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(active);
  if (engine::GameObject* back = closeButtonPanel.Get()) back->SetActive(active);
  engine::GameObject* panel = panelTR.Get();
  if (!panel) return;
  panel->SetActive(active);
  // Closing within the 0.3 seconds of the opening leaves a tween running; it must not compete with
  // the next opening's over the scale.
  engine::Tween::Kill(panel->HashCode());
  if (active) {
    panel->transform().SetLocalScale({0, 0, 0});
    // Unscaled time lets the animation play while the panel itself holds game time frozen.
    engine::Tween::Scale(panel->transform(), innerPanelScale, kOpenDuration)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(engine::UpdateMode::Unscaled)
        .SetId(panel->HashCode());
  }
  TraceControl("panel", active ? "open" : "closed");
}

void TandrelSettingsPanel::SoundFXButton() {
  PrefManager::SetSoundFXActive(!PrefManager::IsSoundFXActive());
  TraceControl("SoundFX", PrefManager::IsSoundFXActive());
}

void TandrelSettingsPanel::MusicButton() {
  PrefManager::SetMusicActive(!PrefManager::IsMusicActive());
  TraceControl("Music", PrefManager::IsMusicActive());
}

void TandrelSettingsPanel::VibrationButton() {
  // Only a stored 1 turns to 0; any other value, such as 2, becomes 1.
  const int value = PrefManager::GetVibration() == 1 ? 0 : 1;
  services::Haptics::SetHapticsActive(value == 1);
  PrefManager::SetVibration(value);
  TraceControl("Vibration", value == 1);
}

void TandrelSettingsPanel::PushNotificationButton() {
  PrefManager::SetPushNotification(!PrefManager::IsPushNotificationActive());
  TraceControl("PushNotification", PrefManager::IsPushNotificationActive());
}

void TandrelSettingsPanel::RestartGame() {
  TraceControl("restart", true);
  // Gives back the freeze an open panel holds before the level restarts.
  ActivatePanel(false);
  if (GameManager* game = GameManager::Instance()) game->RestartLevel();
}

void TandrelSettingsPanel::RateUsButton() {
  const std::string link = rateUsLink ? rateUsLink() : std::string();
  const bool opened = engine::World::Current().application().OpenURL(link);
  TraceControl("rate", opened);
  if (opened) return;
  if (ActionManager::ShowToastMessage) ActionManager::ShowToastMessage(Localized(TextName::TRY_AGAIN_LATER_TEXT));
  engine::LogError("The store page \"" + link + "\" could not be opened");
}

}  // namespace Tandrel
