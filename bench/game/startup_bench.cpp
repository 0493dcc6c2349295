// A headless boot through the start-up scene on the embedded backend: from an empty process to the
// first frame of Main (the probe, the remote configuration over HTTP, the logo on the manual clock).
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "services/http/http_client.h"

namespace {

void BM_BootThroughStartupToFirstMainFrame(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    engine::World world;
    content::Register(world);
    services::HttpClient::Of(world).UseEmbeddedBackend();
    world.LoadSceneNow("Startup");
    frames = 0;
    while (world.activeSceneIndex() != 1 && frames < 2000) {
      world.Step();
      ++frames;
    }
    world.Step();  // Main's first frame
    state.PauseTiming();
    Tandrel::ActionManager::ClearActionManagerData();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_BootThroughStartupToFirstMainFrame)->Unit(benchmark::kMillisecond);

}  // namespace
