#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/renderer.h"

namespace engine {

// A value drawn uniformly between two bounds (equal bounds: a constant).
struct MinMax {
  float min = 0, max = 0;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

// Simple particles drawn as camera-facing round spots. Deterministic: the same seed and the same
// frames give the same particles. Storage is reserved up to maxParticles; nothing is allocated
// while it plays.
class ParticleSystem : public Renderer {
 public:
  struct Main {
    float duration = 1;  // seconds of one emission cycle
    bool loop = true;
    // Plays whenever it is enabled, from the next step on (so settings made right after adding the
    // component still apply).
    bool playOnAwake = true;
    MinMax startLifetime{1};
    MinMax startSpeed{3};
    MinMax startSize{0.2f};
    Color startColor = Color::White();
    float gravityModifier = 0;  // times 9.81 m/s^2 downwards
    int maxParticles = 200;
    bool useUnscaledTime = false;  // keeps going while game time is frozen
    bool worldSpace = true;        // false: particles move with the object
  };
  struct Burst {
    float time = 0;  // seconds into each cycle
    int count = 10;
  };
  struct Emission {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    // Scales the rate: a bar or a setting turns effects up and down with it.
    float rateOverTimeMultiplier = 1;
    std::vector<Burst> bursts;
  };
  struct Shape {
    enum class Kind { Cone, Sphere };
    Kind kind = Kind::Cone;
    float angle = 25;     // cone half-angle in degrees around the object's up axis
    float radius = 0.1f;  // of the cone's base disc or of the sphere
  };
  struct OverLifetime {
    bool fadeColor = false;  // towards endColor at the end of life
    Color endColor = Color::Clear();
    float endSize = 1;  // factor on the start size at the end of life
  };
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
  };

  Main main;
  Emission emission;
  Shape shape;
  OverLifetime overLifetime;
  uint32_t randomSeed = 1;

  // Starts from the beginning of a cycle with the seed (already playing: nothing changes).
  void Play();
  // Stops emitting; living particles finish their lives unless `clear` removes them at once.
  void Stop(bool clear = false);
  void Clear();
  // Emits at once, playing or not, within maxParticles.
  void Emit(int count);

  // True from Play until stopped, or until a non-looping cycle has ended and its last particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float time() const { return cycleTime_; }
  std::span<const Particle> particles() const { return particles_; }
  // Total particles emitted since the last Play (bursts, rate and Emit).
  int64_t emittedCount() const { return emitted_; }

  // Advances the effect (called once per frame by the render system with scaled or unscaled time).
  void Simulate(float deltaTime);

  void Collect(CameraPass& pass) const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  float Random01();
  float Draw(MinMax range) { return range.min + (range.max - range.min) * Random01(); }
  void EmitOne();
  void Reserve();

  std::vector<Particle> particles_;
  uint32_t rng_ = 1;
  bool playing_ = false;
  bool emitting_ = false;
  bool firstStep_ = false;  // bursts at time 0 fire on the first step after Play
  float cycleTime_ = 0;
  float rateCarry_ = 0;  // fraction of a particle owed by the emission rate
  int64_t emitted_ = 0;
  int particleIndex_ = -1;  // place in the render system's simulation list
  bool autoplay_ = false;   // enabled since the last step: play on awake is due
};

}  // namespace engine
