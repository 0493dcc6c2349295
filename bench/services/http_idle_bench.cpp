// A frame with the HTTP client idle: what polling costs when nothing is in flight, and that it
// allocates nothing. Allocations are counted by replacing the global operator new in this binary.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "engine/core/world.h"
#include "services/backend/backend_server.h"
#include "services/http/http_client.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A client that has served one request, so its connection cache and handles exist.
void WarmUp(engine::World& world, services::HttpClient& http) {
  services::BackendServer backend;
  backend.Start(services::BackendServer::DefaultContentDir());
  bool done = false;
  http.Get(backend.BaseUrl() + "/probe", [&](const services::HttpResponse&) { done = true; });
  while (!done) world.Step();
}

void BM_HttpClientIdlePoll(benchmark::State& state) {
  engine::World world;
  services::HttpClient& http = services::HttpClient::Of(world);
  WarmUp(world, http);
  long before = allocations.load();
  for (auto _ : state) http.BeginFrame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HttpClientIdlePoll);

// A whole empty frame, with and without the client: the difference is what the client adds.
void BM_EmptyFrame(benchmark::State& state) {
  engine::World world;
  std::optional<std::reference_wrapper<services::HttpClient>> http;
  if (state.range(0)) {
    http = services::HttpClient::Of(world);
    WarmUp(world, *http);
  }
  for (int i = 0; i < 10; ++i) world.Step();
  long before = allocations.load();
  for (auto _ : state) world.Step();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmptyFrame)->Arg(0)->Arg(1)->ArgName("http");

}  // namespace
