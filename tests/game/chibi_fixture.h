/*
 * Builds everything a chibi test needs without the game's own assets. BuildTestChibi assembles the
 * template on a skeleton from BuildTestSkeleton, and ChibiFixture registers it, writes the manager
 * settings and supplies route and pool helpers. A test normally calls Route, then Pools, then
 * Take, and reaches the chibi's parts through HealthOf and TriggerOf. The fixture also counts
 * returned items and serves the health value that chibis query, so tests can change or read both
 * as plain members.
 */
#pragma once
// A small chibi scene: a test skeleton with the rig's bone names, its ragdoll built by the construction
// tool, a route, a stand-in pool and the managers the chibi reads.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_pose.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/skinned_body.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Chibi/ChibiMaterialController.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/ChibiTriggerHandler.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Chibi/PlayerAnimatorController.h"
#include "game/Scripts/Chibi/RagdollHelper.h"
#include "game/Scripts/WaypointController.h"
#include "game_test_util.h"
#include "framework/Scripts/PoolingSystem/PoolManager.h"

namespace gametest {

// Pointers to transforms owned by the world, valid as long as their objects live.
struct Rig {
  engine::Transform* hips;
  std::vector<engine::Transform*> all;
};

// A humanoid skeleton about one unit tall beneath `parent`, named like the rig.
inline Rig BuildTestSkeleton(engine::World& w, engine::Transform& parent, bool withHips = true) {
  Rig rig{};
  // Positions are local to the parent bone, so heights add up along a chain. The head's end is at
  // 0.45 + 0.12 + 0.1 + 0.12 + 0.3 = 1.09 and the feet are at 0.04.
  auto bone = [&](const std::string& name, engine::Transform& p, engine::Vec3 at) -> engine::Transform& {
    engine::GameObject& go = w.CreateGameObject(name, &p);
    go.transform().SetLocalPosition(at);
    rig.all.push_back(&go.transform());
    return go.transform();
  };
  engine::Transform& hips = bone(withHips ? "mixamorig:Hips" : "Hips", parent, {0, 0.45f, 0});
  rig.hips = &hips;
  for (int side = 0; side < 2; ++side) {
    const std::string s = side == 0 ? "Left" : "Right";
    // Mirrors the left side's offsets to negative x and the right side's to positive x.
    const float x = side == 0 ? -1.0f : 1.0f;
    engine::Transform& up = bone("mixamorig:" + s + "UpLeg", hips, {0.1f * x, -0.05f, 0});
    engine::Transform& leg = bone("mixamorig:" + s + "Leg", up, {0, -0.18f, 0});
    bone("mixamorig:" + s + "Foot", leg, {0, -0.18f, 0});
  }
  engine::Transform& spine = bone("mixamorig:Spine", hips, {0, 0.12f, 0});
  engine::Transform& chest = bone("mixamorig:Spine1", spine, {0, 0.1f, 0});
  for (int side = 0; side < 2; ++side) {
    const std::string s = side == 0 ? "Left" : "Right";
    const float x = side == 0 ? -1.0f : 1.0f;
    engine::Transform& arm = bone("mixamorig:" + s + "Arm", chest, {0.12f * x, 0.05f, 0});
    engine::Transform& fore = bone("mixamorig:" + s + "ForeArm", arm, {0.14f * x, 0, 0});
    bone("mixamorig:" + s + "Hand", fore, {0.12f * x, 0, 0});
  }
  engine::Transform& head = bone("mixamorig:Head", chest, {0, 0.12f, 0});
  bone("mixamorig:HeadTop_End", head, {0, 0.3f, 0});
  return rig;
}

inline constexpr const char* kTestChibi = "TestChibi";

// The chibi template of the tests: the components of the real one on the test skeleton.
inline engine::GameObject& BuildTestChibi(engine::World& w) {
  engine::GameObject& root = w.CreateGameObject("Chibi");
  auto& machine = root.AddComponent<ChibiStateMachine>();
  root.AddComponent<ChibiMaterialController>();
  auto& anim = root.AddComponent<PlayerAnimatorController>();
  auto& ragdoll = root.AddComponent<TandrelExtension::RagdollHelper>();
  engine::GameObject& model = w.CreateGameObject("Model", &root.transform());
  Rig rig = BuildTestSkeleton(w, model.transform());
  auto& body = model.AddComponent<engine::SkinnedBody>();
  body.AddPart(*rig.hips, engine::PrimitiveType::Sphere);
  ragdoll.Reset();
  ragdoll.CreateRagdoll(20, 0, 0.5f, true, false);
  // The hips get their Rigidbody from CreateRagdoll, so this lookup has to come after it.
  machine.chibibody = rig.hips->gameObject().GetComponent<engine::Rigidbody>();
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(engine::HumanoidController());
  anim.animator = &animator;
  // Trigger and health bar hang from the hips rather than the root, so they follow the ragdoll
  // while it falls away from the root.
  engine::GameObject& trigger = w.CreateGameObject("Trigger", rig.hips);
  auto& volume = trigger.AddComponent<engine::SphereCollider>();
  volume.SetRadius(0.45f);
  volume.SetIsTrigger(true);
  auto& health = trigger.AddComponent<Health>();
  trigger.AddComponent<ChibiTriggerHandler>();
  engine::GameObject& bar = w.CreateGameObject("HealthBar", rig.hips);
  engine::GameObject& fill = w.CreateGameObject("Fill", &bar.transform());
  health.healthBar = &bar.transform();
  health.healthSizer = &fill.transform();
  return root;
}

// Describes one waypoint. Here next is the name of another point in the same list, or null at the
// end of a route. Names should be unique, because with duplicates the last match becomes the link.
struct RoutePoint {
  const char* name;
  engine::Vec3 position;
  ChibiState state;
  const char* next;
};

// A fixture with managers, a pool of test chibis and an optional route.
class ChibiFixture : public WorldFixture {
 public:
  ChibiFixture() {
    // Tests rely on these values. A hit of 25 pays 25 x 5 = 125, a death pays 25, a coin lasts 5 s
    // and every third hit drops one.
    res.Write("ScriptableManagers/MoneyManager",
              R"({"type":"MoneyManager","obstacleCosts":[],"damageMoneyMultiplier":5,"deathPrice":25,
                  "goldLifeDuration":5,"goldSpawnFrequency":3})");
    res.Write("ScriptableManagers/MaterialManager",
              R"({"type":"MaterialManager","chibiMaterials":[
                  {"type":0,"material":{"name":"Alive","color":"#FF8800"}},
                  {"type":1,"material":{"name":"Dead","color":"#888888"}},
                  {"type":2,"material":{"name":"Flash","color":"#FFFFFF"}}]})");
    world->templates().Register(kTestChibi, BuildTestChibi);
    world->templates().Register("TestGold", [](engine::World& w) -> engine::GameObject& { return w.CreateGameObject("Gold"); });
    world->templates().Register("TestGhost", [](engine::World& w) -> engine::GameObject& { return w.CreateGameObject("Ghost"); });
    // Called after the settings are written, so that the managers have them to load.
    Tandrel::TandrelManagers::Instance();
    // The lambda reads the member at each query, so a test can change chibiHealth after
    // construction. It captures this and is valid only while the fixture lives.
    Tandrel::ActionManager::ChibiHealth.Set([this] { return chibiHealth; });
  }

  // The route in hierarchy order; the spawn is the named point.
  WaypointController& Route(const std::vector<RoutePoint>& points, const char* spawn, float speed = 2) {
    // Waking waits until links and spawn are set, because the controller checks its route on
    // waking and would report an unfinished one as broken.
    world->SuspendAwake();
    engine::GameObject& root = world->CreateGameObject("Route");
    auto& controller = root.AddComponent<WaypointController>();
    controller.speedPerSecond = speed;
    std::vector<Waypoint*> made;
    for (const RoutePoint& p : points) {
      engine::GameObject& go = world->CreateGameObject(p.name, &root.transform());
      go.transform().SetPosition(p.position);
      auto& w = go.AddComponent<Waypoint>();
      w.CurrentState = p.state;
      made.push_back(&w);
    }
    // Links need a second pass, since a point may name one that comes later in the list. A null
    // spawn leaves spawnWaypoint unset, which one route test uses on purpose.
    for (size_t i = 0; i < points.size(); ++i) {
      for (size_t j = 0; j < points.size(); ++j)
        if (points[i].next && std::string(points[i].next) == points[j].name) made[i]->NextPoint = made[j];
      if (spawn && std::string(points[i].name) == spawn) controller.spawnWaypoint = made[i];
    }
    world->ResumeAwake();
    return controller;
  }

  // The level scene's pools; returns are counted by type.
  Tandrel::PoolManager& Pools(int chibis) {
    world->SuspendAwake();
    engine::GameObject& go = world->CreateGameObject("PoolManager");
    auto& pool = go.AddComponent<Tandrel::PoolManager>();
    pool.pools = {{Tandrel::PoolType::Chibi, {kTestChibi}, chibis},
                  {Tandrel::PoolType::Gold, {"TestGold"}, 2},
                  {Tandrel::PoolType::GhostText, {"TestGhost"}, 2}};
    world->ResumeAwake();
    Tandrel::ActionManager::ReturnItemToPool.Add(
        [this](engine::GameObject*, Tandrel::PoolType type) { ++returned[type]; });
    pools = &pool;
    return pool;
  }
  // Number of items waiting in the pool, so it drops by one for each item taken out.
  size_t Idle(Tandrel::PoolType type) { return pools->Find(Tandrel::ToString(type))->queue.size(); }

  // Takes the chibi through the same query as the game, so its state machine starts afresh. The
  // result is dereferenced unchecked and needs a pool that can supply a chibi.
  ChibiStateMachine& Take(engine::Vec3 at = {}) {
    engine::GameObject* go = Tandrel::ActionManager::GetItemFromPool(Tandrel::PoolType::Chibi, at, nullptr);
    return *go->GetComponent<ChibiStateMachine>();
  }

  // Health sits on the "Trigger" child under the hips, hence the search below the root.
  static Health& HealthOf(ChibiStateMachine& m) { return *m.GetComponentInChildren<Health>(true); }
  static ChibiTriggerHandler& TriggerOf(ChibiStateMachine& m) {
    return *m.GetComponentInChildren<ChibiTriggerHandler>(true);
  }
  Tandrel::MaterialManager& Materials() { return *Tandrel::ActionManager::MaterialManager(); }

  int chibiHealth = 100;
  Tandrel::PoolManager* pools = nullptr;
  // Indexing a type that was not returned yet yields 0, so tests can compare with zero directly.
  std::map<Tandrel::PoolType, int> returned;
};

}  // namespace gametest
