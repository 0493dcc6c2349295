/*
 * Animates a currency gift and pays it in on arrival. StartCurrencyFly launches the Fly sequence,
 * which opens a flight record, releases coins at short intervals and gives each a path tween whose
 * completion calls Land. Land pulses the counter, credits the record's amount if no earlier coin
 * did, and puts the coin on its currency's idle list, from which TakeCoin serves later flights.
 * Sequence and tweens refer to a record by slot number, because flights_ can move when it grows.
 * OnEnable makes the parent under which Start places the first idle coins.
 */
#include "framework/MoneyDisplay/MoneyParticle.h"

#include <string>
#include <utility>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/MoneyDisplay/CanvasManager.h"
#include "framework/MoneyDisplay/CounterPulse.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/ScreenServices.h"

using engine::Vec3;

void MoneyParticle::OnEnable() {
  engine::World& world = gameObject().world();
  // On the game canvas the coins draw over the interface; elsewhere they are plain scene objects.
  engine::Transform* parent = nullptr;
  if (CanvasManager* canvas = CanvasManager::Instance()) parent = &canvas->transform();
  if (parent) {
    engine::RectTransform& rect = engine::CreateUiObject("MoneyParent", parent);
    // Anchors at opposite corners with no extra size stretch the parent over the whole canvas.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    moneyParentObject = &rect.gameObject();
  } else {
    moneyParentObject = &world.CreateGameObject("MoneyParent");
  }
}

void MoneyParticle::Start() {
  // The coins and flight records the first flights need, made at load rather than during play.
  engine::World& world = gameObject().world();
  flights_.reserve(4);
  for (const CurrencyParticleStruct& entry : currencyParticles) {
    if (entry.particlePrefab.empty() || !world.templates().Contains(entry.particlePrefab.name)) continue;
    IdleCoins& idle = IdleFor(entry.currenyType);
    idle.coins.reserve(kWarmCoins);
    engine::GameObject* parent = moneyParentObject.Get();
    for (int i = 0; i < kWarmCoins; ++i)
      if (engine::GameObject* coin = world.Instantiate(entry.particlePrefab.name, parent ? &parent->transform() : nullptr)) {
        coin->SetActive(false);
        idle.coins.push_back(coin);
      }
  }
}

// The reference holds only until another currency gets its first list, since that push_back may
// move the elements of idle_.
MoneyParticle::IdleCoins& MoneyParticle::IdleFor(CurrencyType currencyType) {
  for (IdleCoins& idle : idle_)
    if (idle.currencyType == currencyType) return idle;
  idle_.push_back({currencyType, {}});
  return idle_.back();
}

// Takes the coin returned last and instantiates the prefab only when the list has no live one
// left. The result can be null, so the caller checks it.
engine::GameObject* MoneyParticle::TakeCoin(CurrencyType currencyType, const std::string& prefab) {
  std::vector<engine::Ref<engine::GameObject>>& coins = IdleFor(currencyType).coins;
  while (!coins.empty()) {
    engine::GameObject* coin = coins.back().Get();
    coins.pop_back();
    if (!coin) continue;  // destroyed with its parent meanwhile
    coin->SetActive(true);
    return coin;
  }
  engine::GameObject* parent = moneyParentObject.Get();
  return gameObject().world().Instantiate(prefab, parent ? &parent->transform() : nullptr);
}

void MoneyParticle::ReturnCoin(CurrencyType currencyType, engine::GameObject& coin) {
  coin.SetActive(false);
  IdleFor(currencyType).coins.push_back(&coin);
}

// Reuses the first free slot and adds one only when all are taken: with 0 and 1 in use and 2 free,
// it returns 2. The count starts at zero, so the caller must take its own hold before launching
// coins.
uint32_t MoneyParticle::OpenFlight(CurrencyType currencyType, int amount, std::function<void()> onFirstArrival) {
  uint32_t slot = 0;
  while (slot < flights_.size() && flights_[slot].inUse) ++slot;
  if (slot == flights_.size()) flights_.emplace_back();
  Flight& f = flights_[slot];
  f.inUse = true;
  f.collected = false;
  f.currencyType = currencyType;
  f.amount = amount;
  f.coinsInAir = 0;
  f.onFirstArrival = std::move(onFirstArrival);
  return slot;
}

