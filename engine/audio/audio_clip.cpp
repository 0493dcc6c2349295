#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/math/vec.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

float Wave(AudioClip::Blip::Wave wave, double phase) {
  double f = phase - std::floor(phase);
  switch (wave) {
    case AudioClip::Blip::Wave::Sine: return static_cast<float>(std::sin(2.0 * math::kPi * f));
    case AudioClip::Blip::Wave::Square: return f < 0.5 ? 0.6f : -0.6f;  // softened: squares are loud
    case AudioClip::Blip::Wave::Triangle: return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
  }
  return 0;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(std::max(channels, 1)),
      frequency_(std::max(frequency, 1)) {
  samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

AudioClip::Blip AudioClip::Pop() {
  Blip b;
  b.wave = Blip::Wave::Sine;
  b.startHz = 620;
  b.endHz = 180;
  b.seconds = 0.09f;
  b.volume = 0.6f;
  return b;
}

AudioClip::Blip AudioClip::Coin() {
  Blip b;
  b.wave = Blip::Wave::Square;
  b.startHz = 988;
  b.endHz = 988;
  b.secondAt = 0.06f;
  b.secondHz = 1319;
  b.seconds = 0.22f;
  b.volume = 0.35f;
  return b;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string name, const Blip& b) {
  const int rate = std::clamp(b.frequency, 8000, 192000);
  const size_t frames = static_cast<size_t>(std::max(0.0f, b.seconds) * static_cast<float>(rate));
  std::vector<float> out(frames);
  double phase = 0;
  const float attack = std::max(b.attackSeconds, 1e-4f);
  for (size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float u = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0;
    float hz = math::Lerp(b.startHz, b.endHz, u);
    if (b.secondAt > 0 && t >= b.secondAt) hz = b.secondHz;
    phase += hz / static_cast<float>(rate);
    // Fast rise, then an exponential fade that reaches silence at the end (no click).
    float envelope = std::min(1.0f, t / attack) * std::exp(-4.0f * u) * (1.0f - u);
    out[i] = Wave(b.wave, phase) * envelope * b.volume;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(out), 1, rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("Audio clip " + path.string() + ": cannot open the file");
    return nullptr;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string error;
  auto clip = FromWav(buffer.str(), path.stem().string(), &error);
  if (!clip) LogError("Audio clip " + path.string() + ": " + error);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name, std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t chunk = U32(p + at + 4);
    const unsigned char* body = p + at + 8;
    const size_t available = size - (at + 8);
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      if (chunk < 16 || chunk > available) return fail("broken format chunk");
      format = U16(body);
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      // The extensible layout keeps the real format in its sub-format.
      if (format == 0xFFFE && chunk >= 26) format = U16(body + 24);
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      data = body;
      dataSize = std::min<size_t>(chunk, available);  // a truncated file keeps what it has
    }
    at += 8 + static_cast<size_t>(chunk) + (chunk & 1u);
  }
  if (!format) return fail("no format chunk");
  if (!data) return fail("no sample data");
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return fail("unsupported channels or rate");
  const bool isFloat = format == 3 && bits == 32;
  const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!isFloat && !isInt) return fail("unsupported sample format (PCM 8/16/24/32-bit or 32-bit float)");
  const size_t width = static_cast<size_t>(bits / 8);
  const size_t count = dataSize / width;
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* s = data + i * width;
    float v = 0;
    if (isFloat) {
      uint32_t raw = U32(s);
      std::memcpy(&v, &raw, sizeof v);
      if (!std::isfinite(v)) v = 0;
    } else if (bits == 8) {
      v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
    } else if (bits == 24) {
      int32_t x = static_cast<int32_t>((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24)) >> 8;
      v = static_cast<float>(x) / 8388608.0f;
    } else {
      v = static_cast<float>(static_cast<int32_t>(U32(s))) / 2147483648.0f;
    }
    samples[i] = std::clamp(v, -1.0f, 1.0f);
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, rate);
}

}  // namespace engine
