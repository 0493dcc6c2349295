// The sound device's share of a frame: mixing one device buffer (1024 frames at 48 kHz, about 21 ms
// of sound) with the music loop and a shower of one-shots playing, and synthesising the tunes.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace {

engine::AudioClip::Tune Theme() {
  engine::AudioClip::Tune tune;
  tune.stepsPerMinute = 240;
  tune.loop = true;
  const char* bar = "C3:2 C3 G2 C3:2 G2 C3 | ";
  std::string bass, arp;
  for (int i = 0; i < 8; ++i) {
    bass += bar;
    arp += "C4 E4 G4 E4 C5 G4 E4 G4 | ";
  }
  tune.tracks.push_back({engine::AudioClip::Blip::Wave::Triangle, 0.5f, bass, 0.8f});
  tune.tracks.push_back({engine::AudioClip::Blip::Wave::Square, 0.07f, arp, 0.5f});
  return tune;
}

void BM_MixOneDeviceBuffer(benchmark::State& state) {
  const int oneShots = static_cast<int>(state.range(0));
  engine::Mixer mixer(48000);
  auto music = engine::AudioClip::SynthesizeTune("Theme", Theme());
  engine::AudioClip::Blip hit;
  hit.seconds = 2;
  hit.noise = 0.35f;
  auto shot = engine::AudioClip::Synthesize("Hit", hit);
  mixer.Start(music, 0.35f, 1, true);
  // Looping, so they keep sounding however long the benchmark runs.
  for (int i = 0; i < oneShots; ++i) mixer.Start(shot, 0.7f, 0.9f + 0.02f * static_cast<float>(i), true);
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::to_string(oneShots + 1) + " voices");
}
BENCHMARK(BM_MixOneDeviceBuffer)->Arg(0)->Arg(8)->Arg(47)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseTheMusicLoop(benchmark::State& state) {
  const engine::AudioClip::Tune tune = Theme();
  for (auto _ : state) benchmark::DoNotOptimize(engine::AudioClip::SynthesizeTune("Theme", tune));
}
BENCHMARK(BM_SynthesiseTheMusicLoop)->Unit(benchmark::kMillisecond);

}  // namespace