void MoneyParticle::Land(uint32_t slot, int coinIndex) {
  Flight& f = flights_[slot];
  engine::GameObject* coin = f.coins[coinIndex].Get();
  f.coins[coinIndex].Reset();
  // Copied now because f may no longer be valid after the callback below, while the coin's return
  // still needs the currency.
  const CurrencyType currencyType = f.currencyType;
  ScreenServices::Haptic(ScreenServices::HapticPreset::SoftImpact);
  // Every coin that lands makes its counter pulse.
  if (Tandrel::ActionManager::GetCurrencyPlaceTR)
    if (engine::Transform* place = Tandrel::ActionManager::GetCurrencyPlaceTR(currencyType))
      if (auto* pulse = place->gameObject().GetComponentInParent<CounterPulse>()) pulse->Pulse();
  if (!f.collected) {
    f.collected = true;
    Credit(currencyType, f.amount);
    // The callback may start another flight, which may move the records.
    std::function<void()> first = std::move(f.onFirstArrival);
    f.onFirstArrival = nullptr;
    if (first) first();
  }
  // Looked up again by slot, as f may point at old storage. This coin is subtracted only after the
  // callback, so a flight started there cannot take over this slot, nor pick up this coin.
  Flight& landed = flights_[slot];
  if (--landed.coinsInAir <= 0) landed.inUse = false;
  if (coin) ReturnCoin(currencyType, *coin);
}

void MoneyParticle::StartCurrencyFly(CurrencyType currencyType, int addCurrency, Vec3 currencyStartPos,
                                     float scaleFactor, bool convertToUI, std::function<void()> onComplete,
                                     std::function<void()> onFirstArrival) {
  // While disabled, the request is dropped whole: nothing is credited and neither callback runs.
  if (!isActiveAndEnabled()) return;
  ++flightsRunning_;
  StartSequence(Fly(currencyType, addCurrency, currencyStartPos, scaleFactor, convertToUI, std::move(onComplete),
                    std::move(onFirstArrival)));
}

// Gives 1 when the coins are plain scene objects. On the canvas it is pixels per world unit: a
// screen 1920 high and an orthographic size of 13 give 1920 / 26, about 74.
float MoneyParticle::Unit() const {
  if (!moneyParentObject || !moneyParentObject->GetComponent<engine::RectTransform>()) return 1;
  // On the canvas a world unit is what the interface camera shows of one metre.
  engine::Camera* cam = nullptr;
  if (Tandrel::ObjectManager* objects = Tandrel::ObjectManager::Instance()) cam = objects->OrthoCamera.Get();
  if (!cam) cam = engine::Camera::main();
  const float size = cam && cam->orthographic() ? cam->orthographicSize() : 13.0f;
  const float height = static_cast<float>(gameObject().world().screen().height);
  return size > 0 ? height / (2 * size) : 1;
}

Vec3 MoneyParticle::ToCanvas(Vec3 world) const {
  // The point where the scene shows it: through the camera that draws the scene.
  engine::Camera* cam = engine::Camera::main();
  // The main camera comes first here, the reverse of Unit(), which wants the interface camera's
  // scale. With neither camera the world point is returned unchanged.
  if (!cam)
    if (Tandrel::ObjectManager* objects = Tandrel::ObjectManager::Instance()) cam = objects->OrthoCamera.Get();
  if (!cam) return world;
  Vec3 screen = cam->WorldToScreenPoint(world);
  return {screen.x, screen.y, 0};
}

// Currencies other than gold and diamond change no balance here, though their coins still fly and
// the callbacks still run.
void MoneyParticle::Credit(CurrencyType currencyType, int amount) {
  switch (currencyType) {
    case CurrencyType::Gold: Tandrel::PrefManager::ChangeMoney(amount); break;
    case CurrencyType::Diamond: Tandrel::PrefManager::ChangeDiamond(amount); break;
    default: break;
  }
}

