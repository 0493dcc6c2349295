/*
 * Builds small object trees in a world and checks the helpers that walk or rescale them: a child
 * search by name, a scale setter that can preserve the children's world scale, and a component
 * search that skips its starting object. Each test creates its tree through the fixture's factory,
 * parent before child, and the order of creation fixes the order of siblings that the searches are
 * expected to follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "framework/Extensions/ComponentExt.h"
#include "framework/Extensions/TransformExt.h"

namespace TandrelExtension {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

// Has no behaviour of its own; it only gives the component search something to find.
struct Marker : engine::Component {};

class HierarchyTest : public ::testing::Test {
 protected:
  // A null parent puts the object at the top of the hierarchy.
  GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    return world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
  }
  engine::World world;
};

TEST_F(HierarchyTest, FindDeepChildSearchesDepthFirst) {
  // root
  // ├─ Target           (named like the search, but the root itself is no candidate)
  // │  └─ Target        (inner: found after the outer one)
  // ├─ A
  // │  └─ A1
  // │     └─ Deep
  // └─ Deep             (shallower, but after A's whole subtree)
  //    └─ Last
  GameObject& root = Make("Target");
  GameObject& outer = Make("Target", &root);
  Make("Target", &outer);
  GameObject& a = Make("A", &root);
  GameObject& a1 = Make("A1", &a);
  GameObject& deep = Make("Deep", &a1);
  GameObject& shallow = Make("Deep", &root);
  GameObject& last = Make("Last", &shallow);

  struct Case {
    const char* name;
    GameObject* expected;
  };
  // Going down the tree first meets the Deep below A1 before the one directly under the root.
  // Missing runs through the whole tree and ends with null.
  for (Case c : {Case{"Deep", &deep}, Case{"Target", &outer}, Case{"A1", &a1}, Case{"Last", &last},
                 Case{"Missing", nullptr}}) {
    Transform* found = TransformExt::FindDeepChild(root.transform(), c.name);
    EXPECT_EQ(found, c.expected ? &c.expected->transform() : nullptr) << c.name;
  }
  // A leaf that bears the searched name itself: the start is never a candidate, so nothing is
  // found.
  EXPECT_EQ(TransformExt::FindDeepChild(last.transform(), "Last"), nullptr);
}

TEST_F(HierarchyTest, SetScaleCanKeepTheChildrensWorldScale) {
  GameObject& parent = Make("parent");
  GameObject& child = Make("child", &parent);
  GameObject& grandchild = Make("grandchild", &child);
  child.transform().SetLocalScale({1, 2, 1});

  // Without the keep flag the child simply follows: (2, 4, 1) times its local (1, 2, 1) is (2, 8,
  // 1).
  TransformExt::SetScale(parent.transform(), Vec3{2, 4, 1});
  EXPECT_EQ(parent.transform().localScale(), (Vec3{2, 4, 1}));
  EXPECT_EQ(child.transform().lossyScale(), (Vec3{2, 8, 1}));

  // The child's local scale is divided by the new parent scale: 2 / 0.5 = 4, 8 / 0.5 = 16 and 1 /
  // 0.5 = 2. The grandchild needs no correction of its own, since it inherits through the child.
  TransformExt::SetScale(parent.transform(), 0.5f, true);
  EXPECT_EQ(parent.transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(child.transform().lossyScale(), (Vec3{2, 8, 1}));
  EXPECT_EQ(grandchild.transform().lossyScale(), (Vec3{2, 8, 1}));

  // An axis scaled to zero cannot keep anything and is left alone.
  TransformExt::SetScale(parent.transform(), Vec3{0, 1, 1}, true);
  // Dividing by the zero x scale is impossible, so x keeps the 4 from the previous step. The y
  // axis is still compensated: local y drops from 16 to 8 under a parent scale of 1.
  EXPECT_EQ(child.transform().localScale().x, 4);
  EXPECT_EQ(child.transform().lossyScale().y, 8);
}

TEST_F(HierarchyTest, ComponentsInChildrenLeaveOutTheObjectItself) {
  GameObject& self = Make("self");
  Marker& own = self.AddComponent<Marker>();
  GameObject& child = Make("child", &self);
  Marker& first = child.AddComponent<Marker>();
  Marker& second = Make("grandchild", &child).AddComponent<Marker>();
  GameObject& hidden = Make("hidden", &self);
  Marker& inactive = hidden.AddComponent<Marker>();
  hidden.SetActive(false);

  // Starting from a component searches below its object. The marker on the object itself is left
  // out, and so is the inactive one, since inactive objects are skipped by default.
  EXPECT_EQ(ComponentExt::GetComponentsInChildrenWithoutSelf<Marker>(own), (std::vector<Marker*>{&first, &second}));
  EXPECT_EQ(ComponentExt::GetComponentsInChildrenWithoutSelf<Marker>(self, true),
            (std::vector<Marker*>{&first, &second, &inactive}));
  EXPECT_TRUE(ComponentExt::GetComponentsInChildrenWithoutSelf<Marker>(hidden).empty());
  // The grandchild has a marker but no children, so the result is empty.
  EXPECT_TRUE(ComponentExt::GetComponentsInChildrenWithoutSelf<Marker>(child.transform().GetChild(0)->gameObject()).empty());
}

}  // namespace
}  // namespace TandrelExtension
