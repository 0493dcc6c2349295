/*
 * Checks the collection helpers: random picks, searches, emptiness tests, appending and switching
 * objects on or off. The random tests run two sets of generators side by side from known seeds,
 * since a pick takes an identifier, reseeds the generator from its hash and then draws an index.
 * The others feed small containers of several kinds and cover missing, empty and repeated
 * elements.
 */
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/random.h"
#include "framework/Extensions/ArrayExt.h"
#include "framework/Extensions/DictionaryExt.h"
#include "framework/Extensions/HelpfulExt.h"
#include "framework/Extensions/IEnumerableExt.h"
#include "framework/Extensions/IListExt.h"
#include "framework/Extensions/ListExt.h"

namespace TandrelExtension {
namespace {

TEST(IEnumerableExtRandomAt, ReseedsFromAFreshIdentifierBeforeEveryPick) {
  const std::vector<int> items{10, 20, 30, 40, 50, 60, 70};
  // Two generators in different states give the same picks: only the identifiers decide.
  engine::Random a(1), b(999);
  engine::GuidSource guidsA(42), guidsB(42);
  for (int i = 0; i < 20; ++i) {
    b.NextUInt();  // b is used elsewhere in between
    // Both identifier sources start at 42 and must advance in step, one identifier for each pick,
    // or the two sides would drift apart.
    EXPECT_EQ(IEnumerableExt::RandomAt(items, a, guidsA), IEnumerableExt::RandomAt(items, b, guidsB));
  }

  // The shared generator is left seeded from the identifier the pick used.
  engine::Random random(5);
  engine::GuidSource guids(7), sameGuids(7);
  IEnumerableExt::RandomAt(items, random, guids);
  // Repeats by hand what one pick does: seed from the next identifier's hash, then draw once over
  // the seven items. The next values agree only if the pick made exactly that one draw.
  engine::Random expected(static_cast<uint32_t>(sameGuids.Next().HashCode()));
  expected.Range(0, 7);
  EXPECT_EQ(random.NextUInt(), expected.NextUInt());
}

TEST(IEnumerableExtRandomAt, DrawsFromTheWorldsGeneratorAndIdentifiers) {
  engine::World world;
  world.random().InitState(1);
  world.guids().Seed(42);
  engine::Random random(77);
  engine::GuidSource guids(42);
  const std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8};
  // The short form is given no generators and must find those of the living world. Their
  // identifier seeds match at 42; the generator seeds 1 and 77 differ on purpose, as reseeding
  // makes them irrelevant.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IEnumerableExt::RandomAt(items), IEnumerableExt::RandomAt(items, random, guids));
}

TEST(IEnumerableExtRandomAt, EmptyGivesNoneAndStillReseeds) {
  engine::Random random(5), untouched(5);
  engine::GuidSource guids(7);
  EXPECT_EQ(IEnumerableExt::RandomAt(std::vector<int>{}, random, guids), std::nullopt);
  // An untouched generator with the same seed would give the same number, so a difference shows
  // that the reseed happens before the empty check can end the call.
  EXPECT_NE(random.NextUInt(), untouched.NextUInt());
}

TEST(IEnumerableExtRandomAt, PicksEveryElementUniformlyFromAnySequence) {
  engine::Random random(3);
  engine::GuidSource guids(11);
  const std::list<std::string> cells{"a", "b", "c", "d"};  // not random access
  std::map<std::string, int> seen;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) ++seen[*IEnumerableExt::RandomAt(cells, random, guids)];
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [cell, hits] : seen) {
    // Each cell is expected 1000 times. The standard deviation is about 27, so a margin of 200
    // leaves ample room for chance, and the fixed seeds make the run repeatable.
    EXPECT_GT(hits, draws / 4 - 200) << cell;
    EXPECT_LT(hits, draws / 4 + 200) << cell;
  }
  EXPECT_EQ(IEnumerableExt::RandomAt(std::set<int>{8}, random, guids), 8);
}

