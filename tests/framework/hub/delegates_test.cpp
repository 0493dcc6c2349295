/*
 * Checks the event and query slots: call order, removal by identity, changes made while a raise is
 * running, argument passing, owners that die, and clearing through a registry. The fixture tests
 * let two listeners write "name:value" entries to one journal, so a single vector comparison shows
 * who was called, in what order and with what value. The query tests check that the last provider
 * alone answers. The ownership tests build an engine world, because there a listener's life ends
 * with its game object.
 */
#include "framework/Scripts/Delegates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using Tandrel::Event;
using Tandrel::ListenerToken;
using Tandrel::Query;

// Records calls as "name:value" in a shared journal.
struct Listener {
  std::string name;
  std::vector<std::string>* journal;
  void OnValue(int value) { journal->push_back(name + ":" + std::to_string(value)); }
  // The length of the name serves as the answer, so listeners with names of different length can
  // be told apart: "ab" answers 2 and "abcd" answers 4.
  int Answer() const { return static_cast<int>(name.size()); }
};

class EventTest : public ::testing::Test {
 protected:
  // Both listeners keep a pointer to this vector, so it is declared before them and destroyed
  // after them.
  std::vector<std::string> journal;
  Listener a{"a", &journal};
  Listener b{"b", &journal};
  Event<int> event;
};

