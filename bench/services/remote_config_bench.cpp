// The remote configuration document as the start-up reads it, parsed within its bounds.
#include <benchmark/benchmark.h>

#include <string>

#include "services/remote_config/remote_config_service.h"

namespace {

std::string Document(int keys) {
  std::string s = "{";
  for (int i = 0; i < keys; ++i) s += "\"key_" + std::to_string(i) + "\": \"" + std::to_string(i) + "\",";
  s.back() = '}';
  return s;
}

void BM_RemoteDocumentParse(benchmark::State& state) {
  const std::string doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    services::RemoteConfigService::Values values;
    std::string why;
    benchmark::DoNotOptimize(services::RemoteConfigService::ParseDocument(doc, values, why));
    benchmark::DoNotOptimize(values.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoteDocumentParse)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

// A document past the key bound is refused at its 1025th key, whatever its length.
void BM_RemoteDocumentOfManyKeysRefused(benchmark::State& state) {
  const std::string doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    services::RemoteConfigService::Values values;
    std::string why;
    benchmark::DoNotOptimize(services::RemoteConfigService::ParseDocument(doc, values, why));
  }
}
BENCHMARK(BM_RemoteDocumentOfManyKeysRefused)->Arg(30000);

// The widest document within the bounds: lists of objects of 1024 members each, up to 1 MB.
void BM_RemoteDocumentOfWideObjects(benchmark::State& state) {
  std::string object = "{";
  for (int i = 0; i < 1024; ++i) object += "\"" + std::to_string(i) + "\":0,";
  object.back() = '}';
  std::string doc = "{\"k\": [" + object;
  while (doc.size() + object.size() + 3 < services::RemoteConfigService::kMaxDocumentBytes) doc += "," + object;
  doc += "]}";
  for (auto _ : state) {
    services::RemoteConfigService::Values values;
    std::string why;
    benchmark::DoNotOptimize(services::RemoteConfigService::ParseDocument(doc, values, why));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_RemoteDocumentOfWideObjects)->Unit(benchmark::kMillisecond);

}  // namespace
