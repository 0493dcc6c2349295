/*
 * Tests how amounts are written with units and how traps are priced. The formatting cases are
 * plain tables of value and text. The pricing cases ask a money manager for costs, first one
 * filled by hand, then the shipped asset and a damaged one loaded through a world's resources.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/Scripts/CalcUtils.h"
#include "game/Scripts/MoneyManager.h"
#include "game_test_util.h"

namespace {

TEST(CalcUtilsTest, FormatsWholeAmountsWithUnits) {
  struct Case {
    int value;
    const char* text;
  };
  // Digits are cut off, not rounded: 1999 gives 1.99K, and 999999 stays 999.99K instead of
  // becoming 1000K. Trailing zeros go, and zero or less gives a plain 0.
  const Case cases[] = {
      {INT_MIN, "0"},    {-5, "0"},         {0, "0"},          {1, "1"},           {999, "999"},
      {1000, "1K"},      {1999, "1.99K"},   {1500, "1.5K"},    {999999, "999.99K"}, {1000000, "1M"},
      {1234567, "1.23M"}, {1500000, "1.5M"}, {1000000000, "1B"}, {2147483647, "2.14B"},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcUtils::FormatNumber(c.value), c.text) << c.value;
}

TEST(CalcUtilsTest, FloatFormHasUnitsAndFallsBackToTwoDecimals) {
  struct Case {
    float value;
    const char* text;
  };
  // Amounts under the smallest shown step, zero and negative ones keep two decimals. Beyond T the
  // units go on as letter pairs, so about 1.1259e15 becomes 1.12aa, with digits cut off here too.
  const Case cases[] = {
      {0.0f, "0.00"}, {-3.0f, "-3.00"}, {0.0005f, "0.00"}, {0.5f, "0.5"},     {12.349f, "12.34"},
      {1500.0f, "1.5K"},
      // powers of two, exact in single precision
      {1099511627776.0f, "1.09T"}, {1125899906842624.0f, "1.12aa"}, {1152921504606846976.0f, "1.15ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcUtils::FormatNumber(c.value), c.text) << c.value;
}

TEST(MoneyManagerTest, CostOfFirstMatchingEntryAndZeroWithoutOne) {
  MoneyManager money;
  // Pike is listed twice, and the price of 10 shows that the search stops at the first entry.
  money.obstacleCosts = {{ObstacleType::Pike, 10, 50}, {ObstacleType::Saw, 30, 200}, {ObstacleType::Pike, 99, 99}};
  int unlock = -1;
  EXPECT_EQ(money.GetCost(ObstacleType::Pike, unlock), 10);
  EXPECT_EQ(unlock, 50);
  // Turn has no entry. The unlock cost must be overwritten with 0 as well, or the caller would
  // keep the 50 from the Pike.
  EXPECT_EQ(money.GetCost(ObstacleType::Turn, unlock), 0);
  EXPECT_EQ(unlock, 0);
}

class MoneyAssetTest : public ::testing::Test, public gametest::WorldFixture {};

TEST_F(MoneyAssetTest, ShippedMoneyManagerPricesEveryTrapKindWithThePikeCheapest) {
  engine::WorldConfig config;
  config.resourcesDir = std::string(TRAPFALL_SOURCE_DIR) + "/resources";
  // The fixture's world goes first, so that two worlds never exist side by side.
  world.reset();
  world = std::make_unique<engine::World>(config);
  RegisterGameAssets(world->assetTypes());
  auto* money = world->resources().Load<MoneyManager>("ScriptableManagers/MoneyManager");
  ASSERT_NE(money, nullptr);
  EXPECT_GT(money->damageMoneyMultiplier, 0);
  EXPECT_GT(money->deathPrice, 0);
  int pikeUnlock = 0;
  const int pike = money->GetCost(ObstacleType::Pike, pikeUnlock);
  // Runs over the kinds 0 to 6, so a kind without an entry fails here with a cost of 0.
  for (int t = 0; t <= 6; ++t) {
    int unlock = 0;
    const int cost = money->GetCost(static_cast<ObstacleType>(t), unlock);
    EXPECT_GT(cost, 0) << ToString(static_cast<ObstacleType>(t));
    if (static_cast<ObstacleType>(t) != ObstacleType::Pike) {
      EXPECT_GT(cost, pike);
      EXPECT_GT(unlock, pikeUnlock);
    }
  }
}

TEST_F(MoneyAssetTest, MoneyAssetWithAnUnknownTrapKindIsRefused) {
  // One unknown kind, 9, is enough for the whole asset to be refused: the load gives null instead
  // of a manager with the bad entry left out.
  res.Write("ScriptableManagers/MoneyManager",
            R"({"type":"MoneyManager","obstacleCosts":[{"obstacleType":9,"cost":1,"unlockCost":1}],
                "damageMoneyMultiplier":1,"deathPrice":1})");
  EXPECT_EQ(world->resources().Load<MoneyManager>("ScriptableManagers/MoneyManager"), nullptr);
  EXPECT_TRUE(world->log().Contains("not a trap kind"));
}

}  // namespace
