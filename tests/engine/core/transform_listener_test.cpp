// A listener is told when the pose it watches goes stale, once until the pose is read again.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct CountingListener final : TransformListener {
  void TransformChanged() override { ++told; }
  int told = 0;
};

class TransformListenerTest : public ::testing::Test {
 protected:
  World world;
  GameObject& root = world.CreateGameObject("root");
  GameObject& middle = world.CreateGameObject("middle", &root.transform());
  GameObject& leaf = world.CreateGameObject("leaf", &middle.transform());
};

TEST_F(TransformListenerTest, AChangeAtOrAboveIsToldOnceUntilThePoseIsRead) {
  struct Chain {
    GameObject& root;
    GameObject& middle;
    GameObject& leaf;
  };
  struct Case {
    const char* what;
    void (*change)(Chain&);
    // False for a change that is told but leaves the pose as it was, such as the layer; the next
    // move is then told as well.
    bool poseStale;  // the pose waits to be read afterwards
  };
  const Case cases[] = {
      {"own move", [](Chain& c) { c.leaf.transform().SetLocalPosition({1, 0, 0}); }, true},
      {"parent turn", [](Chain& c) { c.middle.transform().SetLocalEulerAngles({0, 30, 0}); }, true},
      {"root scale", [](Chain& c) { c.root.transform().SetLocalScale({2, 2, 2}); }, true},
      {"new parent", [](Chain& c) { c.leaf.transform().SetParent(&c.root.transform()); }, true},
      {"parent's new parent", [](Chain& c) { c.middle.transform().SetParent(nullptr, false); }, true},
      {"layer", [](Chain& c) { c.leaf.SetLayer(5); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets a chain of its own, because a new parent or scale would otherwise carry over
    // into the next case.
    GameObject& r = world.CreateGameObject("root");
    GameObject& m = world.CreateGameObject("middle", &r.transform());
    Chain c{r, m, world.CreateGameObject("leaf", &m.transform())};
    CountingListener listener;
    Transform& t = c.leaf.transform();
    t.AddListener(listener);
    k.change(c);
    EXPECT_EQ(listener.told, 1);
    listener.told = 0;
    // Not told again before the pose is read: the listener still has the first call to handle.
    t.SetLocalPosition(t.localPosition() + Vec3{0, 1, 0});
    // After a move the pose is already stale, so the second move adds nothing and the count stays
    // 0. After the layer change the pose is still fresh, so this move is the first to make it
    // stale and counts 1.
    EXPECT_EQ(listener.told, k.poseStale ? 0 : 1);
    listener.told = 0;
    (void)t.position();
    // The read just above made the pose fresh, which arms the listener again.
    t.SetLocalPosition(t.localPosition() + Vec3{0, 1, 0});
    EXPECT_EQ(listener.told, 1);
    // The leaf stays in the world after this round, while the listener ends with it.
    listener.StopWatching();
  }
}

TEST_F(TransformListenerTest, AChangeBesideOrBelowIsNotTold) {
  GameObject& sibling = world.CreateGameObject("sibling", &root.transform());
  GameObject& below = world.CreateGameObject("below", &leaf.transform());
  CountingListener listener;
  // Watching the middle of the chain puts one object beside it and two below. A layer change is
  // told on the watched object itself, but not from the leaf under it.
  middle.transform().AddListener(listener);
  sibling.transform().SetLocalPosition({3, 0, 0});
  below.transform().SetLocalPosition({0, 3, 0});
  leaf.SetLayer(2);
  EXPECT_EQ(listener.told, 0);
}

TEST_F(TransformListenerTest, EveryListenerOfATransformIsToldAndOneLeavingKeepsTheOthers) {
  CountingListener first, second, third;
  Transform& t = leaf.transform();
  t.AddListener(first);
  t.AddListener(second);
  t.AddListener(third);
  // Leaving from the middle of the list checks that the neighbours on both sides stay in it.
  second.StopWatching();
  EXPECT_EQ(second.watched(), nullptr);
  t.SetLocalPosition({0, 0, 1});
  EXPECT_EQ(first.told, 1);
  EXPECT_EQ(second.told, 0);
  EXPECT_EQ(third.told, 1);
  // Moving to another transform leaves the first.
  first.told = third.told = 0;
  (void)t.position();
  // A listener watches one transform at a time, so this takes first off the leaf. The leaf lies
  // below its new transform, so the leaf's next move can't reach it that way either. Without the
  // read above, third would not be told again.
  middle.transform().AddListener(first);
  t.SetLocalPosition({0, 0, 2});
  EXPECT_EQ(first.told, 0);
  EXPECT_EQ(third.told, 1);
}

TEST_F(TransformListenerTest, AListenerAndItsTransformMayGoInEitherOrder) {
  auto early = std::make_unique<CountingListener>();
  CountingListener late;
  leaf.transform().AddListener(*early);
  leaf.transform().AddListener(late);
  early.reset();  // leaves the transform's list
  leaf.transform().SetLocalPosition({1, 1, 1});
  EXPECT_EQ(late.told, 1);
  // The other order: the transform goes first and must clear the listener's pointer to it, or the
  // later StopWatching would reach into a destroyed object. The fixture's leaf must not be used
  // from here on.
  world.DestroyImmediate(&leaf);
  EXPECT_EQ(late.watched(), nullptr);
  late.StopWatching();  // nothing left to leave
}

}  // namespace
}  // namespace engine
