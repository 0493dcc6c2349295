// Lookups by type (a class, its bases and its interfaces) and world poses kept between reads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween_manager.h"

using namespace engine;

namespace {

class Hurtable {
 public:
  virtual ~Hurtable() = default;
  virtual int Hurt() = 0;
};

class Part : public Component {};
class Wheel : public Part {};
// The interface after the component, so seeing one as the other shifts the pointer.
class Spike final : public Part, public Hurtable {
 public:
  int Hurt() override { return 7; }
};
class Cell : public Component {};

TEST(Lookup, ByClassBaseAndInterfaceAskedTwice) {
  World world;
  GameObject& a = world.CreateGameObject("a");
  Wheel& wheel = a.AddComponent<Wheel>();
  Spike& spike = a.AddComponent<Spike>();
  GameObject& b = world.CreateGameObject("b");
  Cell& cell = b.AddComponent<Cell>();
  // The second round answers from what the first learnt; both must agree with the language's cast.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a.GetComponent<Part>(), &wheel);
    EXPECT_EQ(a.GetComponent<Wheel>(), &wheel);
    EXPECT_EQ(a.GetComponent<Spike>(), &spike);
    Hurtable* hurtable = a.GetComponent<Hurtable>();
    ASSERT_EQ(hurtable, static_cast<Hurtable*>(&spike));
    EXPECT_EQ(hurtable->Hurt(), 7);
    EXPECT_EQ(a.GetComponent<Cell>(), nullptr);
    EXPECT_EQ(b.GetComponent<Hurtable>(), nullptr);
    EXPECT_EQ(b.GetComponent<Cell>(), &cell);
    EXPECT_EQ(a.GetComponent<Transform>(), &a.transform());
    EXPECT_EQ(a.GetComponents<Part>(), (std::vector<Part*>{&wheel, &spike}));
    EXPECT_EQ(world.FindObjectsOfType<Part>(), (std::vector<Part*>{&wheel, &spike}));
    EXPECT_EQ(world.FindObjectsOfType<Hurtable>(), (std::vector<Hurtable*>{&spike}));
    EXPECT_EQ(world.FindObjectOfType<Cell>(), &cell);
    EXPECT_NE(world.GetSystem<PhysicsWorld>(), nullptr);
    EXPECT_EQ(world.GetSystem<TweenManager>(), world.GetSystem<TweenManager>());
  }
}

TEST(Lookup, FoundObjectsFollowActivityAndDestruction) {
  World world;
  GameObject& a = world.CreateGameObject("a");
  Part& first = a.AddComponent<Part>();
  GameObject& b = world.CreateGameObject("b");
  Part& second = b.AddComponent<Part>();
  const uint64_t before = world.structureVersion();
  std::vector<Part*> kept;
  world.FindObjectsOfType(kept);
  EXPECT_EQ(kept, (std::vector<Part*>{&first, &second}));
  a.SetActive(false);
  world.FindObjectsOfType(kept);
  EXPECT_EQ(kept, (std::vector<Part*>{&second}));
  world.FindObjectsOfType(kept, true);
  EXPECT_EQ(kept, (std::vector<Part*>{&first, &second}));
  EXPECT_EQ(world.structureVersion(), before) << "activity is not a change of what exists";
  world.Destroy(&b);
  world.Step();
  EXPECT_NE(world.structureVersion(), before);
  world.FindObjectsOfType(kept, true);
  EXPECT_EQ(kept, (std::vector<Part*>{&first}));
  a.AddComponent<Wheel>();
  EXPECT_EQ(world.FindObjectsOfType<Part>(true).size(), 2u);
}

// A watcher of one kind learns when one of that kind (or of a kind below it) comes or goes, and
// is left alone by the others.
TEST(Lookup, KindChangesAreToldApart) {
  World world;
  GameObject& a = world.CreateGameObject("a");
  Part& part = a.AddComponent<Part>();
  a.AddComponent<Wheel>();
  world.CreateGameObject("b").AddComponent<Cell>();
  // What the watchers do when they first look; a kind never seen by one counts as a change to it.
  world.FindObjectsOfType<Part>(true);
  world.FindObjectsOfType<Cell>(true);
  struct Step {
    const char* name;
    std::function<void()> act;
    bool parts, cells;
  };
  const Step steps[] = {
      {"nothing", [] {}, false, false},
      {"a cell", [&] { world.CreateGameObject("c").AddComponent<Cell>(); }, false, true},
      {"a wheel, a part", [&] { a.AddComponent<Wheel>(); }, true, false},
      {"a part destroyed", [&] { world.DestroyImmediate(&part); }, true, false},
      {"deactivated", [&] { a.SetActive(false); }, false, false},
      {"the object destroyed", [&] { world.DestroyImmediate(&a); }, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const uint64_t since = world.structureVersion();
    step.act();
    EXPECT_EQ(world.KindChangedSince<Part>(since), step.parts);
    EXPECT_EQ(world.KindChangedSince<Cell>(since), step.cells);
  }
}

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(Lookup, WorldPosesFollowEveryChangeAboveThem) {
  World world;
  GameObject& root = world.CreateGameObject("root");
  GameObject& mid = world.CreateGameObject("mid", &root.transform());
  GameObject& leaf = world.CreateGameObject("leaf", &mid.transform());
  GameObject& other = world.CreateGameObject("other");
  other.transform().SetPosition({0, 10, 0});
  mid.transform().SetLocalPosition({1, 0, 0});
  leaf.transform().SetLocalPosition({0, 1, 0});
  ExpectNear(leaf.transform().position(), {1, 1, 0});  // read: every pose up the chain is now kept
  struct Change {
    const char* what;
    void (*apply)(Transform& root, Transform& mid, Transform& leaf, Transform& other);
    Vec3 leafAt;
  };
  const Change changes[] = {
      {"root moved", [](Transform& r, Transform&, Transform&, Transform&) { r.SetPosition({5, 0, 0}); }, {6, 1, 0}},
      {"root turned half about y",
       [](Transform& r, Transform&, Transform&, Transform&) { r.SetRotation(Quat::Euler({0, 180, 0})); }, {4, 1, 0}},
      {"mid scaled", [](Transform&, Transform& m, Transform&, Transform&) { m.SetLocalScale({1, 3, 1}); }, {4, 3, 0}},
      {"leaf moved to another parent",
       [](Transform&, Transform&, Transform& l, Transform& o) { l.SetParent(&o, false); }, {0, 11, 0}},
      {"the new parent moved", [](Transform&, Transform&, Transform&, Transform& o) { o.SetPosition({0, 0, 2}); },
       {0, 1, 2}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply(root.transform(), mid.transform(), leaf.transform(), other.transform());
    ExpectNear(leaf.transform().position(), c.leafAt);
  }
  // Back under mid where it stands, then the root moves it along.
  leaf.transform().SetParent(&mid.transform(), true);
  ExpectNear(leaf.transform().position(), {0, 1, 2});
  root.transform().SetPosition({6, 0, 0});
  ExpectNear(leaf.transform().position(), {1, 1, 2});
}

}  // namespace
