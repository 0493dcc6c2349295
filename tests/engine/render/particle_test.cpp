/*
 * Steps a world at a fixed frame rate and compares how many particles a system holds or has
 * emitted with what its settings work out to. Make supplies a system whose particles outlive the
 * tests, so the living count equals the emitted one until a test shortens the lifetime, lowers the
 * cap or clears. Systems made without play on awake need Play before time is stepped.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
 protected:
  // The settings are written after the component is added, so they must take effect when playing
  // starts, not at the moment of adding.
  ParticleSystem& Make(bool playOnAwake = false) {
    GameObject& go = world.CreateGameObject("fx");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.main.playOnAwake = playOnAwake;
    ps.main.startLifetime = 100;  // nothing dies while counting
    ps.main.maxParticles = 1000;
    return ps;
  }
  World world;  // 60 frames per second
};

}  // namespace

TEST_F(ParticleTest, RateTimesMultiplierGivesTheCountOverTime) {
  struct Case {
    float rate, multiplier, seconds;
    int expected;
  };
  // Expected is rate x multiplier x seconds, for example 30 x 0.25 x 2 = 15.
  const Case cases[] = {{10, 1, 1, 10}, {20, 0.5f, 1, 10}, {30, 0.25f, 2, 15}, {10, 0, 3, 0}, {60, 1, 0.5f, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " x " << c.multiplier << " for " << c.seconds << " s");
    ParticleSystem& ps = Make();
    ps.main.duration = 100;
    ps.emission.rateOverTime = c.rate;
    ps.emission.rateOverTimeMultiplier = c.multiplier;
    ps.Play();
    world.StepSeconds(c.seconds);
    EXPECT_EQ(ps.particleCount(), c.expected);
    world.DestroyImmediate(&ps.gameObject());
  }
}

TEST_F(ParticleTest, BurstsFireOncePerCycleAndTheCapHolds) {
  ParticleSystem& ps = Make();
  ps.main.duration = 0.5f;
  ps.emission.rateOverTime = 0;
  ps.emission.bursts = {{0, 5}, {0.25f, 2}};
  ps.Play();
  world.Step();
  EXPECT_EQ(ps.particleCount(), 5) << "a burst at 0 fires on the first frame";
  world.StepSeconds(1.0f);  // two more cycles
  // 61 frames have run, just over 1 s, with cycles starting at 0, 0.5 and 1. The burst of 5 fired
  // in all three, the burst of 2 at 0.25 and 0.75: 15 + 4 = 19.
  EXPECT_EQ(ps.emittedCount(), 3 * 5 + 2 * 2 + 0);
  ps.main.maxParticles = 12;
  ps.Clear();
  ps.Emit(50);
  EXPECT_EQ(ps.particleCount(), 12);
}

TEST_F(ParticleTest, ANonLoopingEffectEndsWhenItsLastParticleDies) {
  ParticleSystem& ps = Make();
  ps.main.loop = false;
  ps.main.duration = 0.5f;
  ps.main.startLifetime = 0.25f;
  ps.emission.rateOverTime = 20;
  ps.Play();
  world.StepSeconds(0.5f);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying()) << "particles still alive";
  EXPECT_EQ(ps.emittedCount(), 10);
  // The last particle is born by 0.5 s and lives 0.25 s, so 0.8 s in total is past its end.
  world.StepSeconds(0.3f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, StopEndsPlayingAndLetsParticlesLiveOutUnlessCleared) {
  ParticleSystem& ps = Make(true);
  ps.emission.rateOverTime = 30;  // set after adding: still the rate it starts with
  EXPECT_FALSE(ps.isPlaying());
  world.Step();
  EXPECT_TRUE(ps.isPlaying()) << "play on awake";
  world.StepSeconds(0.5f);
  const int alive = ps.particleCount();
  ASSERT_GT(alive, 0);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  world.StepSeconds(0.5f);
  // An equal count shows both that emission stopped and that the living particles were kept.
  EXPECT_EQ(ps.particleCount(), alive);
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);
  // Deactivated and active again (a pool's reuse): it starts over.
  world.Step();
  ps.gameObject().SetActive(false);
  ps.gameObject().SetActive(true);
  world.StepSeconds(1.0f);
  EXPECT_TRUE(ps.isPlaying());
  // One second at 30 per second gives exactly 30, so the total restarts from zero on reactivation.
  EXPECT_EQ(ps.emittedCount(), 30);
}

TEST_F(ParticleTest, UnscaledEffectsKeepGoingWhileGameTimeIsFrozen) {
  ParticleSystem& scaled = Make(true);
  ParticleSystem& unscaled = Make(true);
  unscaled.main.useUnscaledTime = true;
  world.time().timeScale = 0;
  world.StepSeconds(1.0f);
  EXPECT_EQ(scaled.particleCount(), 0);
  // No rate is set here: the 10 comes from the default rate over one unscaled second.
  EXPECT_EQ(unscaled.particleCount(), 10);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  auto run = [&](uint32_t seed) {
    ParticleSystem& ps = Make();
    ps.randomSeed = seed;
    ps.main.startSpeed = {1, 5};
    ps.main.startSize = {0.1f, 0.3f};
    ps.main.gravityModifier = 1;
    ps.Play();
    world.StepSeconds(0.5f);
    // Copied out before the system that owns the storage is destroyed.
    std::vector<ParticleSystem::Particle> out(ps.particles().begin(), ps.particles().end());
    world.DestroyImmediate(&ps.gameObject());
    return out;
  };
  auto a = run(7), b = run(7), c = run(8);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].size, b[i].size);
  }
  EXPECT_NE(a[0].position, c[0].position);
}

TEST_F(ParticleTest, StorageIsReservedOnceAndNotGrownWhilePlaying) {
  ParticleSystem& ps = Make();
  ps.main.maxParticles = 64;
  ps.main.startLifetime = 0.3f;
  // 500 per second x 0.3 s would keep 150 alive, well over the cap of 64, so the storage stays
  // full while particles die and are replaced.
  ps.emission.rateOverTime = 500;
  ps.Play();
  const ParticleSystem::Particle* before = nullptr;
  world.Step();
  before = ps.particles().data();
  world.StepSeconds(2.0f);
  EXPECT_EQ(ps.particleCount(), 64);
  EXPECT_EQ(ps.particles().data(), before) << "no reallocation";
}
