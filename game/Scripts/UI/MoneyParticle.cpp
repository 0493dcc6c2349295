/*
 * Sends a burst of coins from a point to a currency's counter and credits the amount when the
 * first coin lands. StartCurrencyFly counts the flight and starts Fly, a sequence that spawns the
 * coins one interval apart under the parent made in OnEnable. The coins of one flight share a
 * Flight record, so later landings pulse the counter but add no money. flightsRunning_ covers a
 * flight from its start until just before onComplete.
 */
#include "game/Scripts/UI/MoneyParticle.h"

#include <string>
#include <utility>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/UI/CanvasManager.h"
#include "game/Scripts/UI/CoinPop.h"
#include "game/Scripts/UI/ScreenServices.h"

using engine::Vec3;

void MoneyParticle::OnEnable() {
  engine::World& world = gameObject().world();
  // On the game canvas the coins draw over the interface; elsewhere they are plain scene objects.
  engine::Transform* parent = nullptr;
  if (CanvasManager* canvas = CanvasManager::Instance()) parent = &canvas->transform();
  if (parent) {
    engine::RectTransform& rect = engine::CreateUiObject("MoneyParent", parent);
    // Anchors on opposite corners with no size delta stretch this parent over the whole canvas.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    moneyParentObject = &rect.gameObject();
  } else {
    moneyParentObject = &world.CreateGameObject("MoneyParent");
  }
}

void MoneyParticle::StartCurrencyFly(CurrencyType currencyType, int addCurrency, Vec3 currencyStartPos,
                                     float scaleFactor, bool convertToUI, std::function<void()> onComplete,
                                     std::function<void()> onFirstArrival) {
  if (!isActiveAndEnabled()) return;
  // Counted before the sequence starts, so the flight is included however early Fly first runs.
  ++flightsRunning_;
  StartSequence(Fly(currencyType, addCurrency, currencyStartPos, scaleFactor, convertToUI, std::move(onComplete),
                    std::move(onFirstArrival)));
}

// Pixels per world unit for coins on the canvas, 1 for coins in the scene. An orthographic size is
// half the visible height, hence the doubling: a 1920 pixel high screen at size 13 gives 1920 /
// 26, about 73.8. Without an orthographic camera 13 is assumed, and a size of zero or less gives 1
// rather than a division by zero.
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
  if (!cam)
    if (Tandrel::ObjectManager* objects = Tandrel::ObjectManager::Instance()) cam = objects->OrthoCamera.Get();
  if (!cam) return world;
  // Only x and y are kept: the depth from the camera means nothing on the flat canvas.
  Vec3 screen = cam->WorldToScreenPoint(world);
  return {screen.x, screen.y, 0};
}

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
    // The callbacks keep the order of a real flight: credit, first arrival, then completion.
    Credit(currencyType, addCurrency);
    if (onFirstArrival) onFirstArrival();
    --flightsRunning_;
    if (onComplete) onComplete();
    co_return;
  }
  // Copied because the loop below suspends between coins, and the entry points into a list that
  // may change meanwhile.
  const std::string prefab = entry->particlePrefab.name;
  // Shared ownership: each landing callback holds the record, so it lives on for coins still in
  // the air when this sequence ends.
  auto flight = std::make_shared<Flight>();
  const float unit = Unit();
  const Vec3 p = convertToUI ? ToCanvas(start) : start;
  for (int i = 0; i < kCoinCount; ++i) {
    // Looked up for each coin, since the parent can be destroyed during a wait; the coin is then
    // created without one.
    engine::GameObject* parent = moneyParentObject.Get();
    engine::GameObject* coin = world.Instantiate(prefab, parent ? &parent->transform() : nullptr);
    if (coin) {
      coin->SetName(std::to_string(i));
      engine::Transform& t = coin->transform();
      t.SetPosition(p);
      t.SetLocalScale(Vec3{1, 1, 1} * (kStartScale * scaleFactor));
      // The target may have moved or gone since the last coin.
      engine::Transform* place = Tandrel::ActionManager::GetCurrencyPlaceTR
                                     ? Tandrel::ActionManager::GetCurrencyPlaceTR(currencyType)
                                     : nullptr;
      // With no counter left the path ends where it began, so the coin still lands and its
      // callback still runs.
      const Vec3 end = place ? place->position() : p;
      // Halfway to the counter, pushed half a unit to the right to bend the path. With unit 1, p
      // (0, 0, 0) and end (4, 6, 0), the coin dips to (0.5, -0.5, 0), passes (2.5, 3, 0) and ends
      // at (4, 6, 0).
      const Vec3 mid = (p + end) * 0.5f + Vec3{0.5f * unit, 0, 0};
      engine::Tween::Scale(t, scaleFactor, kGrowSeconds);
      engine::Tween::RotateLocal(t, Vec3{0, 0, 0}, kGrowSeconds);
      engine::PathOptions options;
      options.resolution = 10;
      engine::GameObject* coinObject = coin;
      // The path runs on unscaled time like the waits between coins, so the flight goes on while
      // game time is stopped.
      engine::Tween::Path(t, {p + Vec3{0.5f * unit, -0.5f * unit, 0}, mid, end}, kFlightSeconds, options)
          .SetEase(engine::Ease::InOutSine)
          .SetUpdate(engine::UpdateMode::Unscaled)
          .OnComplete([flight, currencyType, addCurrency, onFirstArrival, coinObject] {
            ScreenServices::Haptic(ScreenServices::HapticPreset::SoftImpact);
            // Every coin that lands makes its counter pulse.
            if (Tandrel::ActionManager::GetCurrencyPlaceTR)
              if (engine::Transform* place = Tandrel::ActionManager::GetCurrencyPlaceTR(currencyType))
                if (auto* pulse = place->gameObject().GetComponentInParent<CounterPulse>()) pulse->Pulse();
            // The first landing credits the whole amount: a gift of 100 adds 100 once, however
            // many coins fly.
            if (!flight->collected) {
              flight->collected = true;
              Credit(currencyType, addCurrency);
              if (onFirstArrival) onFirstArrival();
            }
            engine::Destroy(coinObject);
          });
    }
    co_await engine::WaitRealSeconds{kCoinInterval};
  }
  // Counted from one interval after the last launch, not from a landing.
  co_await engine::WaitRealSeconds{kCompleteDelay};
  // Lowered before the callback, so onComplete no longer sees this flight as running.
  --flightsRunning_;
  if (onComplete) onComplete();
}
