/*
 * Checks sound at three levels: sources that play on the game clock, clips that are read from WAV
 * bytes or synthesised, and the mixer that turns clips into stereo samples. The source tests run
 * without a sound device, so playing is measured in game frames. The mixer tests call Mix
 * themselves, and sound there moves on only by the frames they ask for. The last test joins both:
 * stepping the world ends the objects, while Mix moves what is heard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// A mono clip of `frames` samples at 100 frames per second: lengths in hundredths are exact.
AudioClipPtr Clip(size_t frames, float value = 0.5f, int channels = 1) {
  // A frame holds one sample per channel, so the vector is frames times channels long, while the
  // clip's length depends on the frames alone.
  return std::make_shared<AudioClip>("tone", std::vector<float>(frames * size_t(channels), value), channels, 100);
}

// Little-endian bytes of a canonical WAV file.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
  // Shifting out the bytes one by one gives the file's order on any host: 16 becomes 16, 0, 0, 0.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // After the rate come the bytes per second and the bytes per frame: 16-bit mono at 8000 Hz gives
  // 16000 and 2.
  std::string fmt = u16(uint16_t(format)) + u16(uint16_t(channels)) + u32(uint32_t(rate)) +
                    u32(uint32_t(rate * channels * bits / 8)) + u16(uint16_t(channels * bits / 8)) + u16(uint16_t(bits));
  // RIFF pads a chunk of odd length with an extra byte and this helper adds none, so the data
  // passed in should have an even number of bytes.
  std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
  // The outer size counts what follows it, from "WAVE" on: with 6 bytes of data it is 4 + 24 + 8 +
  // 6 = 42.
  return "RIFF" + u32(uint32_t(body.size())) + body;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // The world owns the object, so the reference holds until that object is destroyed. Playing on
  // awake is off unless asked for, which leaves the moment of Play to the test.
  AudioSource& Source(AudioClipPtr clip, bool playOnAwake = false) {
    auto& s = world.CreateGameObject("sound").AddComponent<AudioSource>();
    s.playOnAwake = playOnAwake;
    s.clip = std::move(clip);
    return s;
  }
  World world;  // 60 frames per second, no sound device
};

}  // namespace

TEST_F(AudioSourceTest, WithoutADevicePlayingLastsTheClipsLengthOfGameTime) {
  struct Case {
    size_t frames;  // at 100 per second
    float pitch;
    int framesToEnd;  // game frames at 60 per second until it reports done
  };
  // Frames to the end are clip frames / 100 / pitch * 60: 30 at pitch 2 last 0.15 s, which is 9
  // game frames, and 100 at pitch 0.5 last 2 s, which is 120.
  const Case cases[] = {{30, 1, 18}, {50, 1, 30}, {30, 2, 9}, {100, 0.5f, 120}};
  ASSERT_FALSE(AudioSystem::Of(world)->hasDevice());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames at pitch " << c.pitch);
    AudioSource& s = Source(Clip(c.frames));
    s.pitch = c.pitch;
    s.Play();  // between frames: every following frame counts
    EXPECT_TRUE(s.isPlaying()) << "at once";
    // Stopping one frame short and then taking a single step pins the end to an exact frame,
    // neither early nor late.
    world.StepFrames(c.framesToEnd - 1);
    EXPECT_TRUE(s.isPlaying());
    world.Step();
    EXPECT_FALSE(s.isPlaying());
    // The position stays at the end of the clip and is told in clip seconds, whatever the pitch:
    // the last case takes 2 s of game time but reads 1.0.
    EXPECT_NEAR(s.time(), c.frames / 100.0f, 1e-6f);
    world.DestroyImmediate(&s.gameObject());
  }
}

namespace {
// Starts the source from inside a frame, in its first Update. The flag keeps later frames from
// starting it over, which would put off the end.
class PlaysInUpdate : public Component {
 public:
  void Update() override {
    if (!played) GetComponent<AudioSource>()->Play();
    played = true;
  }
  bool played = false;
};
}  // namespace

TEST_F(AudioSourceTest, StartedInUpdateItsOwnFrameDoesNotCount) {
  AudioSource& s = Source(Clip(30));  // 0.3 s: 18 frames
  s.gameObject().AddComponent<PlaysInUpdate>();
  // The first frame is the one that calls Play and does not count; 17 of the clip's 18 frames
  // follow, so one more step ends it.
  world.StepFrames(1 + 17);
  EXPECT_TRUE(s.isPlaying());
  world.Step();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, LoopStopAndFrozenTime) {
  AudioSource& s = Source(Clip(10));
  s.loop = true;
  s.Play();
  world.StepSeconds(1.0f);
  EXPECT_TRUE(s.isPlaying());
  // The clip is 0.1 s long, so after a second it has gone round about ten times and the position
  // has wrapped rather than grown.
  EXPECT_LT(s.time(), 0.1f);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());

  // Game time frozen: a one-shot waits.
  s.loop = false;
  s.Play();
  world.time().timeScale = 0;
  // Ten times the clip's length is stepped, yet it has not ended, because the source ages by
  // scaled game time.
  world.StepSeconds(1.0f);
  EXPECT_TRUE(s.isPlaying());
  world.time().timeScale = 1;
  world.StepSeconds(0.2f);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeDisableAndRefusals) {
  AudioSource& s = Source(nullptr, true);
  s.clip = Clip(50);  // set after adding: the clip it plays
  EXPECT_FALSE(s.isPlaying());
  // Playing on awake begins with the first frame and not when the component is added, which leaves
  // time to set the clip.
  world.Step();
  EXPECT_TRUE(s.isPlaying());
  s.SetEnabled(false);
  EXPECT_FALSE(s.isPlaying()) << "disabling stops";
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Cannot play a disabled audio source"));
  s.SetEnabled(true);
  world.Step();
  EXPECT_TRUE(s.isPlaying()) << "enabled again, it plays on awake again";

  AudioSource& silent = Source(nullptr);
  silent.Play();
  EXPECT_FALSE(silent.isPlaying()) << "no clip, nothing to play";
  // Only the first source counts: a refused Play leaves nothing behind in the system.
  EXPECT_EQ(AudioSystem::Of(world)->playingCount(), 1u);
}

TEST(AudioClip, ReadsWavFormatsAndRefusesBrokenFiles) {
  // 16-bit mono: 0, half, -full.
  std::string pcm16 = {0, 0, 0, 0x40, 0, char(0x80)};
  // Samples are divided by 32768: the bytes 0, 0x40 make 16384, which is 0.5, and 0, 0x80 make
  // -32768, which is -1.
  auto a = AudioClip::FromWav(Wav(1, 1, 8000, 16, pcm16), "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->frequency(), 8000);
  ASSERT_EQ(a->frames(), 3u);
  EXPECT_FLOAT_EQ(a->samples()[1], 0.5f);
  EXPECT_FLOAT_EQ(a->samples()[2], -1.0f);
  // 8-bit stereo: unsigned around 128.
  auto b = AudioClip::FromWav(Wav(1, 2, 22050, 8, std::string{char(128), char(255), char(0), char(128)}), "b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->channels(), 2);
  EXPECT_EQ(b->frames(), 2u);
  // Samples lie interleaved, so index 2 is the left side of the second frame: byte 0, read as (0 -
  // 128) / 128 = -1.
  EXPECT_FLOAT_EQ(b->samples()[2], -1.0f);
  // 32-bit float.
  float f = 0.25f;
  // The float's bytes are copied in the host's order, which is the file's order only on a
  // little-endian machine.
  std::string bytes(reinterpret_cast<const char*>(&f), 4);
  auto c = AudioClip::FromWav(Wav(3, 1, 44100, 32, bytes + bytes), "c");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->samples()[1], 0.25f);
  EXPECT_NEAR(c->length(), 2.0f / 44100, 1e-9f);

  struct Bad {
    std::string bytes;
    const char* why;
  };
  // The second entry gives its length of 12 because the zero bytes inside would otherwise end the
  // string early. The last two are well-formed files apart from the format or the channel count.
  const Bad bad[] = {{"", "not a WAV file"},
                     {std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
                     {Wav(2, 1, 8000, 4, "xx"), "unsupported sample format"},
                     {Wav(1, 0, 8000, 16, "xx"), "unsupported channels"}};
  for (const Bad& x : bad) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav(x.bytes, "bad", &error));
    EXPECT_NE(error.find(x.why), std::string::npos) << error;
  }
  World world;
  // A missing file gives null and an error in the world's log, which is why a world is made first.
  EXPECT_FALSE(AudioClip::LoadWav("/nonexistent/pop.wav"));
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "/nonexistent/pop.wav"));
}

TEST(AudioClip, SynthesisedBlipsAreShortAndEndInSilence) {
  for (const auto& [name, blip] : {std::pair{"pop", AudioClip::Pop()}, std::pair{"coin", AudioClip::Coin()}}) {
    SCOPED_TRACE(name);
    auto clip = AudioClip::Synthesize(name, blip);
    // A clip is a whole number of frames, so its length may miss the seconds asked for by a
    // fraction of one.
    EXPECT_NEAR(clip->length(), blip.seconds, 1e-3f);
    float peak = 0;
    for (float s : clip->samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_NEAR(clip->samples().back(), 0.0f, 1e-3f) << "no click at the end";
  }
}

TEST(AudioClip, AClipMadeOnFirstUseKnowsItsLengthBeforeAndIsMadeOnce) {
  int made = 0;
  // Promises 4 frames of 2 channels at 100 a second, so 8 samples and 0.04 s, while the function
  // makes only 3 samples. The rest is filled with silence, so code that relied on the promised
  // length stays within the data.
  AudioClip clip("later", 4, 2, 100, [&made] {
    ++made;
    return std::vector<float>{0.5f, -0.5f, 0.25f};  // short of what was promised
  });
  EXPECT_EQ(clip.frames(), 4u);
  EXPECT_FLOAT_EQ(clip.length(), 0.04f);
  EXPECT_EQ(made, 0) << "nothing is made until the samples are read";
  ASSERT_EQ(clip.samples().size(), 8u) << "the promised length holds";
  EXPECT_FLOAT_EQ(clip.samples()[1], -0.5f);
  EXPECT_FLOAT_EQ(clip.samples()[7], 0.0f);
  // Samples were read several times above, yet the function ran once: the first result is kept.
  EXPECT_EQ(made, 1);

  // The synthesised clips are made that way: their length, told up front, is what they hold.
  AudioClip::Tune tune;
  tune.tracks.push_back({AudioClip::Blip::Wave::Sine, 0.3f, "C5 E5 G5:2", 0.9f});
  for (bool loop : {false, true}) {
    tune.loop = loop;
    AudioClipPtr tuneClip = AudioClip::SynthesizeTune("tune", tune);
    ASSERT_NE(tuneClip, nullptr);
    const size_t frames = tuneClip->frames();
    EXPECT_EQ(tuneClip->samples().size(), frames);
  }
  AudioClipPtr coin = AudioClip::Synthesize("coin", AudioClip::Coin());
  const size_t frames = coin->frames();
  EXPECT_EQ(coin->samples().size(), frames);
}

TEST(Mixer, VolumePitchLoopAndEnd) {
  Mixer mixer(100);  // same rate as the clips: one clip frame per output frame at pitch 1
  // Eight frames of left and right in turn: frame f is at 2f and 2f + 1, so out[2] is the second
  // frame and out[8] the first one past the four-frame ramp.
  std::vector<float> out(2 * 8);
  auto ramp = std::make_shared<AudioClip>("ramp", std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f}, 1, 100);

  Mixer::VoiceId v = mixer.Start(ramp, 0.5f, 1, false);
  mixer.Mix(out.data(), 8);
  EXPECT_FLOAT_EQ(out[2], 0.05f) << "left, half volume";
  EXPECT_FLOAT_EQ(out[3], 0.05f) << "mono plays on both sides";
  EXPECT_FLOAT_EQ(out[8], 0.0f) << "silence after the end";
  EXPECT_FALSE(mixer.IsPlaying(v)) << "the voice is free again";

  // At pitch 2 the four frames read clip positions 0, 2, 0, 2, since position 4 wraps to the
  // start.
  v = mixer.Start(ramp, 1, 2, true);
  mixer.Mix(out.data(), 4);
  EXPECT_FLOAT_EQ(out[2], 0.2f) << "pitch 2 skips every other frame";
  EXPECT_FLOAT_EQ(out[4], 0.0f) << "and wraps when looping";
  EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.Stop(v);
  // A stopped voice leaves the count at once, before another Mix.
  EXPECT_EQ(mixer.activeVoices(), 0);

  // Two loud voices are held under full scale, not clipped nor wrapped around.
  auto loud = std::make_shared<AudioClip>("loud", std::vector<float>(4, 0.9f), 1, 100);
  mixer.Start(loud, 1, 1, false);
  mixer.Start(loud, 1, 1, false);
  // The sum would be 1.8. The very first sample is already held at the ceiling, so the limit needs
  // no time to set in.
  mixer.Mix(out.data(), 2);
  EXPECT_NEAR(out[0], Mixer::kCeiling, 1e-6f);
}

// A sine of 440 Hz moves at most this much from one sample to the next at 48 kHz; a cut, a jump
// in volume or a start in the middle of a wave jumps far more and is heard as a click.
TEST(Mixer, StopsStartsAndVolumeChangesGlideAndLoudMixesAreLimited) {
  constexpr int kRate = 48000;
  std::vector<float> wave(kRate);
  for (int i = 0; i < kRate; ++i) wave[i] = 0.8f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / kRate);
  auto sine = std::make_shared<AudioClip>("sine", wave, 1, kRate);
  // The steepest step of the wave is 0.8 * 2 * pi * 440 / 48000, about 0.046, and a tenth is
  // allowed on top. Cutting the wave at its peak at volume 0.3 would jump by 0.24, far over the
  // bound.
  const float smooth = 0.8f * 2 * 3.14159265f * 440 / kRate * 1.1f;
  Mixer mixer(kRate);
  std::vector<float> out(2 * 2400);
  float last = 0;
  auto largestStep = [&](int frames) {
    mixer.Mix(out.data(), frames);
    float largest = 0;
    for (int f = 0; f < frames; ++f) {
      // The last sample is kept from one call to the next, so a jump at the seam between two
      // blocks is measured as well. The left side is enough, as a mono clip plays the same on
      // both.
      largest = std::max(largest, std::abs(out[2 * f] - last));
      last = out[2 * f];
    }
    return largest;
  };
  struct Case {
    const char* what;
    std::function<void(Mixer::VoiceId)> change;
  };
  const Case cases[] = {
      {"stopped in the middle", [&](Mixer::VoiceId v) { mixer.Stop(v); }},
      {"silenced at once", [&](Mixer::VoiceId v) { mixer.Set(v, 0, 1, true); }},
      {"turned up at once", [&](Mixer::VoiceId v) { mixer.Set(v, 1, 1, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mixer.StopAll();
    // Zero stands for the silence before the voice starts, so its first sample is judged too.
    last = 0;
    // Resumed a little way into the clip, as a sound is after a pause.
    const Mixer::VoiceId v = mixer.Start(sine, 0.3f, 1, true, 0.1234);
    EXPECT_LE(largestStep(1200), smooth) << "fades in";
    c.change(v);
    EXPECT_LE(largestStep(2400), smooth);
  }
  // StopAll opens each case, so the one voice counted here is the last case's, turned up and still
  // looping.
  EXPECT_EQ(mixer.activeVoices(), 1) << "the stopped voice is gone, the others play";

  // A purchase and a turn together: each near full scale, their sum held at the ceiling.
  mixer.StopAll();
  mixer.Start(sine, 1, 1, false);
  mixer.Start(sine, 1, 1.5f, false);
  mixer.Start(sine, 1, 0.75f, false);
  mixer.Mix(out.data(), 2400);
  float peak = 0;
  int atFullScale = 0;
  for (float v : out) {
    peak = std::max(peak, std::abs(v));
    atFullScale += std::abs(v) >= 0.999f;
  }
  EXPECT_LE(peak, Mixer::kCeiling + 1e-5f);
  // The lower bound matters as much as the ceiling: a limiter that pressed the whole mix down to a
  // whisper would pass the check above.
  EXPECT_GT(peak, 0.8f);
  EXPECT_EQ(atFullScale, 0);
}

namespace {

// Loudest sample of the next `seconds` the mixer gives.
float Peak(Mixer& mixer, float seconds) {
  // Sized by the mixer's own rate: 0.05 s at 8000 is 400 frames and 800 floats. Every call uses up
  // that much sound, even when the result is ignored.
  std::vector<float> out(static_cast<size_t>(seconds * static_cast<float>(mixer.outputFrequency())) * 2);
  mixer.Mix(out.data(), static_cast<int>(out.size() / 2));
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  return peak;
}

}  // namespace

TEST(AudioTuneTest, NotesAreReadAsWrittenAndBadOnesAreNamed) {
  struct Case {
    const char* note;
    float hz;
  };
  // A semitone is a factor of 2^(1/12), so F#4, three below A4, is 440 / 2^(3/12) = 369.994. What
  // cannot be read gives 0: an unknown letter, a missing octave, a small letter or an octave of
  // two digits.
  for (Case c : {Case{"A4", 440}, Case{"A5", 880}, Case{"C4", 261.626f}, Case{"F#4", 369.994f}, Case{"Bb3", 233.082f},
                 Case{"H4", 0}, Case{"C", 0}, Case{"C#", 0}, Case{"c4", 0}, Case{"C44", 0}})
    EXPECT_NEAR(AudioClip::NoteHz(c.note), c.hz, 0.01f) << c.note;

  AudioClip::Tune tune;
  tune.stepsPerMinute = 600;  // a tenth of a second a step
  // The number after the colon is a length in steps, 1 if left out. The dot takes a step and the
  // bar takes none: 1 + 2 + 1 + 4 = 8 steps, or 0.8 s, against 3 steps in the second track.
  tune.tracks.push_back({AudioClip::Blip::Wave::Square, 0.3f, "C5 E5:2 | . G5:4", 0.9f});
  tune.tracks.push_back({AudioClip::Blip::Wave::Triangle, 0.3f, "C3:3", 1});
  tune.loop = true;
  AudioClipPtr loop = AudioClip::SynthesizeTune("loop", tune);
  ASSERT_NE(loop, nullptr);
  EXPECT_NEAR(loop->length(), 0.8f, 1e-3f) << "the longest track, with no tail: it repeats without a seam";
  tune.loop = false;
  AudioClipPtr jingle = AudioClip::SynthesizeTune("jingle", tune);
  ASSERT_NE(jingle, nullptr);
  EXPECT_GT(jingle->length(), 0.8f) << "a tail to ring out";
  float peak = 0;
  for (float v : jingle->samples()) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.1f);
  EXPECT_LE(peak, 1.0f);

  std::string error;
  tune.tracks[0].notes = "C5 X9 E5";
  // One bad note refuses the whole tune, and the error names that note so it can be found in a
  // long line.
  EXPECT_EQ(AudioClip::SynthesizeTune("bad", tune, &error), nullptr);
  EXPECT_NE(error.find("X9"), std::string::npos) << error;
  tune.tracks[0].notes = "C5:0";
  EXPECT_EQ(AudioClip::SynthesizeTune("bad", tune, &error), nullptr);
  // The string is reused, but the earlier message was about other notes, so a stale one would not
  // pass here.
  EXPECT_NE(error.find("C5:0"), std::string::npos) << error;
}

TEST(AudioListenTest, AOneShotDestroyedWithItsObjectIsHeardToTheEndALoopStops) {
  World world;
  Mixer& mixer = AudioSystem::Of(world)->ListenWithoutDevice(8000);
  AudioClip::Blip blip;
  // The blip must outlast all the listening before the final check: 0.05 s, one and a half fades
  // and the last 0.1 s. A shorter one would end by itself and look as if it had been stopped.
  blip.seconds = 0.4f;
  blip.volume = 0.8f;
  struct Case {
    bool loop;
    bool heardAfterDestroy;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.loop ? "loop" : "one-shot");
    // Removes what is left of the one-shot, which would otherwise still sound in the loop's case.
    mixer.StopAll();
    auto& source = world.CreateGameObject("click").AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.loop = c.loop;
    source.clip = AudioClip::Synthesize("click", blip);
    source.Play();
    EXPECT_GT(Peak(mixer, 0.05f), 0.05f) << "heard while its object lives";
    Destroy(&source.gameObject());
    // Destroy is carried out when the frame runs, so the step is needed before anything is
    // checked.
    world.StepFrames(1);
    // This counts sources and not mixer voices, so it is 0 in both cases although the one-shot can
    // still be heard.
    EXPECT_EQ(AudioSystem::Of(world)->playingCount(), 0u);
    Peak(mixer, Mixer::kFadeSeconds * 1.5f);  // a stopped loop fades out, it is not cut
    EXPECT_EQ(Peak(mixer, 0.1f) > 0.01f, c.heardAfterDestroy);
  }
  EXPECT_EQ(Peak(mixer, 1), 0) << "and then silence";
}
