/*
 * Times a populated scene from two sides, building its draw frame and stepping its world, then
 * times animators, particles and audio mixing on their own. Chibi assembles one character and
 * Populate fills a world with characters, traps, effects and a camera. The two scene benchmarks
 * run 120 untimed frames first, so the loop measures a scene already in motion and not its first
 * frames.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_pose.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_body.h"

using namespace engine;

namespace {

// A chibi: the rig's bones, a primitive on each, one shared material, the stock animator.
GameObject& Chibi(World& world, const MaterialPtr& material, Vec3 at) {
  GameObject& root = world.CreateGameObject("chibi");
  root.transform().SetPosition(at);
  // Creates a bone under its parent. Offsets are local, so they add up along the chain: the head
  // ends at 1 + 0.4 + 0.7 = 2.1 above the root.
  auto bone = [&](const char* name, Transform& parent, Vec3 local) -> Transform& {
    Transform& t = world.CreateGameObject(name, &parent).transform();
    t.SetLocalPosition(local);
    return t;
  };
  Transform& hips = bone("mixamorig:Hips", root.transform(), {0, 1, 0});
  Transform& spine = bone("mixamorig:Spine", hips, {0, 0.4f, 0});
  Transform& head = bone("mixamorig:Head", spine, {0, 0.7f, 0});
  Transform& lul = bone("mixamorig:LeftUpLeg", hips, {-0.25f, -0.1f, 0});
  Transform& ll = bone("mixamorig:LeftLeg", lul, {0, -0.45f, 0});
  Transform& rul = bone("mixamorig:RightUpLeg", hips, {0.25f, -0.1f, 0});
  Transform& rl = bone("mixamorig:RightLeg", rul, {0, -0.45f, 0});
  Transform& la = bone("mixamorig:LeftArm", spine, {-0.35f, 0.5f, 0});
  Transform& lfa = bone("mixamorig:LeftForeArm", la, {-0.35f, 0, 0});
  Transform& ra = bone("mixamorig:RightArm", spine, {0.35f, 0.5f, 0});
  Transform& rfa = bone("mixamorig:RightForeArm", ra, {0.35f, 0, 0});
  auto& body = root.AddComponent<SkinnedBody>();
  body.SetSharedMaterial(material);
  body.AddPart(hips, PrimitiveType::Box, {0, 0.15f, 0}, {0.6f, 0.5f, 0.35f});
  body.AddPart(spine, PrimitiveType::Capsule, {0, 0.3f, 0}, {0.6f, 0.3f, 0.4f});
  body.AddPart(head, PrimitiveType::Sphere, {0, 0.3f, 0}, {0.8f, 0.8f, 0.8f});
  // The list holds pointers because an initializer list cannot hold references. These eight limbs
  // and the three parts above give 11 parts per character, 660 for the 60 in the scene.
  for (Transform* t : {&lul, &ll, &rul, &rl, &la, &lfa, &ra, &rfa})
    body.AddPart(*t, PrimitiveType::Capsule, {0, -0.2f, 0}, {0.2f, 0.2f, 0.2f});
  auto& animator = root.AddComponent<Animator>();
  animator.SetController(HumanoidController());
  animator.SetPoseSource(std::make_unique<HumanoidPose>());
  animator.SetInteger("AnimMode", 1);
  return root;
}

// The main scene's load: 60 chibis, a full trap field of 120 primitives, a few effects.
void Populate(World& world) {
  auto chibi = MakeMaterial("alive", Color{1, 0.5f, 0.3f});
  auto trap = MakeMaterial("trap", Color{0.9f, 0.2f, 0.2f});
  // Integer division gives the row and the remainder the column, 10 to a row: i = 37 lands at (7,
  // 3).
  for (int i = 0; i < 60; ++i) Chibi(world, chibi, {float(i % 10), float(i / 10), 0});
  for (int i = 0; i < 120; ++i) {
    GameObject& go = world.CreateGameObject("trap");
    // Same scheme with 12 to a row, giving 10 full rows one unit away in z: i = 37 lands at (1, 3,
    // 1).
    go.transform().SetPosition({float(i % 12), float(i / 12), 1});
    go.AddComponent<MeshRenderer>(PrimitiveType::Box, trap);
  }
  for (int i = 0; i < 4; ++i) {
    auto& ps = world.CreateGameObject("fx").AddComponent<ParticleSystem>();
    ps.emission.rateOverTime = 60;
    ps.main.maxParticles = 100;
  }
  // The callback adds one default view to the list it is handed.
  RenderSystem::Of(world)->SetCameraSource([](std::vector<CameraView>& c) { c.push_back({}); });
}

void BM_BuildFrameMainScene(benchmark::State& state) {
  World world;
  Populate(world);
  world.StepFrames(120);
  RenderSystem& render = *RenderSystem::Of(world);
  size_t meshes = 0;
  // Indexing passes[0] relies on the frame having a pass; Populate's camera source supplies one
  // view. The count kept is that of the last iteration.
  for (auto _ : state) meshes = render.BuildFrame().passes[0].MeshCount();
  state.counters["meshes"] = static_cast<double>(meshes);
}
BENCHMARK(BM_BuildFrameMainScene)->Unit(benchmark::kMicrosecond);

// A headless frame of the same scene: animators and particles step, nothing is drawn.
void BM_HeadlessFrameMainScene(benchmark::State& state) {
  World world;
  Populate(world);
  world.StepFrames(120);
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_HeadlessFrameMainScene)->Unit(benchmark::kMicrosecond);

void BM_SixtyHumanoidAnimators(benchmark::State& state) {
  World world;
  std::vector<Animator*> animators;
  auto m = MakeMaterial("m");
  // The world owns the animators and outlives this list of plain pointers. Position is irrelevant
  // here, so all the characters stand at the origin.
  for (int i = 0; i < 60; ++i) animators.push_back(Chibi(world, m, {}).GetComponent<Animator>());
  for (auto _ : state)
    for (Animator* a : animators) a->Advance(1.0f / 60);
}
BENCHMARK(BM_SixtyHumanoidAnimators)->Unit(benchmark::kMicrosecond);

void BM_ParticlesThousand(benchmark::State& state) {
  World world;
  auto& ps = world.CreateGameObject("fx").AddComponent<ParticleSystem>();
  ps.main.maxParticles = 1000;
  ps.main.startLifetime = 2;
  ps.main.gravityModifier = 1;
  ps.emission.rateOverTime = 500;
  ps.Play();
  // Emission of 500 per second over a 2 second lifetime levels off at 1000 particles, which is
  // also the cap. These 180 steps cover 3 seconds, longer than one lifetime, so births and deaths
  // are balanced before timing starts.
  for (int i = 0; i < 180; ++i) ps.Simulate(1.0f / 60);
  for (auto _ : state) ps.Simulate(1.0f / 60);
  state.counters["particles"] = ps.particleCount();
}
BENCHMARK(BM_ParticlesThousand)->Unit(benchmark::kMicrosecond);

// One device callback: 1024 stereo frames with 16 voices resampled.
void BM_MixSixteenVoices(benchmark::State& state) {
  Mixer mixer(48000);
  auto clip = AudioClip::Synthesize("coin", AudioClip::Coin());
  // The third argument runs from 1.00 to 1.15 in steps of 0.01, so no two voices share a value.
  for (int i = 0; i < 16; ++i) mixer.Start(clip, 0.5f, 1.0f + 0.01f * i, true);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    // The length is in frames, not floats: 1024 frames of two channels fill the 2048 floats of the
    // buffer.
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixSixteenVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
