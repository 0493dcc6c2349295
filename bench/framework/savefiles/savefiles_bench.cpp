/*
 * Times how a trap layout becomes JSON, is scrambled, written to disk and read back, both for a
 * full field and around the size limit. FullField builds the layout in memory and SaveOfBytes
 * builds text of a wanted size. The JSON and scrambling cases work on strings alone; the cases
 * that touch a file first create an engine::World, whose data folder holds GameData.json. Input is
 * prepared ahead of each timed loop.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/JsonHelper.h"
#include "framework/Scripts/Managers/DataManager.h"

namespace {

// Fields passes each member by reference under its JSON key, so one list can serve writing and
// reading. A renamed key would no longer match text written under the old one.
struct ObstacleData {
  ObstacleType type = ObstacleType::Spike;
  int obstacleLevel = 0;
  int gridId = 0;
  bool isTurned = false;
  template <class V>
  void Fields(V& v) {
    v("type", type);
    v("obstacleLevel", obstacleLevel);
    v("gridId", gridId);
    v("isTurned", isTurned);
  }
};

struct GameData {
  std::vector<ObstacleData> obstacleDatas;
  std::vector<ObstacleType> unlockedTypes;
  template <class V>
  void Fields(V& v) {
    v("obstacleDatas", obstacleDatas);
    v("unlockedTypes", unlockedTypes);
  }
};

// A full trap field: the largest saved layout the game writes.
GameData FullField() {
  GameData game;
  // Record 8, for example, gets type 1, level 2, grid id 8 and isTurned true.
  for (int i = 0; i < 48; ++i) game.obstacleDatas.push_back({static_cast<ObstacleType>(i % 7), i % 3, i, i % 2 == 0});
  for (int k = 0; k < 7; ++k) game.unlockedTypes.push_back(static_cast<ObstacleType>(k));
  return game;
}

void BM_ToJson(benchmark::State& state) {
  std::vector<GameData> list{FullField()};
  for (auto _ : state) benchmark::DoNotOptimize(Tandrel::JsonHelper::ToJson(list, true));
}
BENCHMARK(BM_ToJson);

void BM_FromJson(benchmark::State& state) {
  std::string text = Tandrel::JsonHelper::ToJson(std::vector<GameData>{FullField()}, true);
  for (auto _ : state) benchmark::DoNotOptimize(Tandrel::JsonHelper::FromJson<GameData>(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FromJson);

// What the game does on every change of the layout: replace the file (flushed to disk).
void BM_WriteSavedGame(benchmark::State& state) {
  engine::World world;
  Tandrel::DataManager data;
  GameData game = FullField();
  for (auto _ : state) benchmark::DoNotOptimize(data.WriteJson(game));
}
BENCHMARK(BM_WriteSavedGame)->Unit(benchmark::kMicrosecond);

void BM_ReadSavedGame(benchmark::State& state) {
  engine::World world;
  Tandrel::DataManager data;
  data.WriteJson(FullField());
  for (auto _ : state) benchmark::DoNotOptimize(data.ReadJson<GameData>());
}
BENCHMARK(BM_ReadSavedGame)->Unit(benchmark::kMicrosecond);

void BM_ScrambleRoundTrip(benchmark::State& state) {
  Tandrel::DataManager data;
  std::string text = Tandrel::JsonHelper::ToJson(std::vector<GameData>{FullField()}, true);
  // One iteration covers both directions, yet the byte count below takes the text once per round
  // trip.
  for (auto _ : state) benchmark::DoNotOptimize(data.Decrypt(data.Encrypt(text)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScrambleRoundTrip);

// A damaged save as large as the game still reads: records up to the size limit.
std::string SaveOfBytes(std::uintmax_t bytes) {
  GameData game;
  // An average that also spreads the surrounding text over the 48 records. Grid ids here have at
  // most two digits, so later records with longer ids can push the first text past the target.
  const size_t perRecord = Tandrel::JsonHelper::ToJson(std::vector<GameData>{FullField()}, true).size() / 48;
  for (size_t i = 0; i < bytes / perRecord; ++i)
    game.obstacleDatas.push_back({ObstacleType::Pike, 1, static_cast<int>(i), false});
  std::string text = Tandrel::JsonHelper::ToJson(std::vector<GameData>{game}, true);
  // Each pass keeps nine tenths of the records, rounded down: 1000, 900, 810. The text is rebuilt
  // each time because its length is known only after serializing.
  while (text.size() > bytes) {
    game.obstacleDatas.resize(game.obstacleDatas.size() * 9 / 10);
    text = Tandrel::JsonHelper::ToJson(std::vector<GameData>{game}, true);
  }
  return text;
}

// Reading a save just within the size limit (4 MB): the worst a start can meet.
void BM_ReadSaveAtTheSizeLimit(benchmark::State& state) {
  engine::World world;
  Tandrel::DataManager data;
  const std::string text = SaveOfBytes(engine::DataFolder::kDefaultSizeLimit);
  world.dataFolder().WriteFileAtomic("GameData.json", text);
  for (auto _ : state) benchmark::DoNotOptimize(data.ReadJson<GameData>());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSaveAtTheSizeLimit)->Unit(benchmark::kMillisecond);

// A save beyond the limit is set aside unread, whatever its size.
void BM_SetAsideASaveBeyondTheSizeLimit(benchmark::State& state) {
  engine::World world;
  world.log().SetCaptureLimit(0);
  Tandrel::DataManager data;
  // Twice the limit, so the text is still beyond it when SaveOfBytes comes out somewhat short.
  world.dataFolder().WriteFileAtomic("GameData.json", SaveOfBytes(engine::DataFolder::kDefaultSizeLimit * 2));
  world.dataFolder().SetSizeLimit(engine::DataFolder::kDefaultSizeLimit);
  const std::filesystem::path root = world.dataFolder().Root();
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.ReadJson<GameData>());
    state.PauseTiming();
    // The read has moved the save to this name; moving it back, untimed, gives the next iteration
    // the same start. rename throws if the file was not set aside.
    std::filesystem::rename(root / "GameData.json.corrupt-1", root / "GameData.json");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SetAsideASaveBeyondTheSizeLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