engine::Sequence MoneyParticle::Fly(CurrencyType currencyType, int addCurrency, Vec3 start, float scaleFactor,
                                    bool convertToUI, std::function<void()> onComplete,
                                    std::function<void()> onFirstArrival) {
  if (addCurrency == 0) co_await engine::NextFrame{};
  engine::Transform* target = Tandrel::ActionManager::GetCurrencyPlaceTR
                                  ? Tandrel::ActionManager::GetCurrencyPlaceTR(currencyType)
                                  : nullptr;
  const CurrencyParticleStruct* entry = nullptr;
  for (const CurrencyParticleStruct& c : currencyParticles)
    if (c.currenyType == currencyType) {
      entry = &c;
      break;
    }
  engine::World& world = gameObject().world();
  if (!entry || entry->particlePrefab.empty() || !world.templates().Contains(entry->particlePrefab.name) || !target) {
    // Nothing to fly with or to: the gift is not lost, it is credited without the coins.
    co_await engine::NextFrame{};
    // Same order as a real flight: credit, first arrival, running count, completion. The frame
    // waited above keeps these callbacks out of the caller's own StartCurrencyFly call.
    Credit(currencyType, addCurrency);
    if (onFirstArrival) onFirstArrival();
    --flightsRunning_;
    if (onComplete) onComplete();
    co_return;
  }
  // Copied because entry points into a public vector that could change while the sequence waits
  // between coins.
  const std::string prefab = entry->particlePrefab.name;
  const uint32_t flight = OpenFlight(currencyType, addCurrency, std::move(onFirstArrival));
  const float unit = Unit();
  const Vec3 p = convertToUI ? ToCanvas(start) : start;
  // Held by the last coin in the air: the record stays open until every coin has landed.
  ++flights_[flight].coinsInAir;
  for (int i = 0; i < kCoinCount; ++i) {
    engine::GameObject* coin = TakeCoin(currencyType, prefab);
    if (coin) {
      coin->SetName(std::to_string(i));
      engine::Transform& t = coin->transform();
      // A reused coin still has the order, position, rotation and scale of its last flight, so all
      // four are set again.
      t.SetAsLastSibling();
      t.SetPosition(p);
      t.SetLocalRotation(engine::Quat::Identity());
      t.SetLocalScale(Vec3{1, 1, 1} * (kStartScale * scaleFactor));
      // The target may have moved or gone since the last coin.
      engine::Transform* place = Tandrel::ActionManager::GetCurrencyPlaceTR
                                     ? Tandrel::ActionManager::GetCurrencyPlaceTR(currencyType)
                                     : nullptr;
      // With no counter left, the path leads back to the start, so the coin still completes it and
      // lands.
      const Vec3 end = place ? place->position() : p;
      // The midpoint is pushed half a unit to the right; with the first waypoint, down and to the
      // right of the start, this bends the path into a curve.
      const Vec3 mid = (p + end) * 0.5f + Vec3{0.5f * unit, 0, 0};
      engine::Tween::Scale(t, scaleFactor, kGrowSeconds);
      engine::Tween::RotateLocal(t, Vec3{0, 0, 0}, kGrowSeconds);
      engine::PathOptions options;
      options.resolution = 10;
      // Small enough for the callback to be kept without a heap block.
      engine::Ref<MoneyParticle> self(this);
      // Slot and coin index packed into one number: slot 2, coin 3 gives 2 * 5 + 3 = 13, and Land
      // gets back 13 / 5 = 2 and 13 % 5 = 3.
      const uint32_t landing = flight * kCoinCount + static_cast<uint32_t>(i);
      flights_[flight].coins[i] = coin;
      ++flights_[flight].coinsInAir;
      engine::Tween::Path(t, {p + Vec3{0.5f * unit, -0.5f * unit, 0}, mid, end}, kFlightSeconds, options)
          .SetEase(engine::Ease::InOutSine)
          .SetUpdate(engine::UpdateMode::Unscaled)
          .OnComplete([self, landing] {
            if (MoneyParticle* m = self.Get()) m->Land(landing / kCoinCount, static_cast<int>(landing % kCoinCount));
          });
    }
    co_await engine::WaitRealSeconds{kCoinInterval};
  }
  // Drops the sequence's own hold. With five coins still flying the count goes from 6 to 5, and
  // the last Land frees the slot; if all have landed already, it is freed here.
  if (--flights_[flight].coinsInAir <= 0) flights_[flight].inUse = false;
  // Coins leave at 0 to 0.4 seconds and fly for one, so the last lands near 1.4. Completion comes
  // at about 0.5 + 1.5 = 2 seconds, after all of them.
  co_await engine::WaitRealSeconds{kCompleteDelay};
  --flightsRunning_;
  if (onComplete) onComplete();
}
