/*
 * Applies hits to a chibi and pays the player for them. Each activation refills health and leaves
 * the chibi undamagable, so hits count only once IsDamagable has been set from outside. An
 * accepted hit lowers health, redraws the bar, pays money and last raises OnChibiDamaged, when
 * IsDead is already settled for the listeners.
 */
#include "game/Scripts/Chibi/Health.h"

#include <algorithm>
#include <charconv>
#include <cfenv>
#include <climits>
#include <cmath>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/MoneyManager.h"

using Tandrel::ActionManager;

std::string Health::DamageText(float damage) {
  // The shortest digits that read back as the same float, never with an exponent.
  char buffer[64];
  // Leaving out the precision selects the shortest form. The longest fixed float stays under 60
  // characters, so the buffer holds it; no terminator is written, hence the pointer pair below.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, damage, std::chars_format::fixed);
  return "-" + std::string(buffer, written.ptr);
}

void Health::Awake() {
  ActionManager::OnChibiHealthChanged.Add(this, &Health::UpdateMaxHealth);
  // Every fall adds its handlers and removes them at the landing.
  OnChibiDamaged.Reserve(4);
  OnBallInteracted.Reserve(4);
}

void Health::OnEnable() {
  maxHealth = ActionManager::ChibiHealth();
  currentHealth = static_cast<float>(maxHealth);
  IsDead = false;
  IsDamagable = false;
  CloseHealthBar();
}

void Health::Start() {
  // Without a registry or money asset the header's defaults stay: hits pay 0 and every third one
  // drops a coin.
  const MoneyManager* money = nullptr;
  if (auto* registry = Tandrel::TandrelManagers::Instance()) money = registry->MoneyManager();
  if (!money) return;
  damageMoneyMultiplier = money->damageMoneyMultiplier;
  goldLifeDuration = money->goldLifeDuration;
  goldSpawnFrequency = money->goldSpawnFrequency;
}

void Health::TakeDamage(float damage, bool shouldBounce) {
  // Also makes death report once per life: from health 10, hits of 6 and 6 leave 4, then -2 with
  // isDead true, and a third stops here.
  if (IsDead || !IsDamagable) return;
  currentHealth -= damage;
  OpenHealthBar();
  // Must follow the subtraction, because the trace inside derives "fatal" from currentHealth.
  EarnMoney(damage);
  if (currentHealth <= 0) {
    IsDead = true;
    CloseHealthBar();
  }
  OnChibiDamaged(currentHealth <= 0, shouldBounce);
}

void Health::TakeDamage(float damage, bool shouldBounce, ObstacleType source) {
  // Held only for the duration of the call, so a later hit without a kind cannot inherit this one.
  hitSource_ = source;
  TakeDamage(damage, shouldBounce);
  hitSource_.reset();
}

int Health::MoneyFor(int multiplier, float damage) {
  const float money = static_cast<float>(multiplier) * damage;
  // NaN fails both comparisons and pays 0; infinities go to the int limits.
  if (!std::isfinite(money)) return money > 0 ? INT_MAX : (money < 0 ? INT_MIN : 0);
  // Round to nearest with ties to even, whatever rounding mode someone left behind.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const float rounded = std::nearbyint(money);
  std::fesetround(previous);
  // INT_MAX has no exact float, so the test uses 2^31, the first value whose cast would overflow.
  if (rounded >= 2147483648.0f) return INT_MAX;
  if (rounded <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(rounded);
}

void Health::EarnMoney(float damage) {
  const engine::Vec3 at = transform().position();
  if (ActionManager::PopGhostText) ActionManager::PopGhostText(DamageText(damage), at, 1.0f);
  const int money = MoneyFor(damageMoneyMultiplier, damage);
  Tandrel::PrefManager::ChangeMoney(money);
  if (engine::Trace::Enabled()) {
    // Which chibi, which trap kind and whether the hit was the last one: the balance figures per kind.
    nlohmann::json fields = {{"damage", damage}, {"money", money}, {"chibi", InstanceId()}, {"fatal", currentHealth <= 0}};
    if (hitSource_) fields["kind"] = ToString(*hitSource_);
    engine::Trace::Emit("chibi_damaged", fields);
  }
  if (ActionManager::PlayAudio) ActionManager::PlayAudio(Tandrel::AudioType::Hit, true, nullptr);
  ++goldSpawnIndex;
  // At a frequency of 3, counts 1 and 2 return here and the third hit drops the coin.
  if (goldSpawnIndex < goldSpawnFrequency) return;
  engine::Ref<engine::GameObject> gold = ActionManager::GetItemFromPool(Tandrel::PoolType::Gold, at, nullptr);
  if (ActionManager::PlayAudio) ActionManager::PlayAudio(Tandrel::AudioType::Coin, true, nullptr);
  if (gold) {
    // The coin is decoration: it goes back to its pool after its lifetime, whatever became of the chibi.
    engine::DelayedCall(goldLifeDuration, [gold] {
      if (engine::GameObject* coin = gold.Get()) ActionManager::ReturnItemToPool(coin, Tandrel::PoolType::Gold);
    });
  }
  goldSpawnIndex = 0;
}

void Health::OnBallInteractedWithDirection(engine::Vec3 direction) { OnBallInteracted(direction); }

// Current health is untouched; a living chibi gets the new amount only at its next OnEnable.
void Health::UpdateMaxHealth(int newMaxHealth) { maxHealth = newMaxHealth; }

void Health::OpenHealthBar() {
  if (engine::Transform* bar = healthBar.Get()) bar->gameObject().SetActive(true);
  SetSize();
}

void Health::SetSize() {
  engine::Transform* sizer = healthSizer.Get();
  if (!sizer) return;
  const float ratio = maxHealth != 0 ? currentHealth / static_cast<float>(maxHealth) : 0.0f;
  // Health of -2 out of 10 would give -0.2 and mirror the bar, so it stops at 0.
  sizer->SetLocalScale({std::max(ratio, 0.0f), 1, 1});
}

void Health::CloseHealthBar() {
  if (engine::Transform* bar = healthBar.Get()) bar->gameObject().SetActive(false);
}
