#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include <optional>

#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"

// The chibi's receiving end of a hit: health, the health bar, and the money each applied hit pays.
class Health : public engine::Component {
 public:
  bool IsDamagable = false;
  int maxHealth = 0;
  // May go below 0.
  float currentHealth = 0;
  engine::Ref<engine::Transform> healthBar;
  engine::Ref<engine::Transform> healthSizer;
  bool IsDead = false;
  // (isDead, shouldBounce) after every applied hit.
  Tandrel::Event<bool, bool> OnChibiDamaged;
  // A ball's direction of flight when it touches the chibi.
  Tandrel::Event<engine::Vec3> OnBallInteracted;
  int damageMoneyMultiplier = 0;
  float goldLifeDuration = 5;
  // Hits since the last coin; carried across the chibi's lives.
  int goldSpawnIndex = 0;
  int goldSpawnFrequency = 3;

  // The single entry through which traps and balls hurt a chibi; ignored unless falling and alive.
  void TakeDamage(float damage, bool shouldBounce);
  // The same hit, naming the trap kind that dealt it in the run's trace.
  void TakeDamage(float damage, bool shouldBounce, ObstacleType source);
  void OnBallInteractedWithDirection(engine::Vec3 direction);
  void UpdateMaxHealth(int newMaxHealth);
  void OpenHealthBar();
  void SetSize();
  void CloseHealthBar();

  // What a hit of `damage` pays: multiplier x damage in single precision, halves to the even neighbour.
  static int MoneyFor(int multiplier, float damage);
  // The floating number of a hit: "-" and the damage in its shortest plain decimal form
  // (10 as -10, 2.5 as -2.5, 1234567 as -1234567).
  static std::string DamageText(float damage);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  void EarnMoney(float damage);
  // The kind of the trap whose hit is being applied, when the hitter said.
  std::optional<ObstacleType> hitSource_;
};
