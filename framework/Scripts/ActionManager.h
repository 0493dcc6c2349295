#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

// Game records and components owned by later parts of the game.
class CellController;
class GameData;
class ObstacleBase;
class ObstacleData;
class ShopDataManager;
class Waypoint;

namespace Tandrel {

class MaterialManager;
class ParticleManager;
class SpriteManager;

// The registry every hub slot joins, so that ClearActionManagerData reaches all of them.
SlotRegistry& HubRegistry();

// Named shapes of hub members.
using ShowInterAdvertisement = Event<const std::function<void(bool)>& /*onInterstitialComplete*/,
                                     const std::function<void()>& /*onAdvertisementComplete*/>;
using ShowRWAdvertisement =
    Event<const std::function<void(bool)>& /*advertisementReadyStatus*/,
          const std::function<void(RewardedAdResult, EventSourceType)>& /*onAdvertisementComplete*/,
          bool /*useADTicketIfAvailable*/>;
// true asks to freeze game time, false withdraws one such request.
using TimeScaleStatusDelegate = Event<bool /*stopTimeScale*/>;
using PlayAudioDelegate =
    Query<engine::AudioSource*(AudioType /*type*/, bool /*returnToPool*/, engine::Transform* /*parent*/)>;
using GetAudioDelegate = Query<engine::AudioSource*(AudioType /*type*/, bool /*playOnAwake*/,
                                                    engine::Transform* /*parent*/, bool /*returnPoolOnComplete*/)>;

// The static meeting point of components: one named event or query per member.
// A new member is declared here as   static Event<Args...> Name;   (or Query<R(Args...)>) and defined
// in ActionManager.cpp as   Event<Args...> ActionManager::Name{HubRegistry(), "Name"};   which also
// puts it under ClearActionManagerData. Defined once there, the members are built by one static
// initialiser instead of a guarded copy of all of them in every file that includes this header.
class ActionManager {
 public:
  ActionManager() = delete;

  // Empties every slot at once; raises nothing.
  static void ClearActionManagerData();

  // ---- save data and trap layout ----
  static Query<::GameData*()> GameData;
  static Event<> OnGameDataUpdated;
  static Event<const ::ObstacleData&> OnObstacleAdded;
  static Event<int /*gridId*/> OnObstacleRemoved;
  static Event<const ::ObstacleData&, bool /*isTurned*/> OnObstacleTurned;
  static Event<ObstacleType> OnObstacleButtonUnlocked;
  static Event<> PrepareDataForNextLevel;
  static Event<> OnNextLevelButtonPresssed;

  // ---- grid and traps ----
  static Query<int()> TotalCellCount;
  // The grid's own list, not a copy.
  static Query<std::vector<::CellController*>*()> GetCellList;
  static Event<> OnGridInitialized;
  static Event<> OnResetHappened;
  static Event<ObstacleType> OnObstacleSpawn;
  static Event<::ObstacleBase*> OnObstacleSpawned;
  static Event<> OnObstacleDeleted;
  static Event<> OnObstacleLoadDone;
  static Query<bool()> IsObstacleSpawnable;
  static Query<int()> SpawnedObstacleCount;
  static Event<ObstacleType, bool> UpdateButtonStatus;
  static Event<ObstacleType> OnObstacleButtonClick;

  // ---- chibis and level ----
  static Query<::Waypoint*(int /*index*/)> GetWaypoint;
  static Query<::Waypoint*()> GetSpawnWaypoint;
  static Query<float()> GetSpeedPerSecond;
  static Query<int()> ChibiHealth;
  static Event<int /*health*/> OnChibiHealthChanged;
  static Event<> OnChibiDeath;

  // ---- money, currencies and speed ----
  static Event<> OnMoneyChanged;
  static Event<> OnDiamondChanged;
  static Event<> AdvertisementTicketCountChanged;
  static Query<engine::Transform*(CurrencyType)> GetCurrencyPlaceTR;
  // bounds: x = minimum, y = maximum.
  static Event<float /*speedMultiplier*/, engine::Vec2 /*bounds*/> OnSpeedChanged;
  static Query<float()> SpeedMultiplier;
  static TimeScaleStatusDelegate ChangeTimeScaleStatus;

  // ---- pools, sounds, texts and managers ----
  static Query<engine::GameObject*(PoolType, engine::Vec3 /*position*/, engine::Transform* /*parent*/)> GetItemFromPool;
  static Event<engine::GameObject*, PoolType> ReturnItemToPool;
  static Event<const std::string& /*message*/, engine::Vec3 /*position*/, float /*range*/> PopGhostText;
  static PlayAudioDelegate PlayAudio;
  static GetAudioDelegate GetAudioSource;
  static Query<float(AudioType)> GetRandomPitchValue;
  static Event<SettingButtonType, float /*volume*/> OnAudioSliderChanged;
  static Event<> OnTimeScaleChanged;
  static Query<Tandrel::ParticleManager*()> ParticleManager;
  static Query<Tandrel::MaterialManager*()> MaterialManager;
  static Query<Tandrel::SpriteManager*()> SpriteManager;

  // ---- tutorial ----
  static Event<> OnTutorialStepCompleted;
  static Event<ObstacleType, bool> OnTutorialButtonClicked;
  static Event<> OnTutorialCompleted;

  // ---- advertising ----
  static ShowInterAdvertisement ShowInterstitialAd;
  static ShowRWAdvertisement ShowRewardedAd;
  static ShowInterAdvertisement OnInterstitialCoffeeBreakRequested;
  // flag: the coffee break is showing.
  static Event<bool> OnInterstitialCoffeeBreakStatusChanged;
  static Event<> OnRewardedWatched;
  // flag: a rewarded ad is showing.
  static Event<bool> OnRWStatusChanged;
  static Event<> OnBannerActivated;
  static Event<> BannerButtonClicked;
  static Event<> OnBannerRefreshRequested;
  static Query<bool()> IsBannerActive;

  // ---- connectivity, messages and shop ----
  static Event<> OnInternetConnectionFailed;
  static Event<> OnInternetConnectionSuccess;
  static Event<const std::string& /*message*/> ShowToastMessage;
  static Event<CallbackStatus> OnShopStatusChanged;
  static Event<ShopTabButtonTypes> ActivateShopTab;
  static Query<::ShopDataManager*()> GetShopData;
  static Event<> CloseHand;
};

}  // namespace Tandrel
