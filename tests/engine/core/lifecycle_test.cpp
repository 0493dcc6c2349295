/*
 * Checks when a world calls component hooks and when objects, scenes and templates come and go.
 * Many of the tests attach components that write their hooks into a journal, step the world and
 * compare the journal with the expected order. Two timings run through them: waking, disabling and
 * immediate destruction happen inside the call that causes them, while Start, plain Destroy and
 * scene loads wait for the frame to reach them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

// Records every hook it receives into a shared journal.
class Recorder : public Component {
 public:
  // Keeps a reference to the journal, not a copy. The tag tells recorders apart when several share
  // one journal.
  explicit Recorder(std::vector<std::string>& journal, std::string tag = "r") : journal_(journal), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  // Counted instead of noted, since a frame may run none or several and the journal would then
  // depend on timing.
  void FixedUpdate() override { ++fixedUpdates; }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  int fixedUpdates = 0;

 private:
  void Note(const char* hook) { journal_.push_back(tag_ + ":" + hook); }
  std::vector<std::string>& journal_;
  std::string tag_;
};

TEST(Lifecycle, HooksRunInFrameOrder) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& go = world.CreateGameObject("a");
  go.AddComponent<Recorder>(j);
  EXPECT_EQ(j, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  world.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST(Lifecycle, StartPrecedesFirstFixedUpdate) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  auto& r = world.CreateGameObject("a").AddComponent<Recorder>(j);
  world.Step();  // 1/60 s: no fixed step is due yet
  EXPECT_EQ(r.fixedUpdates, 0);
  // With the first frame about 1.017 s have passed, and 1.017 / 0.02 = 50.8, so 50 whole steps
  // have run.
  world.StepSeconds(1.0f);
  EXPECT_EQ(r.fixedUpdates, 50);  // 0.02 s steps
}

TEST(Lifecycle, InactiveObjectWakesWhenFirstActivated) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& go = world.CreateGameObject("a");
  // Switched off before the recorder is attached, so attaching it does not wake it.
  go.SetActive(false);
  go.AddComponent<Recorder>(j);
  world.Step();
  EXPECT_TRUE(j.empty());
  go.SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  go.SetActive(false);
  EXPECT_EQ(j.back(), "r:OnDisable");
}

TEST(Lifecycle, ParentDeactivationReachesChildren) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& parent = world.CreateGameObject("p");
  GameObject& child = world.CreateGameObject("c", &parent.transform());
  child.AddComponent<Recorder>(j, "c");
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched by its parent, which is why it comes back when the parent
  // does.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(j.back(), "c:OnDisable");
  parent.SetActive(true);
  EXPECT_EQ(j.back(), "c:OnEnable");
}

TEST(Lifecycle, DisabledComponentGetsNoUpdate) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  auto& r = world.CreateGameObject("a").AddComponent<Recorder>(j);
  // Disabled before its first frame, so not even Start is called; Awake had already run on
  // attaching.
  r.SetEnabled(false);
  world.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:OnDisable"}));
}

// The frame passes by hooks a class does not override; the ones it does keep running in attach order,
// through components coming and going mid-frame.
TEST(Lifecycle, OverriddenHooksKeepRunningInOrderAsOthersComeAndGo) {
  struct OnlyLate : Component {
    explicit OnlyLate(std::vector<std::string>& j) : journal(j) {}
    void LateUpdate() override { journal.push_back("late"); }
    std::vector<std::string>& journal;
  };
  // Changes the set of components while the world is in the middle of its Update calls: it adds
  // one in its second frame and destroys one in its third.
  struct Spawner : Component {
    explicit Spawner(std::vector<std::string>& j) : journal(j) {}
    void Update() override {
      journal.push_back("spawner");
      // This condition also does the counting, so it must run in each Update and before the next
      // line reads the count.
      if (++frames == 2) gameObject().AddComponent<Recorder>(journal, "new");
      // The pointer is left dangling afterwards, but the count equals 3 only once, so it is not
      // used again.
      if (frames == 3 && victim) World::Current().DestroyImmediate(victim);
    }
    std::vector<std::string>& journal;
    Component* victim = nullptr;
    int frames = 0;
  };
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& go = world.CreateGameObject("a");
  go.AddComponent<OnlyLate>(j);
  auto& spawner = go.AddComponent<Spawner>(j);
  // Attached after the spawner, so its Update is still due in the frame that destroys it and must
  // be skipped.
  spawner.victim = &go.AddComponent<Recorder>(j, "old");
  const std::vector<std::vector<std::string>> frames = {
      {"old:Start", "spawner", "old:Update", "late", "old:LateUpdate"},
      {"spawner", "new:Awake", "new:OnEnable", "old:Update", "late", "old:LateUpdate"},
      // The component added during Update starts with the next frame; the one destroyed goes at once.
      {"new:Start", "spawner", "old:OnDisable", "old:OnDestroy", "new:Update", "late", "new:LateUpdate"},
      {"spawner", "new:Update", "late", "new:LateUpdate"},
  };
  // Drops the entries written while attaching, so that each row compares one frame.
  j.clear();
  for (const auto& expected : frames) {
    world.Step();
    EXPECT_EQ(j, expected);
    j.clear();
  }
}

TEST(Lifecycle, ThrowingHookIsContained) {
  struct Faulty : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& go = world.CreateGameObject("a");
  // Attached first, so its exception comes before the recorder's Update; the frame must still go
  // on to LateUpdate.
  go.AddComponent<Faulty>();
  go.AddComponent<Recorder>(j);
  world.Step();
  EXPECT_EQ(j.back(), "r:LateUpdate");
}

TEST(Destroy, IsDeferredToEndOfFrameChildrenFirst) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& parent = world.CreateGameObject("p");
  parent.AddComponent<Recorder>(j, "p");
  GameObject& child = world.CreateGameObject("c", &parent.transform());
  child.AddComponent<Recorder>(j, "c");
  // Weak references can be tested after the objects are gone, when the plain references above
  // would dangle.
  Ref<GameObject> parentRef(parent), childRef(child);
  world.Step();
  j.clear();
  world.Destroy(&parent);
  EXPECT_TRUE(parentRef);  // still there until the frame ends
  world.Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  // Both objects still get their last full frame. The child is then disabled and destroyed
  // completely before the parent's turn.
  std::vector<std::string> expected{"p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate",
                                    "c:OnDisable", "c:OnDestroy", "p:OnDisable", "p:OnDestroy"};
  EXPECT_EQ(j, expected);
}

TEST(Destroy, WeakReferenceToReusedSlotStaysEmpty) {
  World world;
  Ref<GameObject> stale(world.CreateGameObject("old"));
  world.DestroyImmediate(stale.Get());
  GameObject& fresh = world.CreateGameObject("new");  // likely reuses the slot
  // The old reference must not resolve to the new object, even when both used the same slot.
  EXPECT_FALSE(stale);
  EXPECT_EQ(Ref<GameObject>(fresh).Get(), &fresh);
}

TEST(Destroy, ComponentAloneLeavesObject) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  World world;
  GameObject& go = world.CreateGameObject("a");
  Ref<Recorder> r(go.AddComponent<Recorder>(j));
  world.Destroy(r.Get());
  world.Step();
  EXPECT_FALSE(r);
  EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(j.back(), "r:OnDestroy");
}

TEST(Hierarchy, WorldPoseFollowsParent) {
  World world;
  GameObject& parent = world.CreateGameObject("p");
  GameObject& child = world.CreateGameObject("c", &parent.transform());
  parent.transform().SetPosition({1, 2, 3});
  // A quarter turn about y takes the local offset (0, 0, 1) to (1, 0, 0), so the child ends up at
  // (1 + 1, 2, 3).
  parent.transform().SetRotation(Quat::Euler(0, 90, 0));
  child.transform().SetLocalPosition({0, 0, 1});
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  // The second argument keeps the world position; with the local offset kept instead, the child
  // would jump to (0, 0, 1).
  child.transform().SetParent(nullptr, true);
  Vec3 q = child.transform().position();
  EXPECT_NEAR(q.x, 2, 1e-5);
  EXPECT_NEAR(q.z, 3, 1e-5);
}

TEST(Find, ComponentsInChildrenAndParents) {
  struct Marker : Component {};
  World world;
  GameObject& root = world.CreateGameObject("root");
  GameObject& mid = world.CreateGameObject("mid", &root.transform());
  GameObject& leaf = world.CreateGameObject("leaf", &mid.transform());
  auto& m = leaf.AddComponent<Marker>();
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), &m);
  // The search begins with the object itself, so the leaf's own transform is found before those of
  // its parents.
  EXPECT_EQ(leaf.GetComponentInParent<Transform>(), &leaf.transform());
  // Switching off the middle object hides the leaf below it as well; passing true includes
  // inactive objects.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &m);
  EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Marker>(true).size(), 1u);
}

TEST(Scenes, LoadAtEndOfFrameKeepsOnlySurvivors) {
  World world;
  int builds = 0;
  world.scenes().Register("Main", 1, [&](World& w) {
    ++builds;
    w.CreateGameObject("level");
  });
  world.LoadSceneNow("Main");
  Ref<GameObject> level(world.Find("level"));
  Ref<GameObject> keeper(world.CreateGameObject("keeper"));
  world.DontDestroyOnLoad(*keeper);
  // Index 1 is the scene already active, so this is a reload: the old level goes, and a second
  // build makes a new one with the same name.
  world.LoadScene(1);
  EXPECT_TRUE(level);  // not before the frame ends
  world.Step();
  EXPECT_FALSE(level);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(builds, 2);
  EXPECT_NE(world.Find("level"), nullptr);
  EXPECT_EQ(world.activeSceneName(), "Main");
  EXPECT_EQ(world.activeSceneIndex(), 1);
}

TEST(Scenes, UnknownSceneIsRefused) {
  World world;
  // The refusal throws nothing. The step gives a queued load its chance to run, so a count of 0
  // shows that none was queued.
  world.LoadScene("Nowhere");
  world.Step();
  EXPECT_EQ(world.sceneLoadCount(), 0);
}

TEST(Templates, InstantiateWakesAfterPlacement) {
  // Stores the position seen during Awake, as a check made afterwards could not tell whether
  // placement came before or after waking.
  struct Probe : Component {
    Vec3 seenAtAwake;
    void Awake() override { seenAtAwake = transform().position(); }
  };
  World world;
  // The builder attaches the probe before any position is set. Awake sees (1, 2, 3) only because
  // waking is held back until Instantiate has placed the object.
  world.templates().Register("probe", [](World& w) -> GameObject& {
    GameObject& go = w.CreateGameObject("probe");
    go.AddComponent<Probe>();
    return go;
  });
  GameObject* go = world.Instantiate("probe", {1, 2, 3});
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->GetComponent<Probe>()->seenAtAwake, (Vec3{1, 2, 3}));
  // An unregistered name gives null, so callers must check before using the result.
  EXPECT_EQ(world.Instantiate("missing"), nullptr);
}

}  // namespace
