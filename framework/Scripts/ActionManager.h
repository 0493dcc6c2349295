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
// A new member is declared as   static inline Event<Args...> Name{HubRegistry(), "Name"};
// (or Query<R(Args...)>), which also puts it under ClearActionManagerData.
class ActionManager {
 public:
  ActionManager() = delete;

  // Empties every slot at once; raises nothing.
  static void ClearActionManagerData();

  // ---- save data and trap layout ----
  static inline Query<::GameData*()> GameData{HubRegistry(), "GameData"};
  static inline Event<> OnGameDataUpdated{HubRegistry(), "OnGameDataUpdated"};
  static inline Event<const ::ObstacleData&> OnObstacleAdded{HubRegistry(), "OnObstacleAdded"};
  static inline Event<int /*gridId*/> OnObstacleRemoved{HubRegistry(), "OnObstacleRemoved"};
  static inline Event<const ::ObstacleData&, bool /*isTurned*/> OnObstacleTurned{HubRegistry(), "OnObstacleTurned"};
  static inline Event<ObstacleType> OnObstacleButtonUnlocked{HubRegistry(), "OnObstacleButtonUnlocked"};
  static inline Event<> PrepareDataForNextLevel{HubRegistry(), "PrepareDataForNextLevel"};
  static inline Event<> OnNextLevelButtonPresssed{HubRegistry(), "OnNextLevelButtonPresssed"};

  // ---- grid and traps ----
  static inline Query<int()> TotalCellCount{HubRegistry(), "TotalCellCount"};
  // The grid's own list, not a copy.
  static inline Query<std::vector<::CellController*>*()> GetCellList{HubRegistry(), "GetCellList"};
  static inline Event<> OnGridInitialized{HubRegistry(), "OnGridInitialized"};
  static inline Event<> OnResetHappened{HubRegistry(), "OnResetHappened"};
  static inline Event<ObstacleType> OnObstacleSpawn{HubRegistry(), "OnObstacleSpawn"};
  static inline Event<::ObstacleBase*> OnObstacleSpawned{HubRegistry(), "OnObstacleSpawned"};
  static inline Event<> OnObstacleDeleted{HubRegistry(), "OnObstacleDeleted"};
  static inline Event<> OnObstacleLoadDone{HubRegistry(), "OnObstacleLoadDone"};
  static inline Query<bool()> IsObstacleSpawnable{HubRegistry(), "IsObstacleSpawnable"};
  static inline Query<int()> SpawnedObstacleCount{HubRegistry(), "SpawnedObstacleCount"};
  static inline Event<ObstacleType, bool> UpdateButtonStatus{HubRegistry(), "UpdateButtonStatus"};
  static inline Event<ObstacleType> OnObstacleButtonClick{HubRegistry(), "OnObstacleButtonClick"};

  // ---- chibis and level ----
  static inline Query<::Waypoint*(int /*index*/)> GetWaypoint{HubRegistry(), "GetWaypoint"};
  static inline Query<::Waypoint*()> GetSpawnWaypoint{HubRegistry(), "GetSpawnWaypoint"};
  static inline Query<float()> GetSpeedPerSecond{HubRegistry(), "GetSpeedPerSecond"};
  static inline Query<int()> ChibiHealth{HubRegistry(), "ChibiHealth"};
  static inline Event<int /*health*/> OnChibiHealthChanged{HubRegistry(), "OnChibiHealthChanged"};
  static inline Event<> OnChibiDeath{HubRegistry(), "OnChibiDeath"};

  // ---- money, currencies and speed ----
  static inline Event<> OnMoneyChanged{HubRegistry(), "OnMoneyChanged"};
  static inline Event<> OnDiamondChanged{HubRegistry(), "OnDiamondChanged"};
  static inline Event<> AdvertisementTicketCountChanged{HubRegistry(), "AdvertisementTicketCountChanged"};
  static inline Query<engine::Transform*(CurrencyType)> GetCurrencyPlaceTR{HubRegistry(), "GetCurrencyPlaceTR"};
  // bounds: x = minimum, y = maximum.
  static inline Event<float /*speedMultiplier*/, engine::Vec2 /*bounds*/> OnSpeedChanged{HubRegistry(),
                                                                                         "OnSpeedChanged"};
  static inline Query<float()> SpeedMultiplier{HubRegistry(), "SpeedMultiplier"};
  static inline TimeScaleStatusDelegate ChangeTimeScaleStatus{HubRegistry(), "ChangeTimeScaleStatus"};