TEST_F(EventTest, RaisesInOrderOfAdding) {
  event.Add(&a, &Listener::OnValue);
  event.Add(&b, &Listener::OnValue);
  event.Invoke(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(EventTest, RaisingWithoutListenersDoesNothing) {
  EXPECT_FALSE(event);
  event.Invoke(1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(EventTest, AddedTwiceIsCalledTwiceAndRemovedOnceLeavesOneCall) {
  event.Add(&a, &Listener::OnValue);
  event.Add(&a, &Listener::OnValue);
  event.Invoke(1);
  EXPECT_EQ(journal.size(), 2u);

  journal.clear();
  EXPECT_TRUE(event.Remove(&a, &Listener::OnValue));
  event.Invoke(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:2"}));
}

TEST_F(EventTest, RemovalTakesTheLastMatchingEntry) {
  event.Add(&a, &Listener::OnValue);
  event.Add(&b, &Listener::OnValue);
  event.Add(&a, &Listener::OnValue);
  // With a, b, a in the slot, dropping the last a leaves a, b. Dropping the first would leave b,
  // a, and the journal would read "b:1", "a:1".
  event.Remove(&a, &Listener::OnValue);
  event.Invoke(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(EventTest, RemovingAnAbsentOperationLeavesTheSlotUnchanged) {
  event.Add(&a, &Listener::OnValue);
  // A fresh token that no Add returned, so it matches no entry.
  ListenerToken never = ListenerToken::New();
  EXPECT_FALSE(event.Remove(&b, &Listener::OnValue));
  EXPECT_FALSE(event.Remove(never));
  // The plus sign turns the lambda into a plain function pointer, which selects removal by
  // function address. This function was never added.
  EXPECT_FALSE(event.Remove(+[](int) {}));
  EXPECT_EQ(event.Count(), 1u);
  event.Invoke(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:1"}));
}

TEST_F(EventTest, TokensAndFunctionsHaveTheirOwnIdentity) {
  // A capturing lambda cannot be compared with another, so the token returned by Add is the handle
  // for removing it.
  ListenerToken token = event.Add([this](int v) { journal.push_back("lambda:" + std::to_string(v)); });
  // A lambda that converts to a function pointer cannot capture, so it reaches the journal through
  // this static pointer, set anew on each run.
  static std::vector<std::string>* sJournal = nullptr;
  sJournal = &journal;
  void (*plain)(int) = [](int v) { sJournal->push_back("plain:" + std::to_string(v)); };
  event.Add(plain);
  event.Invoke(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"lambda:1", "plain:1"}));

  journal.clear();
  EXPECT_TRUE(event.Remove(token));
  event.Invoke(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"plain:2"}));
  EXPECT_TRUE(event.Remove(plain));
  EXPECT_FALSE(event);
}

TEST_F(EventTest, SetReplacesEverythingAndNullEmpties) {
  event.Add(&a, &Listener::OnValue);
  event.Add(&a, &Listener::OnValue);
  // Both earlier entries go, so the raise writes one "b:1" and no "a:1".
  event.Set(&b, &Listener::OnValue);
  event.Invoke(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"b:1"}));
  event = nullptr;
  EXPECT_EQ(event.Count(), 0u);
}

// Changes made by a listener while the event is being raised.
TEST_F(EventTest, ChangesDuringARaiseAreSafe) {
  struct Case {
    const char* what;
    std::vector<std::string> firstRaise;
    std::vector<std::string> secondRaise;
  };
  // The acting listener x stands before b. Removing b, clearing and setting take effect within the
  // running raise, so b is not reached. A listener added or set during the raise waits for the
  // next one: "a:2" appears, "a:1" does not.
  const Case cases[] = {
      {"removes a later listener", {"x:1"}, {"x:2"}},
      {"removes itself", {"x:1", "b:1"}, {"b:2"}},
      {"adds a listener", {"x:1", "b:1"}, {"x:2", "b:2", "a:2"}},
      {"clears the slot", {"x:1"}, {}},
      {"sets the slot", {"x:1"}, {"a:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    Event<int> slot;
    // Declared before Add because the lambda reads it by reference. The token is assigned when Add
    // returns, which is before the first Invoke runs the lambda.
    ListenerToken self;
    bool acted = false;
    // The description is copied into a std::string so that the comparisons below compare text and
    // not pointers.
    self = slot.Add([&, what = std::string(c.what)](int v) {
      journal.push_back("x:" + std::to_string(v));
      // The change is made in the first raise only. Otherwise "adds a listener" would add a second
      // a in raise 2.
      if (acted) return;
      acted = true;
      if (what == "removes a later listener") slot.Remove(&b, &Listener::OnValue);
      if (what == "removes itself") slot.Remove(self);
      if (what == "adds a listener") slot.Add(&a, &Listener::OnValue);
      if (what == "clears the slot") slot.Clear();
      if (what == "sets the slot") slot.Set(&a, &Listener::OnValue);
    });
    slot.Add(&b, &Listener::OnValue);
    slot.Invoke(1);
    EXPECT_EQ(journal, c.firstRaise);
    journal.clear();
    slot.Invoke(2);
    EXPECT_EQ(journal, c.secondRaise);
  }
}

TEST_F(EventTest, NestedRaiseSeesTheSameListeners) {
  int depth = 0;
  event.Add([&](int v) {
    journal.push_back("outer:" + std::to_string(v));
    // Only the first call finds depth at 0, so there is one nested raise. It runs to its end,
    // giving "outer:2" and "b:2", before the outer raise goes on to "b:1".
    if (depth++ == 0) event.Invoke(v + 1);
  });
  event.Add(&b, &Listener::OnValue);
  event.Invoke(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer:1", "outer:2", "b:2", "b:1"}));
}

// Counts copies made of an argument.
struct Heavy {
  int* copies;
  explicit Heavy(int* c) : copies(c) {}
  // The count lives outside the object, so a copy made anywhere on the way to a listener shows up
  // in it.
  Heavy(const Heavy& o) : copies(o.copies) { ++*copies; }
  // With assignment deleted, a slot that tried to assign the argument would not compile, so no
  // duplicate can escape the count.
  Heavy& operator=(const Heavy&) = delete;
};
struct HeavyListener {
  int seen = 0;
  void On(const Heavy&) { ++seen; }
};

TEST(EventArgs, RecordArgumentsReachEveryListenerWithoutCopies) {
  int copies = 0;
  Heavy record(&copies);
  HeavyListener l1, l2;
  Event<const Heavy&> slot;
  slot.Add(&l1, &HeavyListener::On);
  slot.Add(&l2, &HeavyListener::On);
  slot.Add([](const Heavy&) {});
  slot.Invoke(record);
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(l1.seen + l2.seen, 2);
}

TEST(QueryTest, AnswersWithTheLastProviderOnly) {
  int firstCalls = 0;
  Query<int()> query;
  query.Add([&] { ++firstCalls; return 1; });
  query.Add([] { return 2; });
  EXPECT_EQ(query.Invoke(), 2);
  // Zero shows that the first provider is not run at all, rather than run with its answer thrown
  // away.
  EXPECT_EQ(firstCalls, 0);
}

TEST(QueryTest, RemovingTheLastProviderFallsBackAndEmptyAnswersDefault) {
  std::vector<std::string> journal;
  Listener shortName{"ab", &journal};
  Listener longName{"abcd", &journal};
  Query<int()> query;
  query.Add(&shortName, &Listener::Answer);
  query.Add(&longName, &Listener::Answer);
  EXPECT_EQ(query(), 4);
  query.Remove(&longName, &Listener::Answer);
  EXPECT_EQ(query(), 2);
  query.Clear();
  // A query with no provider returns the default value of its result type, 0 for int.
  EXPECT_EQ(query(), 0);
}

TEST(QueryTest, PassesArguments) {
  Query<std::string(int, const std::string&)> query;
  query.Set([](int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  });
  EXPECT_EQ(query.Invoke(3, "ab"), "ababab");
}

// A component listener and provider: both go silent once their object is destroyed.
class Counter : public engine::Component {
 public:
  int calls = 0;
  int value = 0;
  int* external = nullptr;  // outlives the component
  // The external counter lets a test read the number of calls after the component itself is gone.
  void OnRaised() {
    ++calls;
    if (external) ++*external;
  }
  int Value() const { return value; }
};

TEST(OwnedListeners, DestroyedOwnerIsSkippedAndDropped) {
  engine::World world;
  auto& go1 = world.CreateGameObject("one");
  auto& go2 = world.CreateGameObject("two");
  Counter& c1 = go1.AddComponent<Counter>();
  Counter& c2 = go2.AddComponent<Counter>();
  c1.value = 1;
  c2.value = 2;

  Event<> event;
  Query<int()> query;
  int lambdaCalls = 0;
  event.Add(&c1, &Counter::OnRaised);
  event.Add(&c2, &Counter::OnRaised);
  // The lambda does not mention c2, so its owner is passed as a second argument and the entry ends
  // with c2.
  event.Add([&] { ++lambdaCalls; }, &c2);
  query.Add(&c1, &Counter::Value);
  query.Add(&c2, &Counter::Value);
  EXPECT_EQ(event.Count(), 3u);

  // c2 goes with its object and must not be touched from here on. Two of the three event entries
  // belonged to it, so the count falls to 1 even before a raise.
  world.DestroyImmediate(&go2);
  EXPECT_EQ(event.Count(), 1u);
  event.Invoke();
  EXPECT_EQ(c1.calls, 1);
  EXPECT_EQ(lambdaCalls, 0);
  EXPECT_EQ(query.Invoke(), 1);

}

TEST(OwnedListeners, OwnerDestroyedDuringARaiseIsNotCalled) {
  engine::World world;
  auto& go1 = world.CreateGameObject("one");
  auto& go2 = world.CreateGameObject("two");
  Counter& c2 = go2.AddComponent<Counter>();
  int c2Calls = 0;
  c2.external = &c2Calls;
  Event<> event;
  // The first listener destroys the owner of the second while the raise is running, so the slot
  // has to check each owner right before its call. This listener belongs to go1, which stays.
  event.Add([&] { world.DestroyImmediate(&go2); }, &go1.transform());
  event.Add(&c2, &Counter::OnRaised);
  event.Invoke();
  EXPECT_EQ(c2Calls, 0);
  EXPECT_EQ(event.Count(), 1u);
}

TEST(Registry, RegisteredSlotsAreClearedTogetherAndLeaveOnDestruction) {
  // Declared before the slots so that it outlives them, since they take themselves out of it on
  // destruction.
  Tandrel::SlotRegistry registry;
  Event<> plain;  // not registered
  {
    Event<int> first{registry, "First"};
    Query<int()> second{registry, "Second"};
    first.Add([](int) {});
    second.Set([] { return 5; });
    plain.Add([] {});
    EXPECT_EQ(registry.Size(), 2u);
    EXPECT_EQ(registry.Find("Second"), &second);

    registry.ClearAll();
    EXPECT_EQ(first.Count(), 0u);
    EXPECT_EQ(second.Count(), 0u);
    EXPECT_EQ(plain.Count(), 1u);
  }
  EXPECT_EQ(registry.Size(), 0u);
}

}  // namespace
