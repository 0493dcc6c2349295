#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/math/vec.h"
#include "engine/time/sequence.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/Singleton.h"

struct CurrencyParticleStruct {
  CurrencyType currenyType = CurrencyType::Gold;
  // one flying coin of that currency
  engine::TemplateRef particlePrefab;
};

// The flight of five coins from a point to the currency's counter; the amount is credited once,
// when the first coin arrives. Runs in real time, so it flies on while the game is frozen. Coins
// that land go back to an idle list, so a flight during play takes no new objects.
class MoneyParticle : public Tandrel::Singleton<MoneyParticle> {
 public:
  std::vector<CurrencyParticleStruct> currencyParticles;
  // "MoneyParent": holds the flying coins; made when enabled
  engine::Ref<engine::GameObject> moneyParentObject;

  static constexpr int kCoinCount = 5;
  static constexpr float kStartScale = 0.7f;
  static constexpr float kGrowSeconds = 0.75f;
  static constexpr float kFlightSeconds = 1;
  static constexpr float kCoinInterval = 0.1f;
  static constexpr float kCompleteDelay = 1.5f;
  // Coins made ahead for each currency: two flights at once.
  static constexpr int kWarmCoins = 2 * kCoinCount;

  void OnEnable() override;
  void Start() override;

  // Positions are in the coins' space: on the interface canvas (screen pixels) when the manager
  // lives on one. convertToUI: the start is a world point, projected onto the canvas first.
  void StartCurrencyFly(CurrencyType currencyType, int addCurrency, engine::Vec3 currencyStartPos, float scaleFactor,
                        bool convertToUI, std::function<void()> onComplete = {},
                        std::function<void()> onFirstArrival = {});

  // Flights under way (started and not yet completed).
  int flightsRunning() const { return flightsRunning_; }

 private:
  // One flight under way; its slot is reused by a later flight once every coin has landed.
  struct Flight {
    bool inUse = false;
    bool collected = false;
    CurrencyType currencyType = CurrencyType::Gold;
    int amount = 0;
    int coinsInAir = 0;
    std::function<void()> onFirstArrival;
    engine::Ref<engine::GameObject> coins[kCoinCount];
  };
  struct IdleCoins {
    CurrencyType currencyType = CurrencyType::Gold;
    std::vector<engine::Ref<engine::GameObject>> coins;
  };
  engine::GameObject* TakeCoin(CurrencyType currencyType, const std::string& prefab);
  void ReturnCoin(CurrencyType currencyType, engine::GameObject& coin);
  IdleCoins& IdleFor(CurrencyType currencyType);
  uint32_t OpenFlight(CurrencyType currencyType, int amount, std::function<void()> onFirstArrival);
  void Land(uint32_t flight, int coin);
  engine::Sequence Fly(CurrencyType currencyType, int addCurrency, engine::Vec3 start, float scaleFactor,
                       bool convertToUI, std::function<void()> onComplete, std::function<void()> onFirstArrival);
  static void Credit(CurrencyType currencyType, int amount);
  // World units of the flight's offsets, in the coins' space.
  float Unit() const;
  engine::Vec3 ToCanvas(engine::Vec3 world) const;

  int flightsRunning_ = 0;
  std::vector<Flight> flights_;
  std::vector<IdleCoins> idle_;
};
