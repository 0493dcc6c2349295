/*
 * Defines the static slots of the hub through which the game's systems reach one another without
 * holding pointers to each other. Each slot is constructed with the same registry and its own
 * name. An Event announces something to the handlers added to it, while a Query is called for an
 * answer. A toast shows the usual path: ToastMessage adds its Message method to ShowToastMessage
 * in Awake, and whoever calls that slot needs to know nothing about the panel.
 */
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

// C++ fixes no order between static objects of different source files, so a plain global registry
// could be used before it was constructed. A static inside a function is constructed when control
// first reaches it, whichever slot asks first.
SlotRegistry& HubRegistry() {
  // Built on first use, before the first slot registers, so it outlives every static slot.
  static SlotRegistry registry;
  // Returned by reference, so the slots and ClearActionManagerData work on the same object.
  return registry;
}

// Goes through the registry rather than naming slots, so a newly added slot needs no line here.
void ActionManager::ClearActionManagerData() { HubRegistry().ClearAll(); }

// In the order of their declarations.
Query<::GameData*()> ActionManager::GameData{HubRegistry(), "GameData"};
// The string repeats the member's name by hand and the compiler does not compare the two, so a
// rename has to change both.
Event<> ActionManager::OnGameDataUpdated{HubRegistry(), "OnGameDataUpdated"};
Event<const ::ObstacleData&> ActionManager::OnObstacleAdded{HubRegistry(), "OnObstacleAdded"};
// Carries just the grid id, where adding and turning carry the obstacle's data. A handler that
// needs more has to look it up by that id.
Event<int /*gridId*/> ActionManager::OnObstacleRemoved{HubRegistry(), "OnObstacleRemoved"};
Event<const ::ObstacleData&, bool /*isTurned*/> ActionManager::OnObstacleTurned{HubRegistry(), "OnObstacleTurned"};
Event<ObstacleType> ActionManager::OnObstacleButtonUnlocked{HubRegistry(), "OnObstacleButtonUnlocked"};
Event<> ActionManager::PrepareDataForNextLevel{HubRegistry(), "PrepareDataForNextLevel"};
Event<> ActionManager::OnNextLevelButtonPresssed{HubRegistry(), "OnNextLevelButtonPresssed"};
// A Query takes a function signature, with the answer's type before the parentheses and the
// arguments inside; an Event lists only its arguments.
Query<int()> ActionManager::TotalCellCount{HubRegistry(), "TotalCellCount"};
// The answer is a pointer to the vector, not a copy, so a change made through it is seen by
// everyone who holds the same list.
Query<std::vector<::CellController*>*()> ActionManager::GetCellList{HubRegistry(), "GetCellList"};
Event<> ActionManager::OnGridInitialized{HubRegistry(), "OnGridInitialized"};
Event<> ActionManager::OnResetHappened{HubRegistry(), "OnResetHappened"};
// Easily confused with the next slot: this one carries only a type, while OnObstacleSpawned
// carries a pointer to an obstacle object.
Event<ObstacleType> ActionManager::OnObstacleSpawn{HubRegistry(), "OnObstacleSpawn"};
Event<::ObstacleBase*> ActionManager::OnObstacleSpawned{HubRegistry(), "OnObstacleSpawned"};
Event<> ActionManager::OnObstacleDeleted{HubRegistry(), "OnObstacleDeleted"};
Event<> ActionManager::OnObstacleLoadDone{HubRegistry(), "OnObstacleLoadDone"};
Query<bool()> ActionManager::IsObstacleSpawnable{HubRegistry(), "IsObstacleSpawnable"};
Query<int()> ActionManager::SpawnedObstacleCount{HubRegistry(), "SpawnedObstacleCount"};
Event<ObstacleType, bool> ActionManager::UpdateButtonStatus{HubRegistry(), "UpdateButtonStatus"};
Event<ObstacleType> ActionManager::OnObstacleButtonClick{HubRegistry(), "OnObstacleButtonClick"};
Query<::Waypoint*(int /*index*/)> ActionManager::GetWaypoint{HubRegistry(), "GetWaypoint"};
Query<::Waypoint*()> ActionManager::GetSpawnWaypoint{HubRegistry(), "GetSpawnWaypoint"};
Query<float()> ActionManager::GetSpeedPerSecond{HubRegistry(), "GetSpeedPerSecond"};
Query<int()> ActionManager::ChibiHealth{HubRegistry(), "ChibiHealth"};
// The pushed counterpart of the ChibiHealth query: a handler gets the health as an argument, while
// code that needs it at some other moment asks the query.
Event<int /*health*/> ActionManager::OnChibiHealthChanged{HubRegistry(), "OnChibiHealthChanged"};
Event<> ActionManager::OnChibiDeath{HubRegistry(), "OnChibiDeath"};
Event<> ActionManager::OnMoneyChanged{HubRegistry(), "OnMoneyChanged"};
Event<> ActionManager::OnDiamondChanged{HubRegistry(), "OnDiamondChanged"};
Event<> ActionManager::AdvertisementTicketCountChanged{HubRegistry(), "AdvertisementTicketCountChanged"};
Query<engine::Transform*(CurrencyType)> ActionManager::GetCurrencyPlaceTR{HubRegistry(), "GetCurrencyPlaceTR"};
Event<float /*speedMultiplier*/, engine::Vec2 /*bounds*/> ActionManager::OnSpeedChanged{HubRegistry(), "OnSpeedChanged"};
Query<float()> ActionManager::SpeedMultiplier{HubRegistry(), "SpeedMultiplier"};
TimeScaleStatusDelegate ActionManager::ChangeTimeScaleStatus{HubRegistry(), "ChangeTimeScaleStatus"};
// The answer can be null, and ObjectManager tests for that before using the item. A null parent is
// accepted as an argument, as its floating texts show.
Query<engine::GameObject*(PoolType, engine::Vec3 /*position*/, engine::Transform* /*parent*/)> ActionManager::GetItemFromPool{HubRegistry(), "GetItemFromPool"};
// The caller names the pool again, so it has to pass the same PoolType the item was taken with.
// GhostText does this at the end of its rise.
Event<engine::GameObject*, PoolType> ActionManager::ReturnItemToPool{HubRegistry(), "ReturnItemToPool"};
// ObjectManager::Start adds the handler, which takes an item from the GhostText pool and calls Pop
// on it with these same three arguments.
Event<const std::string& /*message*/, engine::Vec3 /*position*/, float /*range*/> ActionManager::PopGhostText{HubRegistry(), "PopGhostText"};
PlayAudioDelegate ActionManager::PlayAudio{HubRegistry(), "PlayAudio"};
GetAudioDelegate ActionManager::GetAudioSource{HubRegistry(), "GetAudioSource"};
Query<float(AudioType)> ActionManager::GetRandomPitchValue{HubRegistry(), "GetRandomPitchValue"};
Event<SettingButtonType, float /*volume*/> ActionManager::OnAudioSliderChanged{HubRegistry(), "OnAudioSliderChanged"};
Event<> ActionManager::OnTimeScaleChanged{HubRegistry(), "OnTimeScaleChanged"};
// This slot and the next two are named like the type they return; the namespace in front makes it
// plain that the type is meant, not the slot.
Query<Tandrel::ParticleManager*()> ActionManager::ParticleManager{HubRegistry(), "ParticleManager"};
Query<Tandrel::MaterialManager*()> ActionManager::MaterialManager{HubRegistry(), "MaterialManager"};
Query<Tandrel::SpriteManager*()> ActionManager::SpriteManager{HubRegistry(), "SpriteManager"};
Event<> ActionManager::OnTutorialStepCompleted{HubRegistry(), "OnTutorialStepCompleted"};
Event<ObstacleType, bool> ActionManager::OnTutorialButtonClicked{HubRegistry(), "OnTutorialButtonClicked"};
Event<> ActionManager::OnTutorialCompleted{HubRegistry(), "OnTutorialCompleted"};
ShowInterAdvertisement ActionManager::ShowInterstitialAd{HubRegistry(), "ShowInterstitialAd"};
ShowRWAdvertisement ActionManager::ShowRewardedAd{HubRegistry(), "ShowRewardedAd"};
// Has the same type as ShowInterstitialAd, so a change to that type affects both slots.
ShowInterAdvertisement ActionManager::OnInterstitialCoffeeBreakRequested{HubRegistry(), "OnInterstitialCoffeeBreakRequested"};
Event<bool> ActionManager::OnInterstitialCoffeeBreakStatusChanged{HubRegistry(), "OnInterstitialCoffeeBreakStatusChanged"};
Event<> ActionManager::OnRewardedWatched{HubRegistry(), "OnRewardedWatched"};
Event<bool> ActionManager::OnRWStatusChanged{HubRegistry(), "OnRWStatusChanged"};
Event<> ActionManager::OnBannerActivated{HubRegistry(), "OnBannerActivated"};
Event<> ActionManager::BannerButtonClicked{HubRegistry(), "BannerButtonClicked"};
Event<> ActionManager::OnBannerRefreshRequested{HubRegistry(), "OnBannerRefreshRequested"};
Query<bool()> ActionManager::IsBannerActive{HubRegistry(), "IsBannerActive"};
Event<> ActionManager::OnInternetConnectionFailed{HubRegistry(), "OnInternetConnectionFailed"};
Event<> ActionManager::OnInternetConnectionSuccess{HubRegistry(), "OnInternetConnectionSuccess"};
// Each call restarts the toast, so of two messages sent in a row only the second stays on screen.
Event<const std::string& /*message*/> ActionManager::ShowToastMessage{HubRegistry(), "ShowToastMessage"};
Event<CallbackStatus> ActionManager::OnShopStatusChanged{HubRegistry(), "OnShopStatusChanged"};
Event<ShopTabButtonTypes> ActionManager::ActivateShopTab{HubRegistry(), "ActivateShopTab"};
Query<::ShopDataManager*()> ActionManager::GetShopData{HubRegistry(), "GetShopData"};
Event<> ActionManager::CloseHand{HubRegistry(), "CloseHand"};

}  // namespace Tandrel
