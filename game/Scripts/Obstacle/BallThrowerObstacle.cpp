#include "game/Scripts/Obstacle/BallThrowerObstacle.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"

using Tandrel::ActionManager;

void BallThrowerObstacle::Start() {
  engine::DelayedCall(kFirstThrowDelay, [this] { StartSequence(SpawnRoutine()); }, this);
}

engine::Sequence BallThrowerObstacle::SpawnRoutine() {
  for (;;) {
    const engine::Vec3 at = spawnPosition ? spawnPosition->position() : transform().position();
    engine::GameObject* item =
        ActionManager::GetItemFromPool ? ActionManager::GetItemFromPool(Tandrel::PoolType::Ball, at, nullptr) : nullptr;
    Ball* ball = item ? item->GetComponent<Ball>() : nullptr;
    if (!ball) {
      // No ball pool in this scene: try again later rather than every frame.
      co_await engine::WaitSeconds{1};
      continue;
    }
    currentBall = ball;
    const engine::Vec3 direction = transform().up() * forcePower;
    const float damage = obstacleData ? obstacleData->damageAmount : 0;
    const bool bounce = obstacleData && obstacleData->shouldBounceAfterContact;
    // Read now: the ball may be destroyed while it flies.
    const bool lasts = ball->lifeDuration > 0;
    co_await ball->StartBall(direction, damage, bounce);
    // A lifetime of zero must not spin here within one frame.
    if (!lasts) co_await engine::NextFrame{};
  }
}

void BallThrowerObstacle::OnRecycle() {
  Ball* ball = currentBall.Get();
  if (!ball || ball->gameObject().destroyPending() || !ball->gameObject().activeSelf()) return;
  if (engine::Rigidbody* body = ball->ballbody.Get()) body->SetVelocity({});
  ActionManager::ReturnItemToPool(&ball->gameObject(), Tandrel::PoolType::Ball);
  currentBall.Reset();
}
