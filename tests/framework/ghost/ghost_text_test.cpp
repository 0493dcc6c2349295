/*
 * Plays floating texts through the real chain: a pop raised on the hub reaches the object manager,
 * which takes an object from the pool; the text then shrinks, rises and is given back after one
 * second of game time. The fixture supplies the templates and the camera, and each test adds the
 * pool and the object manager it needs. Progress is driven frame by frame with StepFrames, where
 * 60 frames make a second. The hub and the time scale are static, so tests have to put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/ui/text_mesh.h"
#include "framework/Extensions/Log.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PoolingSystem/PoolManager.h"

using namespace Tandrel;
using engine::GameObject;
using engine::Vec3;

namespace {

// The smallest scene a floating text needs: a main camera, the pool and the object manager.
class GhostTextTest : public ::testing::Test {
 protected:
  GhostTextTest() {
    // The pool builds its objects from this template by name. The text mesh sits on a child, not
    // on the root that carries the GhostText.
    world.templates().Register("ghost", [](engine::World& w) -> GameObject& {
      GameObject& root = w.CreateGameObject("GhostText");
      root.AddComponent<GhostText>();
      w.CreateGameObject("Text", &root.transform()).AddComponent<engine::TextMesh>();
      return root;
    });
    // Lacks a GhostText on purpose, for the test where the pool hands out an object that cannot be
    // popped.
    world.templates().Register("plain", [](engine::World& w) -> GameObject& { return w.CreateGameObject("Plain"); });
    GameObject& camera = world.CreateGameObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0, 0, -10});
    // Tilted and turned, so a text that kept its default rotation would not pass the facing test.
    camera.transform().SetEulerAngles({10, 20, 0});
    camera.AddComponent<engine::Camera>();
  }
  ~GhostTextTest() override {
    // The hub's slots outlive a single test. This body runs before the world member is destroyed,
    // so the handlers are dropped while the objects they belong to still exist.
    ActionManager::ClearActionManagerData();
    Log::SetDevelopmentSink(false);
  }

  PoolManager& Pools(const char* prefab = "ghost", int size = 1) {
    // Awakening is held back until the pool list is assigned; otherwise the manager would wake
    // with an empty list and have nothing to fill.
    world.SuspendAwake();
    GameObject& holder = world.CreateGameObject("PoolManager");
    PoolManager& pools = holder.AddComponent<PoolManager>();
    pools.pools = {{PoolType::GhostText, {prefab}, size}};
    world.ResumeAwake();
    return pools;
  }
  ObjectManager& Objects() {
    ObjectManager& objects = world.CreateGameObject("ObjectManager").AddComponent<ObjectManager>();
    world.StepFrames(1);  // it joins the hub before its first frame
    return objects;
  }
  // Counts the objects waiting in the pool. Find is used without a null check, so the pool must
  // have been set up through Pools first.
  static size_t Idle(const PoolManager& pools) { return pools.Find("GhostText")->queue.size(); }
  // Objects waiting in the pool are inactive, so the active ones are the texts in flight.
  std::vector<GhostText*> Popping() const {
    std::vector<GhostText*> out;
    for (GhostText* g : world.FindObjectsOfType<GhostText>())
      if (g->gameObject().activeSelf()) out.push_back(g);
    return out;
  }

  engine::World world;
};

}  // namespace

TEST_F(GhostTextTest, ShrinksInRisesByTheRangeAndIsBackInThePoolAfterOneSecond) {
  PoolManager& pools = Pools();
  Objects();
  ActionManager::PopGhostText("-10", {1, 2, 3}, 1);
  ASSERT_EQ(Popping().size(), 1u);
  GhostText& ghost = *Popping().front();
  engine::Transform& t = ghost.transform();
  EXPECT_EQ(ghost.text->text(), "-10");
  EXPECT_EQ(t.position(), (Vec3{1, 2, 3}));
  // The starting scale, from which the text shrinks to 0.5 in the next frames.
  EXPECT_FLOAT_EQ(t.localScale().x, 0.8f);
  EXPECT_EQ(Idle(pools), 0u);

  float smallest = 1;
  // Twelve frames are 0.2 s, the length of the shrink. The smallest scale is recorded on the way,
  // because the overshoot below 0.5 is gone again by the last frame.
  for (int frame = 1; frame <= 12; ++frame) {
    world.StepFrames(1);
    smallest = std::min(smallest, t.localScale().x);
    EXPECT_GT(t.position().y, 2.0f);
  }
  EXPECT_LT(smallest, 0.5f) << "the out-back ease overshoots on the way in";
  EXPECT_FLOAT_EQ(t.localScale().x, 0.5f) << "within the first 0.2 s";
  EXPECT_EQ(t.localScale(), (Vec3{0.5f, 0.5f, 0.5f}));

  // Brings the total to 59 frames. By then the ease-out has covered 1 - (1/60)² of the rise, so
  // the height is about 2.9997: close to 3 but still under it.
  world.StepFrames(59 - 12);
  EXPECT_TRUE(ghost.gameObject().activeSelf());
  EXPECT_LT(t.position().y, 3.0f);
  EXPECT_GT(t.position().y, 2.99f) << "a quadratic ease-out is nearly there";
  // Two frames more, 61 in total, pass the full second whichever way the last frame is rounded.
  world.StepFrames(2);
  EXPECT_FALSE(ghost.gameObject().activeSelf());
  EXPECT_NEAR(t.position().y, 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(t.position().x, 1.0f);
  EXPECT_EQ(Idle(pools), 1u);
}

TEST_F(GhostTextTest, FrozenGameTimeHoldsItInMidAir) {
  PoolManager& pools = Pools();
  Objects();
  ActionManager::PopGhostText("+25", {0, 0, 0}, 1);
  GhostText& ghost = *Popping().front();
  world.StepFrames(30);
  const float height = ghost.transform().position().y;
  // The next 300 frames would be five seconds of normal play, well past the end of the text, so
  // any use of unscaled time would show.
  engine::Time::SetTimeScale(0);
  world.StepFrames(300);
  EXPECT_EQ(ghost.transform().position().y, height);
  EXPECT_TRUE(ghost.gameObject().activeSelf());
  // Needed for the rest of this test and also for later ones, because the time scale is static.
  engine::Time::SetTimeScale(1);
  world.StepFrames(31);
  EXPECT_FALSE(ghost.gameObject().activeSelf());
  EXPECT_EQ(Idle(pools), 1u);
}

TEST_F(GhostTextTest, TwoPopsInOneFrameUseTwoObjects) {
  // The pool holds a single object, so the second pop forces an additional one to be created. Both
  // are given back, which leaves two idle where there was one.
  PoolManager& pools = Pools("ghost", 1);
  Objects();
  ActionManager::PopGhostText("-1", {0, 0, 0}, 1);
  ActionManager::PopGhostText("-2", {5, 0, 0}, 1);
  std::vector<GhostText*> popping = Popping();
  ASSERT_EQ(popping.size(), 2u);
  // Checks that the texts differ without relying on the order in which the world lists its
  // objects.
  EXPECT_NE(popping[0]->text->text(), popping[1]->text->text());
  world.StepFrames(61);
  EXPECT_TRUE(Popping().empty());
  EXPECT_EQ(Idle(pools), 2u);
}

TEST_F(GhostTextTest, WithoutAnObjectManagerAPopDoesNothing) {
  PoolManager& pools = Pools();
  // Lets a frame pass, as Objects() does, so the pop is not ignored merely because it came too
  // early.
  world.StepFrames(1);
  ActionManager::PopGhostText("-10", {0, 0, 0}, 1);
  EXPECT_TRUE(Popping().empty());
  EXPECT_EQ(Idle(pools), 1u);
}

TEST_F(GhostTextTest, ItFacesTheScreen) {
  Pools();
  Objects();
  ActionManager::PopGhostText("-10", {3, 1, 0}, 1);
  GhostText& ghost = *Popping().front();
  world.StepFrames(2);
  Vec3 facing = ghost.transform().forward();
  // The text takes the camera's own direction instead of pointing at the camera, so it lies
  // parallel to the screen wherever it stands.
  Vec3 camera = engine::Camera::main(world)->transform().forward();
  EXPECT_NEAR(facing.x, camera.x, 1e-4f);
  EXPECT_NEAR(facing.y, camera.y, 1e-4f);
  EXPECT_NEAR(facing.z, camera.z, 1e-4f);
}

TEST_F(GhostTextTest, GivenBackEarlyItIsNotGivenBackTwice) {
  // The warning about a double return is looked for in the log, so the development sink has to be
  // on.
  Log::SetDevelopmentSink(true);
  PoolManager& pools = Pools();
  Objects();
  ActionManager::PopGhostText("-10", {0, 0, 0}, 1);
  GhostText& ghost = *Popping().front();
  world.StepFrames(10);
  // Given back after 10 of its 60 frames. The 120 frames that follow go past the planned end,
  // where a timer left running would return the object a second time.
  ActionManager::ReturnItemToPool(&ghost.gameObject(), PoolType::GhostText);
  world.StepFrames(120);
  EXPECT_EQ(Idle(pools), 1u);
  EXPECT_FALSE(world.log().Contains("Pool Contains"));

  // Popped again straight away, the second pop runs its full second.
  ActionManager::PopGhostText("-1", {0, 0, 0}, 1);
  ActionManager::PopGhostText("-2", {0, 0, 0}, 1);
  world.StepFrames(30);
  // Restarts an object that is still in flight. After 45 more frames it is 75 frames past its
  // first pop but 45 past this one, so it must still be active; at 65 it is done.
  ghost.Pop("-3", {0, 0, 0}, 1);
  world.StepFrames(45);
  EXPECT_TRUE(ghost.gameObject().activeSelf());
  world.StepFrames(20);
  EXPECT_FALSE(ghost.gameObject().activeSelf());
  EXPECT_FALSE(world.log().Contains("Pool Contains"));
}

TEST_F(GhostTextTest, APooledObjectWithoutAFloatingTextGoesStraightBack) {
  PoolManager& pools = Pools("plain");
  Objects();
  ActionManager::PopGhostText("-10", {0, 0, 0}, 1);
  // The object was taken and handed back within the same call, without a frame passing in between.
  EXPECT_EQ(Idle(pools), 1u);
  EXPECT_FALSE(world.FindObjectOfType<GhostText>());
}

TEST_F(GhostTextTest, TheObjectManagerIsTheScenesSingleton) {
  ObjectManager& objects = Objects();
  EXPECT_EQ(ObjectManager::Instance(), &objects);
  GameObject& ortho = world.CreateGameObject("Interface Camera");
  auto& camera = ortho.AddComponent<engine::Camera>();
  camera.SetOrthographic(true);
  objects.OrthoCamera = &camera;
  EXPECT_TRUE(ObjectManager::Instance()->OrthoCamera->orthographic());
}
