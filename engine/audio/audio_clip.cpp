/*
 * Turns WAV bytes, tone descriptions and written tunes into clips of float samples. Decoded files
 * are converted at once, while synthesised clips fix their frame count up front and hold a closure
 * that renders the samples when samples() first runs. Tunes pass through ReadNotes, which places
 * each note on a grid of steps, and NoteHz, which gives its pitch; MakeTune later mixes those
 * notes into one channel. Bad input comes back as a null clip with a reason, so the renderers only
 * see values that were already checked or clamped.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/math/vec.h"
#include "engine/platform/log.h"
#include "engine/platform/resource_file.h"

namespace engine {
namespace {

// Assembles little-endian bytes one by one, so neither the alignment of p nor the machine's byte
// order matters. The top byte is widened to unsigned first because shifting it by 24 as an int
// could reach the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// White noise from a fixed seed: the same clip every time it is made.
struct Noise {
  // Must not be zero: the shifts and xors below would then give zero for ever. From a nonzero
  // state they never reach it.
  uint32_t state = 0x9E3779B9u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state onto -1..1: 0x80000000 gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// Takes the phase in cycles, not radians, and uses only its fraction. For the triangle, 0 gives
// -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again. Noise ignores the phase and advances the
// caller's generator.
float Wave(AudioClip::Blip::Wave wave, double phase, Noise& noise) {
  double f = phase - std::floor(phase);
  switch (wave) {
    case AudioClip::Blip::Wave::Sine: return static_cast<float>(std::sin(2.0 * math::kPi * f));
    case AudioClip::Blip::Wave::Square: return f < 0.5 ? 0.6f : -0.6f;  // softened: squares are loud
    case AudioClip::Blip::Wave::Triangle: return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
    case AudioClip::Blip::Wave::Noise: return noise.Next() * 0.7f;
  }
  return 0;
}

// One note of a tune: where it starts and how long it lasts, in steps; 0 Hz is a rest.
struct Note {
  float hz = 0;
  int start = 0;
  int steps = 1;
};

// Appends the notes of one track to out and leaves the track's length in totalSteps. In "C5 E5:2 .
// G5" the notes start at steps 0, 1, 3 and 4, and the total is 5. On failure it stops at the bad
// token, with the earlier notes still in out.
bool ReadNotes(std::string_view text, std::vector<Note>& out, int& totalSteps, std::string* error) {
  totalSteps = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '|')) ++at;
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '|') ++end;
    std::string_view token = text.substr(at, end - at);
    at = end;
    int steps = 1;
    if (size_t colon = token.find(':'); colon != std::string_view::npos) {
      std::string_view count = token.substr(colon + 1);
      steps = 0;
      for (char c : count) {
        // The size test runs before the multiplication, so a long run of digits cannot overflow:
        // the largest count accepted is 10009. A failed count turns to -1, and an empty one, as in
        // "C5:", stays 0; both are refused below.
        if (c < '0' || c > '9' || steps > 1000) steps = -1;
        if (steps < 0) break;
        steps = steps * 10 + (c - '0');
      }
      if (steps < 1) {
        if (error) *error = "\"" + std::string(token) + "\" needs a length of at least one step";
        return false;
      }
      token = token.substr(0, colon);
    }
    float hz = 0;
    if (token != ".") {
      hz = AudioClip::NoteHz(token);
      if (hz <= 0) {
        if (error) *error = "\"" + std::string(token) + "\" is not a note (such as C5, F#4, Bb3) or a rest (.)";
        return false;
      }
    }
    // Rests are stored too, with 0 Hz; they take up steps here and are skipped when rendering.
    out.push_back({hz, totalSteps, steps});
    totalSteps += steps;
    if (totalSteps > 100000) {
      if (error) *error = "the tune is too long";
      return false;
    }
  }
  return true;
}

// One stored sample as -1..1; a float that is not finite reads as silence.
float Sample(const unsigned char* s, int bits, bool isFloat) {
  float v;
  if (isFloat) {
    v = std::bit_cast<float>(U32(s));
    if (!std::isfinite(v)) v = 0;
  } else if (bits == 8) {
    // 8-bit WAV samples are unsigned with silence at 128, unlike the wider integer formats, which
    // are signed.
    v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
  } else if (bits == 16) {
    v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
  } else if (bits == 24) {
    // The three bytes go into the top of the word so that the shift back down by 8 copies the
    // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
    const int32_t x = static_cast<int32_t>((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24)) >> 8;
    v = static_cast<float>(x) / 8388608.0f;
  } else {
    v = static_cast<float>(static_cast<int32_t>(U32(s))) / 2147483648.0f;
  }
  return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(std::max(channels, 1)),
      frequency_(std::max(frequency, 1)) {
  // Drops an incomplete last frame: 7 samples in 2 channels become 6, which is 3 frames. The
  // channel count is already at least 1 here, so the remainder is defined.
  samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
  frames_ = samples_.size() / static_cast<size_t>(channels_);
}

AudioClip::AudioClip(std::string name, size_t frames, int channels, int frequency,
                     std::function<std::vector<float>()> make)
    : name_(std::move(name)), make_(std::move(make)), frames_(frames), channels_(std::max(channels, 1)),
      frequency_(std::max(frequency, 1)) {}

// call_once makes a second thread wait until the samples are complete. If make_ throws, the flag
// stays unset and the next call tries again. Clips built from ready samples have no make_ and
// return at once.
const std::vector<float>& AudioClip::samples() const {
  std::call_once(made_, [this] {
    if (!make_) return;
    samples_ = make_();
    // The length was promised before the samples were made: hold to it.
    samples_.resize(frames_ * static_cast<size_t>(channels_), 0.0f);
    // Frees what the closure captured, such as a tune's text and parsed notes.
    make_ = nullptr;
  });
  return samples_;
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

namespace {

// Renders one channel. Each sample is the wave at the running phase, mixed with noise if asked,
// then scaled by the envelope and the volume.
std::vector<float> MakeBlip(const AudioClip::Blip& b, int rate, size_t frames) {
  std::vector<float> out(frames);
  double phase = 0;
  Noise noise;
  // The floor keeps the division by attack below defined when the attack time is zero.
  const float attack = std::max(b.attackSeconds, 1e-4f);
  for (size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float u = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0;
    // The sweep is linear in hertz over the whole blip: 620 to 180 passes 400 halfway. From
    // secondAt onwards the second tone replaces it.
    float hz = math::Lerp(b.startHz, b.endHz, u);
    if (b.secondAt > 0 && t >= b.secondAt) hz = b.secondHz;
    // Phase is accumulated rather than computed as hz * t, so a change of pitch alters only the
    // slope and the wave does not jump.
    phase += hz / static_cast<float>(rate);
    // Fast rise, then an exponential fade that reaches silence at the end (no click).
    float envelope = std::min(1.0f, t / attack) * std::exp(-4.0f * u) * (1.0f - u);
    float sample = Wave(b.wave, phase, noise);
    // A crossfade, not an addition: noise of 0.25 leaves three quarters of the tone.
    if (b.noise > 0) sample = sample * (1.0f - std::min(b.noise, 1.0f)) + noise.Next() * 0.7f * std::min(b.noise, 1.0f);
    out[i] = sample * envelope * b.volume;
  }
  return out;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string name, const Blip& b) {
  const int rate = std::clamp(b.frequency, 8000, 192000);
  const size_t frames = static_cast<size_t>(std::max(0.0f, b.seconds) * static_cast<float>(rate));
  // The closure holds its own copy of the blip because it may run long after the caller's is gone.
  // It also gets the same frame count the clip announces.
  return std::make_shared<AudioClip>(std::move(name), frames, 1, rate, [b, rate, frames] { return MakeBlip(b, rate, frames); });
}

float AudioClip::NoteHz(std::string_view note) {
  if (note.size() < 2) return 0;
  // Indexed by letter from A, but counted from C, since octave numbers change at C.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const char letter = note[0];
  if (letter < 'A' || letter > 'G') return 0;
  int semitone = kSemitone[letter - 'A'];
  size_t at = 1;
  if (note[at] == '#') {
    ++semitone;
    ++at;
  } else if (note[at] == 'b') {
    --semitone;
    ++at;
  }
  // The length test comes first, so "C#" with no octave is refused before the character past its
  // end would be read. Exactly one octave digit, 0 to 8, must end the name.
  if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') return 0;
  const int octave = note[at] - '0';
  // A is 9 semitones above C. C5 gives 12 + 0 - 9 = 3, about 523.25 Hz; Bb3 gives -12 + 10 - 9 =
  // -11, about 233.08 Hz.
  const int fromA4 = (octave - 4) * 12 + semitone - 9;
  return 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
}

bool AudioClip::CheckTune(const Tune& tune, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(tune.stepsPerMinute >= 30 && tune.stepsPerMinute <= 6000)) return fail("steps per minute must be 30..6000");
  if (tune.tracks.empty()) return fail("a tune needs at least one track");
  int longest = 0;
  for (const Tune::Track& track : tune.tracks) {
    std::vector<Note> notes;
    int steps = 0;
    if (!ReadNotes(track.notes, notes, steps, error)) return false;
    longest = std::max(longest, steps);
  }
  if (longest == 0) return fail("a tune needs at least one note");
  if (longest * 60.0 / tune.stepsPerMinute > 120) return fail("a tune lasts at most two minutes");
  return true;
}

namespace {

// Adds every sounding note of each track into one shared buffer. The parsed tracks must match
// tune.tracks index for index, as wave, volume and length are read from there.
std::vector<float> MakeTune(const AudioClip::Tune& tune, int rate, double stepSeconds,
                            const std::vector<std::vector<Note>>& tracks, size_t frames) {
  using Blip = AudioClip::Blip;
  using Tune = AudioClip::Tune;
  std::vector<float> out(frames, 0.0f);
  constexpr float kAttack = 0.006f, kRelease = 0.03f;
  const float perSample = 1.0f / static_cast<float>(rate);
  // The held part decays from 1 towards 0.55: this factor a sample takes 1/e of the way in 1/6 s.
  const float decay = std::exp(-6.0f * perSample);
  for (size_t t = 0; t < tracks.size(); ++t) {
    const Tune::Track& track = tune.tracks[t];
    Noise noise;
    for (const Note& note : tracks[t]) {
      if (note.hz <= 0) continue;
      const double start = note.start * stepSeconds;
      // The 0.01 s minimum is longer than the attack, so even the shortest note reaches full level
      // before its release.
      const double held = std::max(0.01, note.steps * stepSeconds * std::clamp(track.length, 0.05f, 1.0f));
      const size_t first = static_cast<size_t>(start * rate);
      const size_t heldFrames = static_cast<size_t>(held * rate);
      // With 0.125 s steps at 22050 frames per second, a two-step note of length 0.9 is held for
      // 4961 frames and fades over 661 more.
      const size_t past = first + heldFrames + static_cast<size_t>(kRelease * static_cast<float>(rate));
      // A looping note may cross the end but is cut at one full loop, which keeps the wrapped
      // index below inside the buffer. Otherwise the note is cut at the end of the clip.
      const size_t last = tune.loop ? std::min(past, first + frames) : std::min(frames, past);
      // Oscillators by recurrence, not by a sine or a floor per sample: a tune is made as the game runs.
      const double w = 2.0 * math::kPi * note.hz / rate;
      // Uses sin((n+1)w) = 2cos(w)sin(nw) - sin((n-1)w). The starting pair is sin(0) and sin(-w),
      // so the first sample is 0.
      const double k = 2.0 * std::cos(w);
      double s1 = 0, s2 = -std::sin(w);  // sin of this sample and of the one before
      float phase = 0;
      const float step = note.hz * perSample;
      float hold = 1;  // the decaying part of the envelope
      for (size_t i = first; i < last; ++i) {
        const size_t n = i - first;
        const float local = static_cast<float>(n) * perSample;
        // A quick rise, a gentle decay while held, then a short fade: no clicks between notes.
        float envelope = std::min(1.0f, local / kAttack) * (0.55f + 0.45f * hold);
        hold *= decay;
        if (n > heldFrames) envelope *= std::max(0.0f, 1.0f - static_cast<float>(n - heldFrames) * perSample / kRelease);
        float sample = 0;
        switch (track.wave) {
          case Blip::Wave::Sine: {
            const double next = k * s1 - s2;
            s2 = s1;
            s1 = next;
            // s2 now holds the sine of the current sample, as s1 has already moved on to the next.
            sample = static_cast<float>(s2);
            break;
          }
          case Blip::Wave::Square: sample = phase < 0.5f ? 0.6f : -0.6f; break;
          case Blip::Wave::Triangle: sample = phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase; break;
          case Blip::Wave::Noise: sample = noise.Next() * 0.7f; break;
        }
        phase += step;
        if (phase >= 1) phase -= 1;
        // In a loop a note that runs past the end comes round to the start.
        out[i < frames ? i : i - frames] += sample * envelope * track.volume;
      }
    }
  }
  // Voices are summed without scaling, so loud chords can exceed the range; clamping waits until
  // all tracks are in, because a later voice may bring a peak back down.
  for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
  return out;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::SynthesizeTune(std::string name, const Tune& tune, std::string* error) {
  if (!CheckTune(tune, error)) return nullptr;
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (!(tune.stepsPerMinute >= 30 && tune.stepsPerMinute <= 6000)) return fail("steps per minute must be 30..6000");
  if (tune.tracks.empty()) return fail("a tune needs at least one track");
  const int rate = std::clamp(tune.frequency, 8000, 192000);
  const double stepSeconds = 60.0 / tune.stepsPerMinute;
  std::vector<std::vector<Note>> tracks(tune.tracks.size());
  int longest = 0;
  for (size_t t = 0; t < tune.tracks.size(); ++t) {
    int steps = 0;
    if (!ReadNotes(tune.tracks[t].notes, tracks[t], steps, error)) return nullptr;
    longest = std::max(longest, steps);
  }
  if (longest == 0) return fail("a tune needs at least one note");
  constexpr double kTail = 0.35;
  // At 480 steps per minute, 16 steps last 2 s when looping and 2.35 s otherwise. The tail
  // outlasts the 0.03 s release, so a final note can fade fully.
  const double seconds = longest * stepSeconds + (tune.loop ? 0.0 : kTail);
  if (seconds > 120) return fail("a tune lasts at most two minutes");
  const size_t frames = static_cast<size_t>(seconds * rate);
  // The parsed notes move into the closure, so rendering does not read the text again.
  auto make = [tune, rate, stepSeconds, tracks = std::move(tracks), frames] {
    return MakeTune(tune, rate, stepSeconds, tracks, frames);
  };
  return std::make_shared<AudioClip>(std::move(name), frames, 1, rate, std::move(make));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path) {
  std::optional<std::string> bytes = ReadResourceFile(path);
  if (!bytes) {
    LogError("Audio clip " + path.string() + ": cannot open the file");
    return nullptr;
  }
  std::string error;
  auto clip = FromWav(*bytes, path.stem().string(), &error);
  if (!clip) LogError("Audio clip " + path.string() + ": " + error);
  return clip;
}

// Walks the chunks first and decodes only afterwards, so format and data may come in either order
// and unknown chunks are skipped.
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
      // These reads, up to byte 16 of the body, rely on the size test above.
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      // The extensible layout keeps the real format in its sub-format.
      if (format == 0xFFFE && chunk >= 26) format = U16(body + 24);
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      data = body;
      dataSize = std::min<size_t>(chunk, available);  // a truncated file keeps what it has
    }
    // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + static_cast<size_t>(chunk) + (chunk & 1u);
  }
  if (!format) return fail("no format chunk");
  if (!data) return fail("no sample data");
  // A rate too large for int turns negative in the conversion above and is refused here too.
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return fail("unsupported channels or rate");
  const bool isFloat = format == 3 && bits == 32;
  const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!isFloat && !isInt) return fail("unsupported sample format (PCM 8/16/24/32-bit or 32-bit float)");
  const size_t width = static_cast<size_t>(bits / 8);
  // Bytes short of a whole sample are ignored, and the constructor then drops a partial frame: 10
  // bytes of 16-bit stereo give 5 samples, of which 4 are kept.
  const size_t count = dataSize / width;
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = Sample(data + i * width, bits, isFloat);
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, rate);
}

}  // namespace engine
