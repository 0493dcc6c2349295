#pragma once
#include <string>

namespace Tandrel {

// The one access point for the small values that survive between runs. Every read goes straight
// to the preferences store; money, diamond, ticket, tutorial and audio writes raise their hub event.
class PrefManager {
 public:
  // keys held in static text fields
  static inline std::string PKEY_MUSIC_STATE = "Music_state";
  static inline std::string PKEY_MUSIC_VOLUME = "music_volume";
  static inline std::string PKEY_PUSH_NOTIFICATION = "push_notification_status";
  // constant keys
  static constexpr const char* PKEY_DIAMOND = "diamond";
  static constexpr const char* PKEY_SOUND_FX_VOLUME = "sound_volume";
  static constexpr const char* PKEY_SOUND_FX_STATE = "sound_state";
  static constexpr const char* AD_TICKET_PKEY = "ad_ticket";
  static constexpr const char* HAS_TUTORIAL_PKEY = "has_tutorial";
  static constexpr const char* CURRENT_TUTORIAL_INDEX_PKEY = "current_tutorial_index";
  static constexpr const char* COFFEE_BREAK_PANEL_TUTO = "coffee_break_panel_tuto";
  static constexpr const char* RATE_US_REQUEST_PREF = "rate_us_request_pref";
  static constexpr const char* CROSS_PROMO_ACTIVATION_COUNTER = "cp_activation_counter";
  static constexpr const char* CROSS_PROMO_CANCEL_COUNTER = "cp_cancel_counter";

  // level
  static int GetLevel();
  static void SetLevel(int level);
  static void IncrementLevel();
  static void DecrementLevel();
  static void ResetLevel();

  // money and diamonds
  static int GetMoney();
  static void SetMoney(int value);
  static void ChangeMoney(int value);
  static int GetDiamond();
  static void SetDiamond(int value);
  static void ChangeDiamond(int value);

  // ad tickets: a negative count is refused
  static int AdvertisementTicket();
  static void SetAdvertisementTicket(int value);

  // tutorial
  static bool IsTutorialPlayed();
  static void TutorialCompleted();
  static int GetTutorialIndex();
  static void IncrementTutoIndex();
  static bool IsCoffeeBreakPanelTutoPlayed();
  static void SetCoffeeBreakPanelTutoPlayed(bool played);

  // publishing modules
  static bool IsRateUsRequested();
  static void SetRateUsRequested(bool requested);
  static int GetCPActivationCounter();
  static void CPActivationCountIncreased();
  static int GetCPCancelCount();
  static void CPCanceled();

  // play flow
  static bool IsByPass();
  static void SetByPass(bool bypass);

  // A level change stores the raised level with this note before the emptied layout is written,
  // and drops it after; a note found at start means the layout on disk is the level before's.
  static constexpr const char* LAYOUT_CLEAR_PENDING_PKEY = "layout_clear_pending";
  static bool IsLayoutClearPending();
  static void SetLayoutClearPending(bool pending);
  // Stores every write so far at once instead of at the end of the frame. False while some are
  // still waiting for the disk.
  static bool Save();

  // settings
  static int GetVibration();
  static void SetVibration(int value);
  static bool IsSoundFXActive();
  static void SetSoundFXActive(bool active);
  static float GetSoundFXVolume();
  static void SetSoundFXVolume(float volume);
  static bool IsMusicActive();
  static void SetMusicActive(bool active);
  static float GetMusicVolume();
  static void SetMusicVolume(float volume);
  static bool IsPushNotificationActive();
  static void SetPushNotification(bool active);
};

}  // namespace Tandrel
