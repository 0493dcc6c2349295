/*
 * Times the engine's preference store, atomic file writes, random numbers and asset loading with
 * Google Benchmark. Benchmarks that touch the disk first make a BenchDir and put their database or
 * files inside it. Setup stays outside the state loop, so only the loop body is measured. Results
 * go through DoNotOptimize so that the compiler cannot drop the calls.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/platform/data_folder.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/random.h"
#include "engine/platform/resources.h"

namespace {

// A fresh temporary folder that lives as long as this object. Declare it before whatever opens
// files in it: locals are destroyed in reverse order, so the store goes first and the folder after
// it.
struct BenchDir {
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trapfall-bench-XXXXXX").string();
        // mkdtemp fills in the six X's inside pattern itself and returns a pointer into it, so the
        // name is copied to path before pattern goes.
        if (char* made = ::mkdtemp(pattern.data())) path = made;
    }
    ~BenchDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A money write and a commit every frame, as play did before commits were batched.
void BM_PrefsSetIntAndCommitPerFrame(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store;
    store.Open(dir.path / "prefs.db");
    int money = 0;
    for (auto _ : state) {
        // Counting up gives each write a new value.
        store.SetInt("Money", ++money);
        benchmark::DoNotOptimize(store.Commit());
    }
}
BENCHMARK(BM_PrefsSetIntAndCommitPerFrame);

// What the World does each frame in play now: a money write, then the batched commit, due every
// half second of a 60 frames-a-second clock.
void BM_PrefsSetIntAndCommitIfDue(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store;
    store.Open(dir.path / "prefs.db");
    int money = 0;
    double now = 0;
    for (auto _ : state) {
        store.SetInt("Money", ++money);
        // A simulated clock: 30 iterations make the half second, however fast they really run.
        now += 1.0 / 60;
        benchmark::DoNotOptimize(store.CommitIfDue(now));
    }
}
BENCHMARK(BM_PrefsSetIntAndCommitIfDue);

// A frame without writes must cost nothing.
void BM_PrefsCommitWithoutWrites(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store;
    store.Open(dir.path / "prefs.db");
    for (auto _ : state) benchmark::DoNotOptimize(store.Commit());
}
BENCHMARK(BM_PrefsCommitWithoutWrites);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store;
    store.Open(dir.path / "prefs.db");
    for (int i = 0; i < 40; ++i) store.SetInt("key " + std::to_string(i), i);
    // Committed before the loop, so the 40 writes stay out of the timing.
    store.Commit();
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("key 17", 0));
}
BENCHMARK(BM_PrefsGetInt);

// The saved layout is rewritten on every change: a few kilobytes, flushed to disk.
void BM_WriteFileAtomic(benchmark::State& state) {
    BenchDir dir;
    engine::DataFolder folder(dir.path);
    std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(folder.WriteFileAtomic("GameData.json", bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// 4,096 and 262,144 bytes.
BENCHMARK(BM_WriteFileAtomic)->Arg(4 << 10)->Arg(256 << 10);

void BM_RandomRange(benchmark::State& state) {
    engine::Random random(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(random.Range(0, 48));
        benchmark::DoNotOptimize(random.Range(-1.0f, 1.0f));
    }
}
BENCHMARK(BM_RandomRange);

struct BenchAsset : engine::CloneableAsset<BenchAsset> {
    int value = 0;
};

void BM_ResourcesLoadCached(benchmark::State& state) {
    BenchDir dir;
    std::filesystem::create_directories(dir.path / "Levels");
    {
        engine::DataFolder folder(dir.path);
        folder.WriteFileAtomic("Levels/Level 1.json", R"({"type": "Bench", "value": 3})");
    }
    engine::AssetTypes types;
    // Registered under the same name as the "type" in the JSON written above.
    types.Register<BenchAsset>("Bench", [](const nlohmann::json& json, BenchAsset& asset) {
        asset.value = json.value("value", 0);
        return true;
    });
    engine::Resources resources(dir.path, types);
    for (auto _ : state) benchmark::DoNotOptimize(resources.Load<BenchAsset>("Levels/Level 1"));
}
BENCHMARK(BM_ResourcesLoadCached);

}  // namespace
