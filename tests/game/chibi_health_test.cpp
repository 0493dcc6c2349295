/*
 * Covers what damage does to a falling chibi: money, ghost texts, health bar, flash material,
 * coins and the death reward. Hits go straight into Health::TakeDamage and landings straight into
 * the trigger handler, so neither depends on a collision. SetUp records ghost texts and deaths
 * through ActionManager, while the settings written by ChibiFixture fix the expected amounts. A
 * chibi must be in the falling state before its hits count, which the Falling helper arranges.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chibi_fixture.h"
#include "game/Scripts/Chibi/ChibiDeadState.h"
#include "game/Scripts/Chibi/ChibiFallState.h"

using Tandrel::ActionManager;
using Tandrel::ChibiMaterialTypes;
using Tandrel::PrefManager;

namespace {

class ChibiHealthTest : public ::testing::Test, public gametest::ChibiFixture {
 protected:
  void SetUp() override {
    Route({{"Start", {0, -6.63f, 0}, ChibiState::Running, "Stop"},
           {"Spawn", {-6, -6.63f, 0}, ChibiState::Running, "Stop"},
           {"Stop", {-5, -6.63f, 0}, ChibiState::Idle, nullptr}},
          "Spawn", 2);
    Pools(1);
    ActionManager::PopGhostText.Add([this](const std::string& text, engine::Vec3, float range) {
      ghostTexts.push_back(text);
      // The expectation runs inside the listener, so it checks the range of each ghost text that
      // any test here produces.
      EXPECT_FLOAT_EQ(range, 1);
    });
    ActionManager::OnChibiDeath.Add([this] { ++deaths; });
  }
  ChibiStateMachine& Falling() {
    ChibiStateMachine& m = Take({-6, -6.63f, 0});
    world->StepFrames(1);  // its first frame: the money manager's values are copied
    m.SwitchChibiState(ChibiState::Falling, nullptr);
    return m;
  }
  // Reports a floor contact by hand. The current IsDead value is passed on and decides between
  // dying and getting up.
  void Land(ChibiStateMachine& m) {
    TriggerOf(m).OnFloorInteracted(m.chibibody->position(), HealthOf(m).IsDead);
  }
  // Compares by material pointer, so tests see which shared material is worn and not merely which
  // colour.
  engine::MaterialPtr Worn(ChibiStateMachine& m) { return m.chibiMaterialController->chibiRenderer->sharedMaterial(); }

  std::vector<std::string> ghostTexts;
  int deaths = 0;
};

TEST(HealthMoneyTest, HitsPayMultiplierTimesDamageRoundedHalfToEven) {
  struct Case {
    int multiplier;
    float damage;
    int money;
  };
  // Halves go to the even neighbour: 5 x 0.5 = 2.5 pays 2, 5 x 1.5 = 7.5 pays 8 and -2.5 gives -2.
  // A small hit can pay nothing, as 3 x 0.1 does.
  const Case cases[] = {{5, 0.5f, 2}, {5, 1.5f, 8}, {1, 2.5f, 2}, {1, 3.5f, 4}, {1, -2.5f, -2},
                        {2, 10, 20},  {3, 0.1f, 0}, {0, 99, 0}};
  for (const Case& c : cases) EXPECT_EQ(Health::MoneyFor(c.multiplier, c.damage), c.money) << c.damage;
}

TEST(HealthTextTest, DamageShowsItsShortestDigitsWithoutAnExponent) {
  struct Case {
    float damage;
    const char* text;
  };
  // The minus sign is present even for zero damage. 0.1f must not show its float error, and 1e9
  // and 0.0001 must be written out in full.
  const Case cases[] = {{10, "-10"},           {2.5f, "-2.5"},         {0.1f, "-0.1"},  {1234567, "-1234567"},
                        {1e9f, "-1000000000"}, {0.0001f, "-0.0001"}, {0, "-0"},       {33.25f, "-33.25"}};
  for (const Case& c : cases) EXPECT_EQ(Health::DamageText(c.damage), c.text) << c.damage;
}

TEST_F(ChibiHealthTest, AppliedHitPaysShowsTheNumberAndTheBar) {
  ChibiStateMachine& m = Falling();
  Health& health = HealthOf(m);
  PrefManager::SetMoney(0);
  health.TakeDamage(0.5f, false);
  health.TakeDamage(1.5f, false);
  EXPECT_EQ(PrefManager::GetMoney(), 10);  // 2 + 8
  EXPECT_EQ(ghostTexts, (std::vector<std::string>{"-0.5", "-1.5"}));
  EXPECT_TRUE(health.healthBar->gameObject().activeSelf());
  // The two hits add up to 2, leaving 98 of 100 health.
  EXPECT_FLOAT_EQ(health.healthSizer->localScale().x, 98.0f / 100.0f);
}

TEST_F(ChibiHealthTest, HitsAreIgnoredWhileTheChibiIsNotFalling) {
  ChibiStateMachine& m = Take({-6, -6.63f, 0});
  PrefManager::SetMoney(7);
  HealthOf(m).TakeDamage(10, true);
  EXPECT_EQ(PrefManager::GetMoney(), 7);
  EXPECT_TRUE(ghostTexts.empty());
  EXPECT_FLOAT_EQ(HealthOf(m).currentHealth, 100);
  // Still the living material, so an ignored hit does not flash either.
  EXPECT_EQ(Worn(m), Materials().GetChibiMaterial(ChibiMaterialTypes::Alive));
}

TEST_F(ChibiHealthTest, OverkillPaysTheWholeDamageAndClosesTheBar) {
  chibiHealth = 10;
  ChibiStateMachine& m = Falling();
  Health& health = HealthOf(m);
  std::vector<bool> deadFlags;
  health.OnChibiDamaged.Add([&](bool isDead, bool) { deadFlags.push_back(isDead); });
  PrefManager::SetMoney(0);
  health.TakeDamage(25, true);
  // Paid on the full 25 x 5, although only 10 health was left to lose.
  EXPECT_EQ(PrefManager::GetMoney(), 125);
  EXPECT_TRUE(health.IsDead);
  EXPECT_FALSE(health.healthBar->gameObject().activeSelf());
  // One entry means the killing hit was announced once, already flagged as dead.
  EXPECT_EQ(deadFlags, std::vector<bool>{true});
  health.TakeDamage(25, true);  // a dead chibi pays nothing more
  EXPECT_EQ(PrefManager::GetMoney(), 125);
}

TEST_F(ChibiHealthTest, EveryThirdAppliedHitDropsACoinAcrossLives) {
  ChibiStateMachine& m = Falling();
  HealthOf(m).TakeDamage(1, false);
  HealthOf(m).TakeDamage(1, false);
  // Two hits are not enough, so both coins are still in the pool. The count of two has to survive
  // the return and the retake below.
  EXPECT_EQ(Idle(Tandrel::PoolType::Gold), 2u);
  ActionManager::ReturnItemToPool(&m.gameObject(), Tandrel::PoolType::Chibi);
  ChibiStateMachine& again = Take({-6, -6.63f, 0});
  ASSERT_EQ(&again, &m);
  HealthOf(m).TakeDamage(1, false);  // not falling: not counted
  m.SwitchChibiState(ChibiState::Falling, nullptr);
  HealthOf(m).TakeDamage(1, false);
  // The ignored hit did not count, so this is the third applied one. It takes a coin and sets the
  // counter back to 0.
  EXPECT_EQ(Idle(Tandrel::PoolType::Gold), 1u);
  EXPECT_EQ(HealthOf(m).goldSpawnIndex, 0);
  // A coin lives for 5 s, so 4.9 s is just before its return and 5.1 s just after.
  Seconds(4.9f);
  EXPECT_EQ(returned[Tandrel::PoolType::Gold], 0);
  Seconds(0.2f);
  EXPECT_EQ(returned[Tandrel::PoolType::Gold], 1);
}

TEST_F(ChibiHealthTest, DeathPriceIsPaidOnceTwoSecondsAfterLanding) {
  chibiHealth = 10;
  ChibiStateMachine& m = Falling();
  HealthOf(m).TakeDamage(10, false);
  Land(m);
  auto* dead = dynamic_cast<ChibiDeadState*>(m.currentState());
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(dead->deathPrice, 25);
  EXPECT_EQ(m.animController->activeAnimationType, AnimationType::Idle);
  EXPECT_TRUE(m.chibibody->isKinematic());
  EXPECT_FALSE(HealthOf(m).IsDamagable);
  // Clears the 50 earned by the killing hit, so that only the death price is measured.
  PrefManager::SetMoney(0);
  // The checks at 1.95 s and 2.05 s enclose the payment at 2 s.
  Seconds(1.95f);
  EXPECT_EQ(PrefManager::GetMoney(), 0);
  EXPECT_EQ(deaths, 0);
  Seconds(0.1f);
  EXPECT_EQ(PrefManager::GetMoney(), 25);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ghostTexts.back(), "+25");
  EXPECT_FALSE(m.gameObject().activeSelf());
  EXPECT_EQ(returned[Tandrel::PoolType::Chibi], 1);
  // Waits past the payout again to show that it does not repeat once the chibi is back in the
  // pool.
  Seconds(3);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(PrefManager::GetMoney(), 25);
}

TEST_F(ChibiHealthTest, FlashLastsUntilAFractionOfASecondAfterTheLastHitAndEndsInTheRightLook) {
  chibiHealth = 10;
  ChibiStateMachine& m = Falling();
  const auto flash = Materials().GetChibiMaterial(ChibiMaterialTypes::Flash);
  HealthOf(m).TakeDamage(1, false);
  EXPECT_EQ(Worn(m), flash);
  Seconds(0.1f);
  HealthOf(m).TakeDamage(1, false);
  // A flash timed from the first hit would have ended by now. Each hit has to restart the timer.
  Seconds(0.1f);  // 0.2 s after the first hit, 0.1 s after the last
  EXPECT_EQ(Worn(m), flash);
  Seconds(0.1f);
  EXPECT_EQ(Worn(m), Materials().GetChibiMaterial(ChibiMaterialTypes::Alive));
  // More than the 8 health left, so this hit kills and the flash must end in the dead look instead
  // of the living one.
  HealthOf(m).TakeDamage(20, false);
  Seconds(0.2f);
  EXPECT_EQ(Worn(m), Materials().GetChibiMaterial(ChibiMaterialTypes::Dead));
}

TEST_F(ChibiHealthTest, NewWaveHealthChangesTheFullHealthButNotWhatIsLeft) {
  ChibiStateMachine& m = Falling();
  HealthOf(m).TakeDamage(40, false);
  ActionManager::OnChibiHealthChanged(200);
  EXPECT_EQ(HealthOf(m).maxHealth, 200);
  EXPECT_FLOAT_EQ(HealthOf(m).currentHealth, 60);
  HealthOf(m).OpenHealthBar();
  // 60 left of the new maximum of 200 gives 0.3. The bar is opened again to redraw it with that
  // maximum.
  EXPECT_FLOAT_EQ(HealthOf(m).healthSizer->localScale().x, 0.3f);
}

TEST_F(ChibiHealthTest, RunningChibiWearsTheLevelsLivingMaterial) {
  auto wave = engine::MakeMaterial("Wave", engine::Color::FromHex("#00FF00"));
  // Changed after the pool was built, so the chibi has to pick up the material when it is taken.
  Materials().ChangeAliveMaterial(wave);
  ChibiStateMachine& m = Take({-6, -6.63f, 0});
  EXPECT_EQ(Worn(m), wave);
}

}  // namespace
