/*
 * Emits, moves and draws particles kept in one flat list. Play seeds the random state and resets
 * the cycle clock; Simulate ages and moves the living particles, then emits what falls due in the
 * step; Collect turns the list into billboards. Emission can end before playing does, since the
 * system counts as playing until its last particle has died.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr int kParticleCeiling = 100000;

}  // namespace

float ParticleSystem::Random01() {
  // xorshift32: tiny, fast and the same on every platform.
  uint32_t x = rng_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
  return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Reserve() {
  // Clamping before the cast stops a negative limit from becoming a huge size.
  size_t want = static_cast<size_t>(std::clamp(main.maxParticles, 0, kParticleCeiling));
  if (particles_.capacity() < want) particles_.reserve(want);
}

void ParticleSystem::Play() {
  if (playing_) return;
  Reserve();
  // Mixed so that neighbouring seeds start far apart (xorshift's first draws from a small seed are tiny).
  uint32_t h = randomSeed + 0x9E3779B9u;
  h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
  h = (h ^ (h >> 13)) * 0xC2B2AE35u;
  h ^= h >> 16;
  // Zero would lock xorshift at zero for good.
  rng_ = h != 0 ? h : 0x9E3779B9u;
  playing_ = true;
  emitting_ = true;
  firstStep_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
  emitted_ = 0;
}

// Without `clear` the living particles stay listed, and Simulate still ages and moves them.
void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  Reserve();
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  const int limit = std::clamp(main.maxParticles, 0, kParticleCeiling);
  if (static_cast<int>(particles_.size()) >= limit) return;
  Vec3 dir, pos;
  if (shape.kind == Shape::Kind::Cone) {
    // Uniform over the cone's cap of directions, from a uniform point of its base disc.
    float cosMax = std::cos(std::clamp(shape.angle, 0.0f, 180.0f) * math::kDeg2Rad);
    // Equal steps of cosine cover equal areas of a sphere, so this spreads directions evenly.
    // Angle 0 gives straight up, 180 the full sphere.
    float cosT = 1.0f - Random01() * (1.0f - cosMax);
    float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    float phi = 2.0f * math::kPi * Random01();
    dir = {sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
    // The square root evens out the disc: a plain draw would crowd the centre.
    float r = shape.radius * std::sqrt(Random01());
    float a = 2.0f * math::kPi * Random01();
    pos = {r * std::cos(a), 0, r * std::sin(a)};
  } else {
    float z = 2.0f * Random01() - 1.0f;
    float phi = 2.0f * math::kPi * Random01();
    float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    dir = {s * std::cos(phi), s * std::sin(phi), z};
    pos = dir * (shape.radius * Random01());
  }
  Particle p;
  p.lifetime = Draw(main.startLifetime);
  float speed = Draw(main.startSpeed);
  p.size = Draw(main.startSize);
  p.color = main.startColor;
  // World-space particles are placed once at birth and stay behind when the object moves; local
  // ones are transformed in Collect and follow it.
  if (main.worldSpace) {
    const Transform& t = transform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  ++emitted_;
  if (p.lifetime <= 0) return;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  dt = std::max(dt, 0.0f);
  const Vec3 fall{0, -kGravity * main.gravityModifier * dt, 0};
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, so order is not kept; `i` stays put because the moved one
      // still has to be aged.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += fall;
    p.position += p.velocity * dt;
    ++i;
  }

  if (emitting_) {
    // A positive minimum keeps the divisions and the burst loop below finite.
    const float cycle = std::max(main.duration, 1e-3f);
    const float from = cycleTime_;
    float to = from + dt;
    if (!main.loop) to = std::min(to, cycle);
    if (emission.enabled) {
      for (const Burst& burst : emission.bursts) {
        if (burst.time < 0 || burst.time > cycle) continue;
        // Every instant b + k * cycle inside (from, to]; the very first step also takes `from` itself.
        float t = burst.time;
        if (main.loop && t < from) t += cycle * std::floor((from - t) / cycle);
        // With a cycle of 2, a burst at 0.5 and a step from 1.8 to 2.6, t = 0.5 is skipped and t =
        // 2.5 fires.
        for (; t <= to; t += cycle) {
          // Leaving out `from` stops a burst on a step boundary from firing twice; the first step
          // includes it so that a burst at time 0 fires.
          if (t > from || (firstStep_ && t >= from)) Emit(burst.count);
          if (!main.loop) break;
        }
      }
      // Fractions carry over: 10 per second at 60 steps per second adds about 0.167 a step, one
      // particle every sixth.
      rateCarry_ += std::max(0.0f, emission.rateOverTime * emission.rateOverTimeMultiplier) * (to - from);
      // A hair of slack so that a rate summed from frame-sized pieces still makes whole particles.
      int n = static_cast<int>(std::floor(rateCarry_ + 1e-4f));
      if (n > 0) {
        // The carry may dip just below zero, which pays the slack back.
        rateCarry_ -= static_cast<float>(n);
        Emit(n);
      }
    }
    firstStep_ = false;
    if (main.loop) {
      // Keeps the overshoot: reaching 2.6 in a cycle of 2 continues from 0.6.
      cycleTime_ = std::fmod(to, cycle);
    } else {
      cycleTime_ = to;
      if (to >= cycle) emitting_ = false;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Collect(CameraPass& pass) const {
  const Color k = effectTint(), glow = effectGlow();
  const Transform& t = transform();
  for (const Particle& p : particles_) {
    float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
    Color c = overLifetime.fadeColor ? Color::Lerp(p.color, overLifetime.endColor, life) : p.color;
    // Tint scales all four channels, while glow adds to the colour and leaves alpha alone.
    c = {c.r * k.r + glow.r, c.g * k.g + glow.g, c.b * k.b + glow.b, c.a * k.a};
    float size = p.size * math::Lerp(1.0f, overLifetime.endSize, life);
    pass.AddBillboard(main.worldSpace ? p.position : t.TransformPoint(p.position), size, c);
  }
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (auto* system = RenderSystem::Of(gameObject().world())) system->AddParticles(*this);
  autoplay_ = true;
}

void ParticleSystem::OnDisable() {
  Renderer::OnDisable();
  if (auto* system = RenderSystem::Of(gameObject().world())) system->RemoveParticles(*this);
  // Clearing as well means that enabling again starts with no old particles.
  Stop(true);
}

}  // namespace engine