TEST(ArrayExt, FindIndexOfAndIsEmpty) {
  std::array<int, 5> values{4, 7, 9, 7, 2};
  int* odd = ArrayExt::Find(values, [](int v) { return v % 2 == 1; });
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd, &values[1]);  // the first match, in place
  *odd = 8;
  EXPECT_EQ(values[1], 8);
  EXPECT_EQ(ArrayExt::Find(values, [](int v) { return v > 100; }), nullptr);

  struct Case {
    int value;
    int index;
  };
  const std::vector<std::string> names{"Spike", "Saw", "Trap", "Saw"};
  // The write through the pointer above left 4, 8, 9, 7, 2, so 7 is now first found at index 3 and
  // not at 1. A value that is absent gives -1.
  for (auto [value, index] : {Case{4, 0}, Case{9, 2}, Case{7, 3}, Case{2, 4}, Case{5, -1}})
    EXPECT_EQ(ArrayExt::IndexOf(values, value), index) << value;
  EXPECT_EQ(ArrayExt::IndexOf(names, std::string("Saw")), 1);
  EXPECT_EQ(ArrayExt::IndexOf(std::vector<int>{}, 1), -1);

  const std::vector<int> empty;
  const std::vector<int>* missing = nullptr;
  EXPECT_TRUE(ArrayExt::IsEmpty(empty));
  EXPECT_TRUE(ArrayExt::IsEmpty(&empty));
  // A null pointer counts as empty, so callers need no null check of their own.
  EXPECT_TRUE(ArrayExt::IsEmpty(missing));
  EXPECT_FALSE(ArrayExt::IsEmpty(values));
  EXPECT_FALSE(ArrayExt::IsEmpty(&names));
}

TEST(IListExt, AnyIsFalseForAMissingOrEmptyList) {
  const std::vector<int>* missing = nullptr;
  const std::vector<int> empty, one{3};
  EXPECT_FALSE(IListExt::Any(missing));
  EXPECT_FALSE(IListExt::Any(&empty));
  EXPECT_FALSE(IListExt::Any(empty));
  EXPECT_TRUE(IListExt::Any(&one));
  EXPECT_TRUE(IListExt::Any(one));

  EXPECT_TRUE(IListExt::Contains(one, 3));
  EXPECT_FALSE(IListExt::Contains(one, 4));
  EXPECT_FALSE(IListExt::Contains(empty, 3));
}

TEST(ListExt, AddRangeAppendsInOrderEvenFromItself) {
  std::vector<int> list{1, 2};
  ListExt::AddRange(list, std::array<int, 2>{3, 4});
  ListExt::AddRange(list, std::list<int>{5});
  ListExt::AddRange(list, {6, 7});
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

  std::vector<std::string> twice{"a", "b"};
  // The source grows while it is being read. Appending straight from its iterators could
  // reallocate the vector under them, and a loop up to the live end would not stop.
  ListExt::AddRange(twice, twice);
  EXPECT_EQ(twice, (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST(DictionaryExt, IndexOfFollowsTheEnumerationOrder) {
  const std::map<std::string, int> sorted{{"c", 1}, {"a", 2}, {"b", 3}};
  const std::vector<std::pair<std::string, int>> inserted{{"c", 1}, {"a", 2}, {"b", 3}};
  struct Case {
    const char* key;
    int inSorted, inInserted;
  };
  // The map enumerates by key as a, b, c, while the vector of pairs keeps the order written, so
  // "c" is at 2 in one and at 0 in the other.
  for (Case c : {Case{"a", 0, 1}, Case{"b", 1, 2}, Case{"c", 2, 0}, Case{"z", -1, -1}}) {
    EXPECT_EQ(DictionaryExt::IndexOf(sorted, std::string(c.key)), c.inSorted) << c.key;
    EXPECT_EQ(DictionaryExt::IndexOf(inserted, std::string(c.key)), c.inInserted) << c.key;
  }
  EXPECT_EQ(DictionaryExt::IndexOf(std::map<int, int>{}, 1), -1);
}

TEST(HelpfulExt, SetActiveElementsSkipsMissingAndDestroyedObjects) {
  engine::World world;
  engine::GameObject& a = world.CreateGameObject("a");
  engine::GameObject& b = world.CreateGameObject("b");
  engine::GameObject& gone = world.CreateGameObject("gone");

  // The null stands between two live objects, so b changes only if the helper skips the gap and
  // carries on.
  std::vector<engine::GameObject*> raw{&a, nullptr, &b};
  HelpfulExt::SetActiveElements(raw, false);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());

  std::vector<engine::Ref<engine::GameObject>> refs{&a, &gone, &b};
  // Destroyed after the references were taken, so the list holds one to an object that is gone.
  // Both live objects are inactive from the first half, so turning active again shows that the
  // call reached them.
  world.DestroyImmediate(&gone);
  HelpfulExt::SetActiveElements(refs, true);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
}

}  // namespace
}  // namespace TandrelExtension
