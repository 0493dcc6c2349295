/*
 * Gives typed access to the preferences store of the current world and keeps no copy of any value.
 * Getters supply the default for a key that was never written, and flags travel as integers.
 * Counters and balances change by reading through the getter, adding with a limit and writing the
 * sum back. Where a write has a hub event, the store is updated first and the event raised after,
 * so a listener that reads back gets the new value. Save commits the waiting writes at once.
 */
#include "framework/Scripts/PrefManager.h"

#include <limits>

#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/QuarnUtil.h"

namespace Tandrel {
namespace {

// Looked up on each call and not kept, so the helpers below follow whichever world is current.
engine::PrefsStore& Store() { return engine::World::Current().prefs(); }
int GetInt(const char* key, int def) { return Store().GetInt(key, def); }
void SetInt(const char* key, int value) { Store().SetInt(key, value); }
// Flags are stored as 1 and 0; anything but 1 reads as cleared.
bool GetFlag(const std::string& key, int def) { return Store().GetInt(key, def) == 1; }
void SetFlag(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }

// Counters and balances stop at the integer's limits instead of wrapping round.
int SaturatingAdd(int a, int b) {
  // The builtin reports the overflow without the undefined behaviour of a plain signed addition.
  // After an overflow sum holds the wrapped value, so it is left unused.
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Two ints can only overflow when both have the same sign, so the sign of b picks the limit:
  // 2147483647 + 1 stays 2147483647, and -2147483648 + -1 stays -2147483648.
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace

// A store without a level reads as 1, the same value that ResetLevel writes.
int PrefManager::GetLevel() { return GetInt(QuarnUtil::PKEY_LEVEL, 1); }
void PrefManager::SetLevel(int level) { SetInt(QuarnUtil::PKEY_LEVEL, level); }
void PrefManager::IncrementLevel() { SetLevel(SaturatingAdd(GetLevel(), 1)); }
void PrefManager::DecrementLevel() { SetLevel(SaturatingAdd(GetLevel(), -1)); }
void PrefManager::ResetLevel() { SetLevel(1); }

int PrefManager::GetMoney() { return GetInt(QuarnUtil::PKEY_MONEY, 0); }
void PrefManager::SetMoney(int value) {
  SetInt(QuarnUtil::PKEY_MONEY, value);
  // The test skips the call when the hub event has nothing attached; the balance is stored either
  // way.
  if (ActionManager::OnMoneyChanged) ActionManager::OnMoneyChanged();
}
// Takes a signed amount and goes through SetMoney, so the hub event follows: a balance of 50 with
// a value of -20 stores 30.
void PrefManager::ChangeMoney(int value) { SetMoney(SaturatingAdd(GetMoney(), value)); }

// With nothing stored the balance starts at 100 diamonds, while money starts at 0.
int PrefManager::GetDiamond() { return GetInt(PKEY_DIAMOND, 100); }
void PrefManager::SetDiamond(int value) {
  SetInt(PKEY_DIAMOND, value);
  if (ActionManager::OnDiamondChanged) ActionManager::OnDiamondChanged();
}
void PrefManager::ChangeDiamond(int value) { SetDiamond(SaturatingAdd(GetDiamond(), value)); }

int PrefManager::AdvertisementTicket() { return GetInt(AD_TICKET_PKEY, 0); }
void PrefManager::SetAdvertisementTicket(int value) {
  // Returns before both the write and the event, so the old count stays and listeners hear
  // nothing. Zero is accepted.
  if (value < 0) return;
  SetInt(AD_TICKET_PKEY, value);
  if (ActionManager::AdvertisementTicketCountChanged) ActionManager::AdvertisementTicketCountChanged();
}

bool PrefManager::IsTutorialPlayed() { return GetFlag(HAS_TUTORIAL_PKEY, 0); }
void PrefManager::TutorialCompleted() { SetFlag(HAS_TUTORIAL_PKEY, true); }
int PrefManager::GetTutorialIndex() { return GetInt(CURRENT_TUTORIAL_INDEX_PKEY, 0); }
// The raised index is stored before the event, so a listener on the first step finishing already
// reads 1 from GetTutorialIndex.
void PrefManager::IncrementTutoIndex() {
  SetInt(CURRENT_TUTORIAL_INDEX_PKEY, SaturatingAdd(GetTutorialIndex(), 1));
  if (ActionManager::OnTutorialStepCompleted) ActionManager::OnTutorialStepCompleted();
}
bool PrefManager::IsCoffeeBreakPanelTutoPlayed() { return GetFlag(COFFEE_BREAK_PANEL_TUTO, 0); }
void PrefManager::SetCoffeeBreakPanelTutoPlayed(bool played) { SetFlag(COFFEE_BREAK_PANEL_TUTO, played); }

bool PrefManager::IsRateUsRequested() { return GetFlag(RATE_US_REQUEST_PREF, 0); }
void PrefManager::SetRateUsRequested(bool requested) { SetFlag(RATE_US_REQUEST_PREF, requested); }
int PrefManager::GetCPActivationCounter() { return GetInt(CROSS_PROMO_ACTIVATION_COUNTER, 0); }
void PrefManager::CPActivationCountIncreased() { SetInt(CROSS_PROMO_ACTIVATION_COUNTER, SaturatingAdd(GetCPActivationCounter(), 1)); }
int PrefManager::GetCPCancelCount() { return GetInt(CROSS_PROMO_CANCEL_COUNTER, 0); }
void PrefManager::CPCanceled() { SetInt(CROSS_PROMO_CANCEL_COUNTER, SaturatingAdd(GetCPCancelCount(), 1)); }

bool PrefManager::IsByPass() { return GetFlag(QuarnUtil::PKEY_BYPASS, 0); }
void PrefManager::SetByPass(bool bypass) { SetFlag(QuarnUtil::PKEY_BYPASS, bypass); }

bool PrefManager::IsLayoutClearPending() { return GetFlag(LAYOUT_CLEAR_PENDING_PKEY, 0); }
// Clearing removes the key instead of storing 0. Both read as not pending, since the getter's
// default is 0, and the HasKey test spares the store a delete when there is nothing to remove.
void PrefManager::SetLayoutClearPending(bool pending) {
  if (pending) SetFlag(LAYOUT_CLEAR_PENDING_PKEY, true);
  else if (Store().HasKey(LAYOUT_CLEAR_PENDING_PKEY)) Store().DeleteKey(LAYOUT_CLEAR_PENDING_PKEY);
}
// The result comes from asking the store what is still waiting after the commit, so a caller that
// depends on the order of writes on disk has to check it.
bool PrefManager::Save() {
  Store().Commit();
  return !Store().HasPendingWrites();
}

// Kept as a plain number and not as a flag, with 1 as the default; QuarnUtil::IsActive compares it
// with 1.
int PrefManager::GetVibration() { return GetInt(QuarnUtil::PKEY_VIBRATION, 1); }
void PrefManager::SetVibration(int value) { SetInt(QuarnUtil::PKEY_VIBRATION, value); }

bool PrefManager::IsSoundFXActive() { return GetFlag(PKEY_SOUND_FX_STATE, 1); }
void PrefManager::SetSoundFXActive(bool active) {
  SetFlag(PKEY_SOUND_FX_STATE, active);
  // The switch shares its event with the volume setter and passes the stored volume, which it
  // leaves unchanged. A listener that needs the on or off state has to read IsSoundFXActive.
  if (ActionManager::OnAudioSliderChanged) ActionManager::OnAudioSliderChanged(SettingButtonType::SoundFX, GetSoundFXVolume());
}
float PrefManager::GetSoundFXVolume() { return Store().GetFloat(PKEY_SOUND_FX_VOLUME, 1.0f); }
void PrefManager::SetSoundFXVolume(float volume) {
  Store().SetFloat(PKEY_SOUND_FX_VOLUME, volume);
  if (ActionManager::OnAudioSliderChanged) ActionManager::OnAudioSliderChanged(SettingButtonType::SoundFX, volume);
}

bool PrefManager::IsMusicActive() { return GetFlag(PKEY_MUSIC_STATE, 1); }
void PrefManager::SetMusicActive(bool active) {
  SetFlag(PKEY_MUSIC_STATE, active);
  if (ActionManager::OnAudioSliderChanged) ActionManager::OnAudioSliderChanged(SettingButtonType::Music, GetMusicVolume());
}
float PrefManager::GetMusicVolume() { return Store().GetFloat(PKEY_MUSIC_VOLUME, 1.0f); }
void PrefManager::SetMusicVolume(float volume) {
  Store().SetFloat(PKEY_MUSIC_VOLUME, volume);
  if (ActionManager::OnAudioSliderChanged) ActionManager::OnAudioSliderChanged(SettingButtonType::Music, volume);
}

// Off until it is switched on, unlike sound and music, whose flags default to 1.
bool PrefManager::IsPushNotificationActive() { return GetFlag(PKEY_PUSH_NOTIFICATION, 0); }
void PrefManager::SetPushNotification(bool active) { SetFlag(PKEY_PUSH_NOTIFICATION, active); }

}  // namespace Tandrel
