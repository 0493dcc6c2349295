/*
 * Checks the pool manager from filling its queues to handing objects out, taking them back and
 * growing when a queue runs dry. Make configures a manager and wakes it, after which Take and Give
 * go through the static ActionManager events as game code would. Probe components record the
 * callbacks an object receives and where it stood, which lets the tests check order as well as
 * outcome. The manager fills its pools while waking, so templates have to be registered before
 * Make is called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PoolingSystem/IPooledObject.h"
#include "framework/Scripts/PoolingSystem/PoolManager.h"
#include "framework/Scripts/PoolingSystem/PoolableObject.h"

using namespace Tandrel;
using engine::GameObject;
using engine::LogLevel;
using engine::Vec3;

namespace {

// Records what the pool and the engine tell a pooled object, with where it stood at the time.
class Probe : public engine::Component, public IPooledObject {
 public:
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnObjectInstantiate() override { Note("instantiate"); }
  void OnObjectGetFromPool() override { Note("get"); }
  void OnObjectReturnToPool() override { Note("return"); }

  // Both lists grow together, so calls[i] happened while the object stood at positions[i].
  void Note(const char* what) {
    calls.push_back(what);
    positions.push_back(transform().position());
  }
  std::vector<std::string> calls;
  std::vector<Vec3> positions;
};

class PoolManagerTest : public ::testing::Test {
 protected:
  PoolManagerTest() {
    world.templates().Register("chibi", [](engine::World& w) -> GameObject& {
      GameObject& go = w.CreateGameObject("Chibi template");
      go.AddComponent<Probe>();
      return go;
    });
    world.templates().Register("ball", [](engine::World& w) -> GameObject& {
      GameObject& go = w.CreateGameObject("Ball template");
      // A position away from the origin makes it visible whether a callback ran before or after
      // the pool placed the object.
      go.transform().SetPosition({5, 5, 5});
      go.AddComponent<Probe>();
      return go;
    });
  }
  // The listeners and the development sink are static and would carry over into the next test.
  // This body runs before the world member is destroyed, so the listeners are gone first.
  ~PoolManagerTest() override {
    ActionManager::ClearActionManagerData();
    Log::SetDevelopmentSink(false);
  }

  // The manager as a scene builds it: configured before it wakes.
  PoolManager& Make(std::vector<Pool> pools) {
    // The pools must be set before the manager wakes, because waking is when it reads them. When
    // this function returns the queues are already filled, with no frame stepped.
    world.SuspendAwake();
    GameObject& holder = world.CreateGameObject("PoolManager");
    PoolManager& manager = holder.AddComponent<PoolManager>();
    manager.pools = std::move(pools);
    world.ResumeAwake();
    return manager;
  }
  // Gives 0 both for a missing pool and for an empty one, so a test that must tell them apart has
  // to look at the log or the dictionary. The key is the name of the pool type, such as "Ball".
  static size_t Idle(const PoolManager& manager, std::string_view key) {
    const PoolManager::Entry* entry = manager.Find(key);
    return entry ? entry->queue.size() : 0;
  }
  // Goes through the event and not the manager itself, so the result is null when no manager is
  // listening.
  static GameObject* Take(PoolType type, Vec3 position = {}, engine::Transform* parent = nullptr) {
    return ActionManager::GetItemFromPool(type, position, parent);
  }
  static void Give(GameObject* object, PoolType type) { ActionManager::ReturnItemToPool(object, type); }

  engine::World world;
};

// One holder is made per configured pool, in the order of the list, and the idle objects are its
// children. A new object is first active, then switched off, then told it was instantiated, which
// is why each probe has exactly these three calls.
TEST_F(PoolManagerTest, StartMakesHoldersAndIdleObjects) {
  PoolManager& manager = Make({{PoolType::Chibi, {"chibi"}, 3}, {PoolType::Ball, {"ball"}, 2}});
  ASSERT_EQ(manager.poolParents.size(), 2u);
  EXPECT_EQ(manager.poolParents[0]->gameObject().name(), "Chibi");
  EXPECT_EQ(manager.poolParents[1]->gameObject().name(), "Ball");
  EXPECT_EQ(manager.poolParents[0]->parent(), &manager.transform());
  EXPECT_EQ(Idle(manager, "Chibi"), 3u);
  EXPECT_EQ(Idle(manager, "Ball"), 2u);
  ASSERT_EQ(manager.poolParents[0]->childCount(), 3);
  for (engine::Transform* child : manager.poolParents[0]->children()) {
    EXPECT_FALSE(child->gameObject().activeSelf());
    EXPECT_EQ(child->gameObject().GetComponent<Probe>()->calls,
              (std::vector<std::string>{"enable", "disable", "instantiate"}));
  }
}

// Filling the pool leaves three calls on the probe, so the take shows up at index 3 and 4. The
// requested position is a world position: with the parent at x = 10, treating {1, 2, 3} as local
// would have put the ball at x = 11.
TEST_F(PoolManagerTest, TakingActivatesThenPlacesThenTellsTheObject) {
  PoolManager& manager = Make({{PoolType::Ball, {"ball"}, 1}});
  GameObject& parent = world.CreateGameObject("Thrower");
  parent.transform().SetPosition({10, 0, 0});
  GameObject* ball = Take(PoolType::Ball, {1, 2, 3}, &parent.transform());
  ASSERT_NE(ball, nullptr);
  EXPECT_TRUE(ball->activeSelf());
  EXPECT_EQ(ball->transform().parent(), &parent.transform());
  EXPECT_EQ(ball->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(ball->name(), "Ball :" + std::to_string(ball->InstanceId()));
  Probe* probe = ball->GetComponent<Probe>();
  ASSERT_EQ(probe->calls.size(), 5u);
  EXPECT_EQ(probe->calls[3], "enable");
  EXPECT_EQ(probe->positions[3], (Vec3{5, 5, 5}));  // still where it stood in the pool
  EXPECT_EQ(probe->calls[4], "get");
  EXPECT_EQ(probe->positions[4], (Vec3{1, 2, 3}));
  EXPECT_EQ(Idle(manager, "Ball"), 0u);

  // Without a parent it goes to the scene root.
  Give(ball, PoolType::Ball);
  // A return moves the object back under its pool's holder, away from whatever parent it was taken
  // with.
  EXPECT_EQ(ball->transform().parent(), manager.poolParents[0].Get());
  ball = Take(PoolType::Ball, {0, 1, 0});
  EXPECT_EQ(ball->transform().parent(), nullptr);
  EXPECT_EQ(ball->name(), "Ball :" + std::to_string(ball->InstanceId()));
}

// With nothing queued, the take builds a new object and raises the configured size from 0 to 1.
// That object is handed out at once, so its calls have no "disable" between "enable" and
// "instantiate".
TEST_F(PoolManagerTest, EmptyPoolGrowsByOne) {
  PoolManager& manager = Make({{PoolType::Gold, {"ball"}, 0}});
  GameObject* gold = Take(PoolType::Gold);
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(manager.pools[0].size, 1);
  EXPECT_EQ(gold->GetComponent<Probe>()->calls, (std::vector<std::string>{"enable", "instantiate", "get"}));
  EXPECT_EQ(gold->name(), "Gold :" + std::to_string(gold->InstanceId()));
  // It joins the queue on its first return.
  Give(gold, PoolType::Gold);
  EXPECT_EQ(Idle(manager, "Gold"), 1u);
  EXPECT_EQ(gold->transform().parent(), manager.poolParents[0].Get());
}

// Three takes empty the queue and the other two each build an object, so the size goes from 3 to
// 5. The grown objects stay with the pool: after the returns five are idle.
TEST_F(PoolManagerTest, FiveChibisFromAPoolOfThree) {
  PoolManager& manager = Make({{PoolType::Chibi, {"chibi"}, 3}});
  std::vector<GameObject*> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(Take(PoolType::Chibi));
  EXPECT_EQ(manager.pools[0].size, 5);
  for (GameObject* chibi : taken) {
    ASSERT_NE(chibi, nullptr);
    // No object may be handed to two takers, so each pointer must occur once in the list.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), chibi), 1);
  }
  for (GameObject* chibi : taken) Give(chibi, PoolType::Chibi);
  EXPECT_EQ(Idle(manager, "Chibi"), 5u);
}

// The queue is first in, first out. The return order b, c, a differs from the order of taking, so
// neither a stack nor a fixed order would pass.
TEST_F(PoolManagerTest, ObjectsComeBackInTheOrderTheyReturned) {
  Make({{PoolType::Ball, {"ball"}, 3}});
  GameObject* a = Take(PoolType::Ball);
  GameObject* b = Take(PoolType::Ball);
  GameObject* c = Take(PoolType::Ball);
  Give(b, PoolType::Ball);
  Give(c, PoolType::Ball);
  Give(a, PoolType::Ball);
  EXPECT_EQ(Take(PoolType::Ball), b);
  EXPECT_EQ(Take(PoolType::Ball), c);
  EXPECT_EQ(Take(PoolType::Ball), a);
}

TEST_F(PoolManagerTest, ReturningTwiceKeepsOneEntry) {
  // The coloured error is looked for in the world's log with this sink switched on; the fixture's
  // destructor switches it off again.
  Log::SetDevelopmentSink(true);
  PoolManager& manager = Make({{PoolType::Ball, {"ball"}, 2}});
  GameObject* ball = Take(PoolType::Ball);
  Give(ball, PoolType::Ball);
  Give(ball, PoolType::Ball);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "<color=red>Pool Contains :" + ball->name() + "</color>"));
  // One object was idle and the ball adds one, so the count is 2. A second entry for the ball
  // would make it 3 and let two takers receive the same object.
  EXPECT_EQ(Idle(manager, "Ball"), 2u);
  GameObject* first = Take(PoolType::Ball);
  GameObject* second = Take(PoolType::Ball);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, ball);
  EXPECT_EQ(Idle(manager, "Ball"), 0u);
}

// A pool whose template is unknown stays empty without stopping the pools after it from being
// filled.
TEST_F(PoolManagerTest, MissingPoolsAndTemplates) {
  PoolManager& manager = Make({{PoolType::Ball, {"no such template"}, 3}, {PoolType::Chibi, {"chibi"}, 1}});
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "No template named \"no such template\""));
  EXPECT_EQ(Idle(manager, "Ball"), 0u);
  EXPECT_EQ(Idle(manager, "Chibi"), 1u);
  // Cleared so that the checks further down cannot match messages logged earlier.
  world.log().ClearCaptured();
  EXPECT_EQ(Take(PoolType::Ball), nullptr);
  // The attempt to grow built nothing, so the size stays at the configured 3.
  EXPECT_EQ(manager.pools[0].size, 3);

  EXPECT_EQ(Take(PoolType::GhostText), nullptr);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Pool with tag GhostTextdoesnt exist"));

  // An object handed to a pool that does not exist is put away, not queued.
  world.log().ClearCaptured();
  GameObject* chibi = Take(PoolType::Chibi);
  Give(chibi, PoolType::Gold);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Pool with tag Golddoesnt exist"));
  EXPECT_FALSE(chibi->activeSelf());
  // The object does not find its way back to the pool it came from either; it is merely inactive.
  EXPECT_EQ(Idle(manager, "Chibi"), 0u);
}

// The first entry of a type wins. Two takes then use its one idle object and build another, so its
// size goes from 1 to 2 while the second entry's count of 4 plays no part.
TEST_F(PoolManagerTest, ASecondPoolOfTheSameTypeIsSkipped) {
  PoolManager& manager = Make({{PoolType::Ball, {"ball"}, 1}, {PoolType::Ball, {"chibi"}, 4}});
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Pool with tag Ball is configured twice"));
  EXPECT_EQ(manager.poolDictionary.size(), 1u);
  EXPECT_EQ(Idle(manager, "Ball"), 1u);
  Take(PoolType::Ball);
  Take(PoolType::Ball);
  EXPECT_EQ(manager.pools[0].size, 2);
}

// Covers an object that is already gone and one that is only marked to go when the frame ends.
// Both are still queued, and the take has to pass over them and build a third, raising the size
// from 2 to 3.
TEST_F(PoolManagerTest, DestroyedObjectsAreNeverHandedOut) {
  PoolManager& manager = Make({{PoolType::Ball, {"ball"}, 2}});
  GameObject* a = Take(PoolType::Ball);
  GameObject* b = Take(PoolType::Ball);
  Give(a, PoolType::Ball);
  Give(b, PoolType::Ball);
  world.DestroyImmediate(a);
  world.Destroy(b);  // at the end of the frame
  GameObject* c = Take(PoolType::Ball);
  ASSERT_NE(c, nullptr);
  // Only b can be compared here. The object behind a no longer exists and its address may be used
  // again, so the size check below stands in for it.
  EXPECT_NE(c, b);
  EXPECT_EQ(manager.pools[0].size, 3);
}

// Once the manager is destroyed the event has no one to answer it, so a take gives null and does
// not reach into the dead manager.
TEST_F(PoolManagerTest, HubMembersLeaveWithTheManager) {
  PoolManager& manager = Make({{PoolType::Ball, {"ball"}, 1}});
  EXPECT_EQ(ActionManager::GetItemFromPool.Count(), 1u);
  EXPECT_EQ(ActionManager::ReturnItemToPool.Count(), 1u);
  world.DestroyImmediate(&manager.gameObject());
  EXPECT_EQ(Take(PoolType::Ball), nullptr);
  EXPECT_EQ(ActionManager::GetItemFromPool.Count(), 0u);
}

TEST_F(PoolManagerTest, PoolableObjectRaisesItsEventLists) {
  world.templates().Register("text", [](engine::World& w) -> GameObject& {
    GameObject& go = w.CreateGameObject("Text");
    go.AddComponent<PoolableObject>();
    return go;
  });
  std::vector<std::string> heard;
  world.SuspendAwake();
  GameObject& holder = world.CreateGameObject("PoolManager");
  PoolManager& manager = holder.AddComponent<PoolManager>();
  manager.pools = {{PoolType::GhostText, {"text"}, 1}};
  world.ResumeAwake();
  GameObject* text = manager.SpawnFromPool(PoolType::GhostText, {}, nullptr);
  auto* poolable = text->GetComponent<PoolableObject>();
  // These listeners are added after the first spawn, so that spawn's "get" is not heard and the
  // list begins with "return".
  poolable->onObjectGetFromPool.Add([&] { heard.push_back("get"); });
  poolable->onObjectReturnToPool.Add([&] { heard.push_back("return"); });
  poolable->onObjectReturnToPool.Add([&] { heard.push_back("return again"); });
  manager.ReturnPool(text, PoolType::GhostText);
  // The pool holds one object, so this spawn hands out the same one with its listeners still
  // attached. The two return listeners ran in the order they were added.
  manager.SpawnFromPool(PoolType::GhostText, {}, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"return", "return again", "get"}));
}

}  // namespace
