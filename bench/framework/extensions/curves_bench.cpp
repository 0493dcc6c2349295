#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/platform/random.h"
#include "framework/Extensions/BezierCurveExt.h"
#include "framework/Extensions/IEnumerableExt.h"
#include "framework/Extensions/TransformExt.h"

namespace {

using TandrelExtension::BezierCurveExt;

struct Route {
  explicit Route(int points) {
    for (int i = 0; i < points; ++i) {
      engine::Transform& t = world.CreateGameObject("point").transform();
      t.SetPosition({static_cast<float>(i), static_cast<float>(i % 3), 0});
      transforms.push_back(&t);
    }
  }
  engine::World world;
  std::vector<engine::Transform*> transforms;
};

// A follower sampling a cubic curve every frame.
void BM_CubicBezierPoint(benchmark::State& state) {
  Route route(4);
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BezierCurveExt::GetCubicBezierPoint(t, route.transforms));
    t = t < 1 ? t + 0.001f : 0;
  }
}
BENCHMARK(BM_CubicBezierPoint);

// Sampling a spline through n points: the knot search is linear in n.
void BM_BSplinePoint(benchmark::State& state) {
  Route route(static_cast<int>(state.range(0)));
  const auto spline = BezierCurveExt::CreateBSpline(route.transforms);
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BezierCurveExt::GetBSplinePoint(spline, t));
    t = t < 1 ? t + 0.001f : 0;
  }
}
BENCHMARK(BM_BSplinePoint)->Arg(4)->Arg(32)->Arg(256);

// Refreshing a spline from moving transforms once a frame, without allocating.
void BM_UpdateBSplineInPlace(benchmark::State& state) {
  Route route(static_cast<int>(state.range(0)));
  TandrelExtension::BSpline spline;
  for (auto _ : state) benchmark::DoNotOptimize(&BezierCurveExt::UpdateBSpline(spline, route.transforms));
}
BENCHMARK(BM_UpdateBSplineInPlace)->Arg(4)->Arg(32);

// A random free cell, reseeding from a fresh identifier each time.
void BM_RandomAt(benchmark::State& state) {
  std::vector<int> cells(static_cast<size_t>(state.range(0)));
  engine::Random random(1);
  engine::GuidSource guids(2);
  for (auto _ : state) benchmark::DoNotOptimize(TandrelExtension::IEnumerableExt::RandomAt(cells, random, guids));
}
BENCHMARK(BM_RandomAt)->Arg(30);

// Looking up a bone by name in a chibi-sized hierarchy (about 20 transforms).
void BM_FindDeepChild(benchmark::State& state) {
  engine::World world;
  engine::Transform& root = world.CreateGameObject("root").transform();
  engine::Transform* parent = &root;
  for (int i = 0; i < 20; ++i) {
    engine::Transform& t = world.CreateGameObject("bone" + std::to_string(i), i % 4 == 0 ? &root : parent).transform();
    parent = &t;
  }
  for (auto _ : state) benchmark::DoNotOptimize(TandrelExtension::TransformExt::FindDeepChild(root, "bone19"));
}
BENCHMARK(BM_FindDeepChild);

}  // namespace
