/*
 * Compares ways of notifying ten listeners: direct calls, then the OnMoneyChanged event with plain
 * objects, components and lambdas; a last benchmark times a query that returns a value. The event
 * and the query are static, hence shared by the benchmarks. Each event benchmark therefore clears
 * the event before subscribing, so leftovers do not inflate the count, and those using the hub
 * reset it before their locals go out of scope.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"

namespace {

constexpr int kListeners = 10;

struct Plain {
  int total = 0;
  void OnMoney() { ++total; }
};

class Owned : public engine::Component {
 public:
  int total = 0;
  void OnMoney() { ++total; }
};

// The baseline: the raiser calls each listener itself.
void BM_DirectCalls10(benchmark::State& state) {
  // Sized up front and not grown afterwards, so the addresses taken below stay valid.
  std::vector<Plain> listeners(kListeners);
  std::vector<Plain*> targets;
  for (auto& l : listeners) targets.push_back(&l);
  // Exposes the pointers to the optimizer barrier; together with ClobberMemory this keeps the
  // counter updates from being folded away.
  benchmark::DoNotOptimize(targets.data());
  for (auto _ : state) {
    for (Plain* p : targets) p->OnMoney();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectCalls10);

void BM_HubEvent10_Members(benchmark::State& state) {
  std::vector<Plain> listeners(kListeners);
  Tandrel::ActionManager::OnMoneyChanged.Clear();
  for (auto& l : listeners) Tandrel::ActionManager::OnMoneyChanged.Add(&l, &Plain::OnMoney);
  for (auto _ : state) {
    Tandrel::ActionManager::OnMoneyChanged.Invoke();
    benchmark::ClobberMemory();
  }
  // Must run while the listeners still exist, since the event was given their addresses.
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_HubEvent10_Members);

// Component owners: each call first checks that its owner still lives.
void BM_HubEvent10_Components(benchmark::State& state) {
  engine::World world;
  Tandrel::ActionManager::OnMoneyChanged.Clear();
  for (int i = 0; i < kListeners; ++i) {
    Owned& c = world.CreateGameObject("listener").AddComponent<Owned>();
    Tandrel::ActionManager::OnMoneyChanged.Add(&c, &Owned::OnMoney);
  }
  for (auto _ : state) {
    Tandrel::ActionManager::OnMoneyChanged.Invoke();
    benchmark::ClobberMemory();
  }
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_HubEvent10_Components);

// Lambdas under tokens, as raisers that test the slot first would use them.
void BM_HubEvent10_CheckedLambdas(benchmark::State& state) {
  int total = 0;
  Tandrel::ActionManager::OnMoneyChanged.Clear();
  // Each lambda holds a reference to total, so none may be invoked after this function returns.
  for (int i = 0; i < kListeners; ++i) Tandrel::ActionManager::OnMoneyChanged.Add([&total] { ++total; });
  for (auto _ : state) {
    // The emptiness test is part of the measured cost.
    if (Tandrel::ActionManager::OnMoneyChanged) Tandrel::ActionManager::OnMoneyChanged.Invoke();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(total);
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_HubEvent10_CheckedLambdas);

void BM_HubQuery(benchmark::State& state) {
  int cells = 48;
  Tandrel::ActionManager::TotalCellCount.Set([&cells] { return cells; });
  for (auto _ : state) benchmark::DoNotOptimize(Tandrel::ActionManager::TotalCellCount.Invoke());
  Tandrel::ActionManager::ClearActionManagerData();
}
BENCHMARK(BM_HubQuery);

}  // namespace