  // ---- pools, sounds, texts and managers ----
  static inline Query<engine::GameObject*(PoolType, engine::Vec3 /*position*/, engine::Transform* /*parent*/)>
      GetItemFromPool{HubRegistry(), "GetItemFromPool"};
  static inline Event<engine::GameObject*, PoolType> ReturnItemToPool{HubRegistry(), "ReturnItemToPool"};
  static inline Event<const std::string& /*message*/, engine::Vec3 /*position*/, float /*range*/> PopGhostText{
      HubRegistry(), "PopGhostText"};
  static inline PlayAudioDelegate PlayAudio{HubRegistry(), "PlayAudio"};
  static inline GetAudioDelegate GetAudioSource{HubRegistry(), "GetAudioSource"};
  static inline Query<float(AudioType)> GetRandomPitchValue{HubRegistry(), "GetRandomPitchValue"};
  static inline Event<SettingButtonType, float /*volume*/> OnAudioSliderChanged{HubRegistry(), "OnAudioSliderChanged"};
  static inline Event<> OnTimeScaleChanged{HubRegistry(), "OnTimeScaleChanged"};
  static inline Query<Tandrel::ParticleManager*()> ParticleManager{HubRegistry(), "ParticleManager"};
  static inline Query<Tandrel::MaterialManager*()> MaterialManager{HubRegistry(), "MaterialManager"};
  static inline Query<Tandrel::SpriteManager*()> SpriteManager{HubRegistry(), "SpriteManager"};

  // ---- tutorial ----
  static inline Event<> OnTutorialStepCompleted{HubRegistry(), "OnTutorialStepCompleted"};
  static inline Event<ObstacleType, bool> OnTutorialButtonClicked{HubRegistry(), "OnTutorialButtonClicked"};
  static inline Event<> OnTutorialCompleted{HubRegistry(), "OnTutorialCompleted"};

  // ---- advertising ----
  static inline ShowInterAdvertisement ShowInterstitialAd{HubRegistry(), "ShowInterstitialAd"};
  static inline ShowRWAdvertisement ShowRewardedAd{HubRegistry(), "ShowRewardedAd"};
  static inline ShowInterAdvertisement OnInterstitialCoffeeBreakRequested{HubRegistry(),
                                                                          "OnInterstitialCoffeeBreakRequested"};
  // flag: the coffee break is showing.
  static inline Event<bool> OnInterstitialCoffeeBreakStatusChanged{HubRegistry(),
                                                                   "OnInterstitialCoffeeBreakStatusChanged"};
  static inline Event<> OnRewardedWatched{HubRegistry(), "OnRewardedWatched"};
  // flag: a rewarded ad is showing.
  static inline Event<bool> OnRWStatusChanged{HubRegistry(), "OnRWStatusChanged"};
  static inline Event<> OnBannerActivated{HubRegistry(), "OnBannerActivated"};
  static inline Event<> BannerButtonClicked{HubRegistry(), "BannerButtonClicked"};
  static inline Event<> OnBannerRefreshRequested{HubRegistry(), "OnBannerRefreshRequested"};
  static inline Query<bool()> IsBannerActive{HubRegistry(), "IsBannerActive"};

  // ---- connectivity, messages and shop ----
  static inline Event<> OnInternetConnectionFailed{HubRegistry(), "OnInternetConnectionFailed"};
  static inline Event<> OnInternetConnectionSuccess{HubRegistry(), "OnInternetConnectionSuccess"};
  static inline Event<const std::string& /*message*/> ShowToastMessage{HubRegistry(), "ShowToastMessage"};
  static inline Event<CallbackStatus> OnShopStatusChanged{HubRegistry(), "OnShopStatusChanged"};
  static inline Event<ShopTabButtonTypes> ActivateShopTab{HubRegistry(), "ActivateShopTab"};
  static inline Query<::ShopDataManager*()> GetShopData{HubRegistry(), "GetShopData"};
  static inline Event<> CloseHand{HubRegistry(), "CloseHand"};
};

}  // namespace Tandrel
