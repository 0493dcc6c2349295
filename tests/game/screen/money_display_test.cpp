/*
 * Drives the money counters and the coin animations that feed them, on a simulated clock. The base
 * fixture builds a canvas with two kinds of counter; its tests change the balance through
 * PrefManager and read the texts back. The derived fixture adds a gold counter position and a
 * particle component, so a test can start a flight, let simulated time pass and then compare the
 * balance, the callbacks and the coins still shown. Both fixtures add components while Awake is
 * suspended and resume it once the fields are filled in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "engine/camera/camera.h"
#include "framework/MoneyDisplay/CanvasManager.h"
#include "framework/MoneyDisplay/CounterPulse.h"
#include "game/Scripts/UI/CoinPop.h"
#include "framework/MoneyDisplay/MoneyParticle.h"
#include "framework/MoneyDisplay/MoneyUIController.h"
#include "framework/MoneyDisplay/StatusBarFieldsController.h"
#include "game/screen/screen_fixture.h"

namespace {

using Tandrel::PrefManager;

engine::Text& MakeText(engine::Transform& parent, const std::string& name) {
  engine::RectTransform& rect = engine::CreateUiObject(name, &parent);
  return rect.gameObject().AddComponent<engine::Text>();
}

// One counter is reached through the text references set on CanvasManager. The other is a
// MoneyUIController that gets no reference here, only a text as a child of its object, so that
// child is created first.
class MoneyDisplayTest : public screentest::ScreenFixture {
 protected:
  MoneyDisplayTest() {
    canvas = &MakeCanvas();
    // Held back until the texts are assigned and the plain counter has its child; otherwise Awake
    // could run on half-built components.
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
  // 40 + 1460 = 1500, shortened to 1.5K by one counter and written in full by the other. No frame
  // is stepped after this call, so the redraw has to happen within the change itself.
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
  // Called directly with both references null, so the method has to check each one before writing
  // to it.
  manager->InitializeLevelTexts();
  PrefManager::SetMoney(5);
  // The text object still exists but the manager no longer points to it, so the new balance must
  // not reach it.
  EXPECT_EQ(unitMoney->text(), "");
}

TEST_F(MoneyDisplayTest, ConfettiOnWinWhenConfigured) {
  engine::GameObject& confetti = world->CreateGameObject("Confetti");
  confetti.SetActive(false);
  manager->confetti = &confetti;
  manager->confettiOnGameWin = true;
  // Called by hand because no frame is stepped here, and only after both confetti fields are set.
  // The object starts inactive, so finding it active shows that the win switched it on.
  manager->Start();
  Tandrel::GameManager::Instance()->GameWin();
  EXPECT_TRUE(confetti.activeSelf());
}

// The coin flight: five coins from a point to the counter; the amount lands once, with the first.
class CoinFlightTest : public MoneyDisplayTest {
 protected:
  // The base constructor has already resumed Awake, so it is suspended again for the components
  // added here. The template name must match the one listed in currencyParticles, or the flight
  // finds no coin to create.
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
  // Coins on screen: those that landed wait, hidden, for the next flight.
  int Coins() {
    engine::GameObject* parent = particle->moneyParentObject.Get();
    // A missing parent gives -1, so it cannot be mistaken for a parent with no visible coins.
    if (!parent) return -1;
    int shown = 0;
    for (const engine::Transform* coin : parent->transform().children()) shown += coin->gameObject().activeSelf();
    return shown;
  }
  MoneyParticle* particle = nullptr;
};

TEST_F(CoinFlightTest, EachFlightCreditsItsAmountOnceWhenItsFirstCoinArrives) {
  ASSERT_NE(particle->moneyParentObject.Get(), nullptr);
  EXPECT_EQ(particle->moneyParentObject->name(), "MoneyParent");
  int completed = 0, firstArrivals = 0;
  particle->StartCurrencyFly(CurrencyType::Gold, 100, {540, 300, 0}, 1, false, [&] { ++completed; },
                             [&] { ++firstArrivals; });
  // Overlaps the first flight and passes no first-arrival callback, which is why firstArrivals
  // ends at 1 while completed ends at 2.
  particle->StartCurrencyFly(CurrencyType::Gold, 30, {200, 300, 0}, 1, false, [&] { ++completed; });
  Seconds(0.5f);
  EXPECT_EQ(Coins(), 10) << "five coins a flight, 0.1 s apart";
  EXPECT_EQ(PrefManager::GetMoney(), 0) << "nothing lands before the first coin";
  Seconds(0.6f);
  // 1.1 s after the start both first coins have landed: 100 + 30 = 130. The check a second later
  // would catch later coins paying again.
  EXPECT_EQ(PrefManager::GetMoney(), 130);
  EXPECT_EQ(firstArrivals, 1);
  Seconds(1.0f);
  EXPECT_EQ(PrefManager::GetMoney(), 130) << "the other coins are decoration";
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(particle->flightsRunning(), 0);
}

// A hit's coin grows out of nothing past its size over the hit, then lands on the counter,
// vanishes and makes it pulse; taken from its pool again it starts over.
TEST_F(CoinFlightTest, AHitCoinPopsOverTheHitThenLandsOnThePulsingCounter) {
  engine::GameObject& eye = world->CreateGameObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.transform().SetPosition({0, 0, -10});
  auto& cam = eye.AddComponent<engine::Camera>();
  cam.SetOrthographic(true);
  cam.SetOrthographicSize(10);
  auto* place = Tandrel::ActionManager::GetCurrencyPlaceTR(CurrencyType::Gold);
  auto& pulse = place->gameObject().AddComponent<CounterPulse>();
  engine::GameObject& coin = world->CreateGameObject("Hit Coin");
  auto& pop = coin.AddComponent<CoinPop>();
  const engine::Vec3 hit{1, -2, 0};
  // The second round reuses the same coin object, so any scale, phase or timer left over from the
  // first landing would show up here.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first use" : "taken from the pool again");
    // As the pool does: woken first, placed after.
    coin.SetActive(false);
    coin.SetActive(true);
    coin.transform().SetPosition(hit);
    EXPECT_EQ(pop.phase(), CoinPop::Phase::Pop);
    EXPECT_EQ(coin.transform().localScale().x, 0);
    float biggest = 0, highest = hit.y;
    int frames = 0;
    // The limit of 240 frames, 4 s at 60 a second, turns a coin that never arrives into a failed
    // check instead of an endless loop.
    while (pop.phase() != CoinPop::Phase::Arrived && frames < 240) {
      world->StepFrames(1);
      ++frames;
      // The flight is left out of the samples, since its way to the counter could raise the
      // highest point and hide a pop that never rose.
      if (pop.phase() == CoinPop::Phase::Pop || pop.phase() == CoinPop::Phase::Hang) {
        biggest = std::max(biggest, coin.transform().localScale().x);
        highest = std::max(highest, coin.transform().position().y);
        EXPECT_FALSE(pulse.pulsing()) << "nothing has landed yet";
      }
    }
    const float expected = pop.popSeconds + pop.hangSeconds + pop.flySeconds;
    // Three frames of slack, 0.05 s, absorb the rounding of each phase to whole frames.
    EXPECT_NEAR(frames / 60.0f, expected, 3 / 60.0f);
    EXPECT_GT(biggest, 1.2f) << "it pops past its size";
    EXPECT_GT(highest, hit.y + 0.5f) << "it rises over the hit";
    // The coin lives in world space and the counter in screen space, so the coin is projected
    // through the camera and compared with the middle of the counter's rectangle, to within one
    // unit.
    const engine::Vec3 landed = cam.WorldToScreenPoint(coin.transform().position());
    const engine::Rect counter = place->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(landed.x, counter.x + counter.w / 2, 1);
    EXPECT_NEAR(landed.y, counter.y + counter.h / 2, 1);
    EXPECT_EQ(coin.transform().localScale().x, 0) << "gone into the counter";
    EXPECT_TRUE(pulse.pulsing());
    world->StepFrames(3);
    EXPECT_GT(place->localScale().x, 1.05f);
    // Lets the pulse die out, which the next round relies on when it expects a still counter until
    // its own coin lands.
    Seconds(0.5f);
    EXPECT_FALSE(pulse.pulsing());
    EXPECT_EQ(place->localScale().x, 1);
  }
  // The gift's coins make it pulse as they land too.
  particle->StartCurrencyFly(CurrencyType::Gold, 10, {540, 300, 0}, 1, false);
  // Still at 0.9 s and pulsing at 1.1 s: the first coin of a flight lands between the two.
  Seconds(0.9f);
  EXPECT_FALSE(pulse.pulsing());
  Seconds(0.2f);
  EXPECT_TRUE(pulse.pulsing());
}

TEST_F(CoinFlightTest, FliesInRealTimeWhileTheGameIsFrozen) {
  // With the time scale at zero, a flight that counted scaled time would never land, and the
  // balance would stay at 0.
  engine::Time::SetTimeScale(0);
  particle->StartCurrencyFly(CurrencyType::Gold, 25, {540, 300, 0}, 1, false);
  Seconds(1.2f);
  EXPECT_EQ(PrefManager::GetMoney(), 25);
}

TEST_F(CoinFlightTest, DiamondsGoToTheirBalanceAndAZeroFlightStillRuns) {
  particle->currencyParticles.push_back({CurrencyType::Diamond, {"Test Coin"}});
  auto* bar = canvas->gameObject().GetComponent<StatusBarFieldsController>();
  // Diamonds share the gold counter's transform and the same coin template, so the two flights
  // differ in the balance they credit, not in where they go.
  bar->statusBarFields.push_back({CurrencyType::Diamond, bar->statusBarFields[0].fieldTR});
  // The fixture resets only the money, so the diamonds are compared with their starting value.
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
  // Far shorter than the flight of a real coin, so the credit and the completion callback cannot
  // be waiting for an arrival.
  Seconds(0.1f);
  EXPECT_EQ(PrefManager::GetMoney(), 60);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Coins(), 0);
}

TEST_F(CoinFlightTest, StatusBarFindsTheCounterByCurrency) {
  auto* bar = canvas->gameObject().GetComponent<StatusBarFieldsController>();
  EXPECT_EQ(Tandrel::ActionManager::GetCurrencyPlaceTR(CurrencyType::Gold), bar->statusBarFields[0].fieldTR.Get());
  // A currency with no entry in the bar gives null rather than another currency's counter.
  EXPECT_EQ(Tandrel::ActionManager::GetCurrencyPlaceTR(CurrencyType::MenuXP), nullptr);
}

}  // namespace
