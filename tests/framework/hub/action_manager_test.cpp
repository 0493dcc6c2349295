/*
 * Checks the static hub through which parts of the game reach each other without direct
 * references. The slots enrol in a registry, and that registry is what lets one clear call empty
 * them. The tests compare the registered names with a fixed list, fill slots of several
 * signatures, clear them, and confirm that raising an empty slot is harmless. The last test pins
 * the names and stored numbers of the enumerations. As the slots are static, each hub test ends
 * with a clear.
 */
#include "framework/Scripts/ActionManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Tandrel::ActionManager;
using Tandrel::HubRegistry;

// Every member of the hub's interface, as other parts of the game name them.
const std::vector<std::string> kMembers = {
    // save data and trap layout
    "GameData", "OnGameDataUpdated", "OnObstacleAdded", "OnObstacleRemoved", "OnObstacleTurned",
    "OnObstacleButtonUnlocked", "PrepareDataForNextLevel", "OnNextLevelButtonPresssed",
    // grid and traps
    "TotalCellCount", "GetCellList", "OnGridInitialized", "OnResetHappened", "OnObstacleSpawn", "OnObstacleSpawned",
    "OnObstacleDeleted", "OnObstacleLoadDone", "IsObstacleSpawnable", "SpawnedObstacleCount", "UpdateButtonStatus",
    "OnObstacleButtonClick",
    // chibis and level
    "GetWaypoint", "GetSpawnWaypoint", "GetSpeedPerSecond", "ChibiHealth", "OnChibiHealthChanged", "OnChibiDeath",
    // money, currencies and speed
    "OnMoneyChanged", "OnDiamondChanged", "AdvertisementTicketCountChanged", "GetCurrencyPlaceTR", "OnSpeedChanged",
    "SpeedMultiplier", "ChangeTimeScaleStatus",
    // pools, sounds, texts and managers
    "GetItemFromPool", "ReturnItemToPool", "PopGhostText", "PlayAudio", "GetAudioSource", "GetRandomPitchValue",
    "OnAudioSliderChanged", "OnTimeScaleChanged", "ParticleManager", "MaterialManager", "SpriteManager",
    // tutorial
    "OnTutorialStepCompleted", "OnTutorialButtonClicked", "OnTutorialCompleted",
    // advertising
    "ShowInterstitialAd", "ShowRewardedAd", "OnInterstitialCoffeeBreakRequested",
    "OnInterstitialCoffeeBreakStatusChanged", "OnRewardedWatched", "OnRWStatusChanged", "OnBannerActivated",
    "BannerButtonClicked", "OnBannerRefreshRequested", "IsBannerActive",
    // connectivity, messages and shop
    "OnInternetConnectionFailed", "OnInternetConnectionSuccess", "ShowToastMessage", "OnShopStatusChanged",
    "ActivateShopTab", "GetShopData", "CloseHand",
};

class ActionManagerTest : public ::testing::Test {
 protected:
  // Handlers in these tests capture local variables by reference, so they must be gone before
  // another test can raise the same slot.
  void TearDown() override { ActionManager::ClearActionManagerData(); }
};

TEST_F(ActionManagerTest, EveryMemberIsRegisteredOnce) {
  // Fails when a name is added to or removed from the list above, so a change of the interface has
  // to be made knowingly.
  EXPECT_EQ(kMembers.size(), 64u);
  std::set<std::string> registered;
  // A set swallows duplicates, so a name used by two slots makes it smaller than the registry; the
  // size check below depends on that.
  for (const Tandrel::SlotBase* slot : HubRegistry().slots()) registered.insert(slot->name());
  EXPECT_EQ(registered.size(), HubRegistry().Size()) << "a name is registered twice";
  // Equality works both ways: a missing member fails, and so does one that the list does not know.
  EXPECT_EQ(registered, std::set<std::string>(kMembers.begin(), kMembers.end()));
  EXPECT_NE(HubRegistry().Find("CloseHand"), nullptr);
}

