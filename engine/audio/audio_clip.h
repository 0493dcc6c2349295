#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Sound data: interleaved samples in -1..1. Shared by the sources that play it.
class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);
  // A clip of a known length whose samples `make` produces the first time they are read: a game
  // starts without making the sounds it may never play. `make` gives frames * channels samples.
  AudioClip(std::string name, size_t frames, int channels, int frequency, std::function<std::vector<float>()> make);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }  // frames per second
  size_t frames() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return static_cast<float>(frames()) / static_cast<float>(frequency_); }
  // Made on the first call; the mixer is handed clips already made, so that happens on the game thread.
  const std::vector<float>& samples() const;

  // A short synthesised tone: a sweep from startHz to endHz with a fast attack and a fading tail.
  struct Blip {
    enum class Wave { Sine, Square, Triangle, Noise };
    Wave wave = Wave::Sine;
    float startHz = 880;
    float endHz = 880;
    float seconds = 0.12f;
    float volume = 0.5f;
    float attackSeconds = 0.004f;
    // A second tone this far into the blip (0: none), at `secondHz`: the "coin" jump.
    float secondAt = 0;
    float secondHz = 0;
    // Share of white noise mixed into the tone (0..1): thuds, swishes.
    float noise = 0;
    int frequency = 44100;
  };
  static Blip Pop();   // a soft falling plop
  static Blip Coin();  // two bright rising notes
  static std::shared_ptr<AudioClip> Synthesize(std::string name, const Blip& blip);

  // Notes on one or more voices: jingles and music. A track's notes are written as
  //   "C5 E5 G5:2 . Bb4:3 | F#3"
  // a note name with an optional sharp or flat and its octave (A4 = 440 Hz), or "." for a rest,
  // each lasting one step or ":N" steps; "|" only helps the eye. A looping tune ends exactly after
  // its longest track, so it repeats without a seam; any other gets a short tail to ring out.
  struct Tune {
    struct Track {
      Blip::Wave wave = Blip::Wave::Triangle;
      float volume = 0.3f;
      std::string notes;
      // Of each step, the part a note sounds before it fades (0..1): 1 is legato, 0.5 staccato.
      float length = 0.9f;
    };
    float stepsPerMinute = 480;
    std::vector<Track> tracks;
    bool loop = false;
    // Frames per second: tunes are soft tones, and half the usual rate makes them at half the cost.
    int frequency = 22050;
  };
  // None, with the reason in `error`, when a note cannot be read.
  static std::shared_ptr<AudioClip> SynthesizeTune(std::string name, const Tune& tune, std::string* error = nullptr);
  // Whether SynthesizeTune would make the tune (the reason in `error` when not), without making it.
  static bool CheckTune(const Tune& tune, std::string* error = nullptr);
  // The frequency of a note such as "A4", "C#5" or "Bb3"; 0 when it is not one.
  static float NoteHz(std::string_view note);

  // PCM WAV (8, 16, 24 or 32-bit integer, or 32-bit float; any rate and channel count).
  // None, with one log line, when the file is missing or not such a file.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path);
  static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name, std::string* error = nullptr);

 private:
  std::string name_;
  mutable std::vector<float> samples_;
  mutable std::function<std::vector<float>()> make_;
  mutable std::once_flag made_;
  size_t frames_ = 0;
  int channels_;
  int frequency_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
