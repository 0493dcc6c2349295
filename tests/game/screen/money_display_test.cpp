#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/UI/CanvasManager.h"
#include "game/Scripts/UI/MoneyParticle.h"
#include "game/Scripts/UI/MoneyUIController.h"
#include "game/Scripts/UI/StatusBarFieldsController.h"
#include "game/screen/screen_fixture.h"

namespace {

using Tandrel::PrefManager;

engine::Text& MakeText(engine::Transform& parent, const std::string& name) {
  engine::RectTransform& rect = engine::CreateUiObject(name, &parent);
  return rect.gameObject().AddComponent<engine::Text>();
}

class MoneyDisplayTest : public screentest::ScreenFixture {
 protected:
  MoneyDisplayTest() {
    canvas = &MakeCanvas();
    world->SuspendAwake();
    manager = &canvas->gameObject().AddComponent<CanvasManager>();
    level = &MakeText(canvas->transform(), "Level");
    unitMoney = &MakeText(canvas->transform(), "Money");
    manager->levelText = level;
    manager->moneyText = unitMoney;
    engine::RectTransform& counter = engine::CreateUiObject("Plain Counter", &canvas->transform());
    plain = &MakeText(counter.transform(), "Amount");
    counter.gameObject().AddComponent<MoneyUIController>();
    world->ResumeAwake();
  }
  engine::Canvas* canvas = nullptr;
  CanvasManager* manager = nullptr;
  engine::Text* level = nullptr;
  engine::Text* unitMoney = nullptr;
  engine::Text* plain = nullptr;
};

TEST_F(MoneyDisplayTest, EveryMoneyChangeRedrawsBothKindsOfCounter) {
  PrefManager::SetLevel(3);
  PrefManager::SetMoney(40);
  world->StepFrames(1);
  EXPECT_EQ(level->text(), "Lv.3");
  EXPECT_EQ(unitMoney->text(), "40");
  EXPECT_EQ(plain->text(), "$40");
  PrefManager::ChangeMoney(1460);
  EXPECT_EQ(unitMoney->text(), "1.5K");
  EXPECT_EQ(plain->text(), "$1500");
  PrefManager::SetMoney(1234567);
  EXPECT_EQ(unitMoney->text(), "1.23M");
  EXPECT_EQ(plain->text(), "$1234567");
}

TEST_F(MoneyDisplayTest, CanvasWithoutTextsSkipsThemSilently) {
  manager->levelText = nullptr;
  manager->moneyText = nullptr;
  manager->InitializeLevelTexts();
  PrefManager::SetMoney(5);
  EXPECT_EQ(unitMoney->text(), "");
}

TEST_F(MoneyDisplayTest, ConfettiOnWinWhenConfigured) {
  engine::GameObject& confetti = world->CreateGameObject("Confetti");
  confetti.SetActive(false);
  manager->confetti = &confetti;
  manager->confettiOnGameWin = true;
  manager->Start();
  Tandrel::GameManager::Instance()->GameWin();
  EXPECT_TRUE(confetti.activeSelf());
}

// The coin flight: five coins from a point to the counter; the amount lands once, with the first.
class CoinFlightTest : public MoneyDisplayTest {
 protected:
  CoinFlightTest() {
    world->templates().Register("Test Coin", [](engine::World& w) -> engine::GameObject& {
      return w.CreateGameObject("Coin");
    });
    world->SuspendAwake();
    engine::RectTransform& counter = engine::CreateUiObject("Gold Place", &canvas->transform());
    counter.SetAnchoredPosition({300, 800});
    auto& bar = canvas->gameObject().AddComponent<StatusBarFieldsController>();
    bar.statusBarFields = {{CurrencyType::Gold, &counter.transform()}};
    auto& holder = world->CreateGameObject("MoneyParticle");
    particle = &holder.AddComponent<MoneyParticle>();
    particle->currencyParticles = {{CurrencyType::Gold, {"Test Coin"}}};
    world->ResumeAwake();
    PrefManager::SetMoney(0);
    world->StepFrames(1);
  }
  int Coins() {
    engine::GameObject* parent = particle->moneyParentObject.Get();
    return parent ? static_cast<int>(parent->transform().children().size()) : -1;
  }
  MoneyParticle* particle = nullptr;
};

TEST_F(CoinFlightTest, EachFlightCreditsItsAmountOnceWhenItsFirstCoinArrives) {
  ASSERT_NE(particle->moneyParentObject.Get(), nullptr);
  EXPECT_EQ(particle->moneyParentObject->name(), "MoneyParent");
  int completed = 0, firstArrivals = 0;
  particle->StartCurrencyFly(CurrencyType::Gold, 100, {540, 300, 0}, 1, false, [&] { ++completed; },
                             [&] { ++firstArrivals; });
  particle->StartCurrencyFly(CurrencyType::Gold, 30, {200, 300, 0}, 1, false, [&] { ++completed; });
  Seconds(0.5f);
  EXPECT_EQ(Coins(), 10) << "five coins a flight, 0.1 s apart";
  EXPECT_EQ(PrefManager::GetMoney(), 0) << "nothing lands before the first coin";
  Seconds(0.6f);
  EXPECT_EQ(PrefManager::GetMoney(), 130);
  EXPECT_EQ(firstArrivals, 1);
  Seconds(1.0f);
  EXPECT_EQ(PrefManager::GetMoney(), 130) << "the other coins are decoration";
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(particle->flightsRunning(), 0);
}

TEST_F(CoinFlightTest, FliesInRealTimeWhileTheGameIsFrozen) {
  engine::Time::SetTimeScale(0);
  particle->StartCurrencyFly(CurrencyType::Gold, 25, {540, 300, 0}, 1, false);
  Seconds(1.2f);
  EXPECT_EQ(PrefManager::GetMoney(), 25);
}

TEST_F(CoinFlightTest, DiamondsGoToTheirBalanceAndAZeroFlightStillRuns) {
  particle->currencyParticles.push_back({CurrencyType::Diamond, {"Test Coin"}});
  auto* bar = canvas->gameObject().GetComponent<StatusBarFieldsController>();
  bar->statusBarFields.push_back({CurrencyType::Diamond, bar->statusBarFields[0].fieldTR});
  const int diamonds = PrefManager::GetDiamond();
  particle->StartCurrencyFly(CurrencyType::Diamond, 7, {540, 300, 0}, 1, false);
  int done = 0;
  particle->StartCurrencyFly(CurrencyType::Gold, 0, {540, 300, 0}, 1, false, [&] { ++done; });
  Seconds(3);
  EXPECT_EQ(PrefManager::GetDiamond(), diamonds + 7);
  EXPECT_EQ(PrefManager::GetMoney(), 0);
  EXPECT_EQ(done, 1);
}

TEST_F(CoinFlightTest, WithoutACoinTemplateTheGiftIsStillCredited) {
  particle->currencyParticles.clear();
  int done = 0;
  particle->StartCurrencyFly(CurrencyType::Gold, 60, {540, 300, 0}, 1, false, [&] { ++done; });
  Seconds(0.1f);
  EXPECT_EQ(PrefManager::GetMoney(), 60);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Coins(), 0);
}

TEST_F(CoinFlightTest, StatusBarFindsTheCounterByCurrency) {
  auto* bar = canvas->gameObject().GetComponent<StatusBarFieldsController>();
  EXPECT_EQ(Tandrel::ActionManager::GetCurrencyPlaceTR(CurrencyType::Gold), bar->statusBarFields[0].fieldTR.Get());
  EXPECT_EQ(Tandrel::ActionManager::GetCurrencyPlaceTR(CurrencyType::MenuXP), nullptr);
}

}  // namespace