TEST_F(ActionManagerTest, ClearEmptiesEveryMemberIncludingLaterOnesAndRaisesNothing) {
  int calls = 0;
  // Takes any arguments and returns nothing, so the same handler fits events of different
  // signatures and one counter covers them.
  auto count = [&](auto&&...) { ++calls; };
  ActionManager::CloseHand.Set(count);
  ActionManager::OnMoneyChanged.Add(count);
  // The same handler is added a second time on purpose: a slot with more than one entry has to be
  // emptied completely.
  ActionManager::OnMoneyChanged.Add(count);
  ActionManager::OnObstacleSpawn.Add(count);
  ActionManager::ShowToastMessage.Add(count);
  ActionManager::ShowRewardedAd.Add(count);
  ActionManager::ChangeTimeScaleStatus.Add(count);
  ActionManager::OnSpeedChanged.Add(count);
  // Queries must return a value, so they cannot share the counting handler above.
  ActionManager::TotalCellCount.Set([&] { ++calls; return 12; });
  ActionManager::IsBannerActive.Set([&] { ++calls; return true; });
  ActionManager::GetItemFromPool.Add([&](Tandrel::PoolType, engine::Vec3, engine::Transform*) {
    ++calls;
    // The cast gives the lambda the return type GameObject*; a bare nullptr would make it
    // std::nullptr_t.
    return static_cast<engine::GameObject*>(nullptr);
  });
  // A slot joined after the hub was built is emptied all the same.
  Tandrel::Event<int> later{HubRegistry(), "LaterMember"};
  later.Add(count);

  ActionManager::ClearActionManagerData();
  // Clearing drops the handlers without calling them.
  EXPECT_EQ(calls, 0);
  // Goes through the registry instead of naming slots, so members this test never filled are
  // checked as well.
  for (const Tandrel::SlotBase* slot : HubRegistry().slots()) EXPECT_EQ(slot->Count(), 0u) << slot->name();
  // A slot converts to false when it has no handler, which lets callers test it before raising.
  EXPECT_FALSE(ActionManager::CloseHand);

  // Each of these had a handler before the clear. Raising them now must neither crash nor reach
  // the old counter.
  ActionManager::CloseHand.Invoke();
  ActionManager::OnMoneyChanged.Invoke();
  ActionManager::OnObstacleSpawn.Invoke(ObstacleType::Pike);
  ActionManager::ShowToastMessage.Invoke("Not enough money!");
  ActionManager::ShowRewardedAd.Invoke([](bool) {}, [](RewardedAdResult, EventSourceType) {}, true);
  ActionManager::ChangeTimeScaleStatus.Invoke(true);
  ActionManager::OnSpeedChanged.Invoke(1.5f, engine::Vec2{1, 3});
  later.Invoke(1);
  // A query without a handler answers with the default of its return type: 0, false or null.
  // Callers therefore cannot tell an empty slot from a real zero.
  EXPECT_EQ(ActionManager::TotalCellCount.Invoke(), 0);
  EXPECT_FALSE(ActionManager::IsBannerActive.Invoke());
  EXPECT_EQ(ActionManager::GetItemFromPool.Invoke(Tandrel::PoolType::Chibi, {}, nullptr), nullptr);
  EXPECT_EQ(calls, 0);
}

TEST_F(ActionManagerTest, ClearFromInsideARaiseStopsTheRestOfIt) {
  int later = 0;
  // The first handler empties the very list that is being raised. Invoke must notice this and
  // stop, so the second handler, though registered when the raise began, never runs.
  ActionManager::OnChibiDeath.Add([] { ActionManager::ClearActionManagerData(); });
  ActionManager::OnChibiDeath.Add([&] { ++later; });
  ActionManager::OnChibiDeath.Invoke();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(ActionManager::OnChibiDeath.Count(), 0u);
}

TEST_F(ActionManagerTest, CellListQueryHandsOutTheListItself) {
  // The cells are null because only the list's address and length are looked at.
  std::vector<CellController*> cells(3, nullptr);
  ActionManager::GetCellList.Set([&] { return &cells; });
  ActionManager::TotalCellCount.Set([&] { return static_cast<int>(cells.size()); });
  // Compares addresses: the caller gets the provider's own vector and not a copy, so the vector
  // has to outlive the use of the pointer.
  EXPECT_EQ(ActionManager::GetCellList.Invoke(), &cells);
  // Calling the slot directly does the same as Invoke.
  EXPECT_EQ(ActionManager::TotalCellCount(), 3);
}

TEST(HubEnums, NamesAndStoredValues) {
  struct Case {
    std::string name;
    int value;
    std::string expectedName;
    int expectedValue;
  };
  // Both the name and the number are pinned, because reordering an enumeration would silently
  // change the meaning of stored values. The numbers are not always consecutive: in PoolType,
  // Chibi is 1 and GhostText is 500.
  const Case cases[] = {
      {ToString(ObstacleType::Spike), static_cast<int>(ObstacleType::Spike), "Spike", 0},
      {ToString(ObstacleType::BallThrower), static_cast<int>(ObstacleType::BallThrower), "BallThrower", 4},
      {ToString(ObstacleType::Turn), static_cast<int>(ObstacleType::Turn), "Turn", 6},
      {ToString(CurrencyType::MenuXP), static_cast<int>(CurrencyType::MenuXP), "MenuXP", 3},
      {ToString(Tandrel::PoolType::Chibi), static_cast<int>(Tandrel::PoolType::Chibi), "Chibi", 1},
      {ToString(Tandrel::PoolType::GhostText), static_cast<int>(Tandrel::PoolType::GhostText), "GhostText", 500},
      {ToString(Tandrel::AudioType::Default), static_cast<int>(Tandrel::AudioType::Default), "Default", 0},
      {ToString(Tandrel::SettingButtonType::Vibration), static_cast<int>(Tandrel::SettingButtonType::Vibration),
       "Vibration", 3},
      {ToString(RewardedAdResult::Succeeded), static_cast<int>(RewardedAdResult::Succeeded), "Succeeded", 2},
      {ToString(EventSourceType::FirstFree), static_cast<int>(EventSourceType::FirstFree), "FirstFree", 3},
      {ToString(CallbackStatus::Failed), static_cast<int>(CallbackStatus::Failed), "Failed", 2},
      {ToString(ShopTabButtonTypes::Ticket), static_cast<int>(ShopTabButtonTypes::Ticket), "Ticket", 1},
      // Outside the enumeration: the number, as a file would hold it.
      {ToString(static_cast<Tandrel::PoolType>(7)), 7, "7", 7},
      {ToString(static_cast<ShopTabButtonTypes>(0)), 0, "0", 0},
  };
  for (const Case& c : cases) {
    // Name and number are checked apart, so a failure shows which of the two has changed.
    EXPECT_EQ(c.name, c.expectedName);
    EXPECT_EQ(c.value, c.expectedValue) << c.expectedName;
  }
}

}  // namespace
