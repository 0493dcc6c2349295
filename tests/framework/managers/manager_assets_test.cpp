/*
 * Loads manager assets from JSON and checks the objects that come out: the shipped files,
 * well-formed files written to a temporary folder, and bad files that have to be refused with a
 * reason in the log. MakeWorld registers the framework's asset types before anything is loaded, so
 * that a file can be turned into the manager it names. Tests with files of their own create the
 * folder before the world, so it is removed after the world is gone. The last test builds its
 * material lists in memory and loads nothing.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "framework/Scripts/Managers/AudioManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/Managers/ParticleManager.h"
#include "framework/Scripts/TandrelManagers.h"

using namespace Tandrel;
namespace fs = std::filesystem;
using engine::LogLevel;

namespace {

// A resources folder made for one test.
class ResourcesFolder {
 public:
  ResourcesFolder() {
    // The process id keeps parallel test runs apart, and the counter keeps apart several folders
    // made within one run.
    static int counter = 0;
    root = fs::temp_directory_path() /
           ("trapfall-mgr-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root);
  }
  ~ResourcesFolder() { fs::remove_all(root); }
  // Creates the folders on the way, so the path may be nested. Binary mode keeps the bytes of a
  // WAV unchanged, and the temporary stream closes at the end of its statement, so the file is
  // complete before it is loaded.
  void Write(const std::string& path, const std::string& content) {
    fs::path file = root / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  fs::path root;
};

// A mono 16-bit WAV of `frames` silent frames at 1000 per second.
std::string SilentWav(uint32_t frames) {
  // WAV numbers are little-endian, lowest byte first: 1000 is 0x03E8 and becomes E8 03 00 00.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // In order: PCM, one channel, 1000 frames a second, 2000 bytes a second, 2 bytes a frame and 16
  // bits a sample. The byte rate is the frame rate times the frame size, so these change together.
  std::string fmt = u16(1) + u16(1) + u32(1000) + u32(2000) + u16(2) + u16(16);
  // Two bytes a frame, so 250 frames take 500 bytes.
  std::string data(frames * 2, '\0');
  std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
  // The outer size leaves out its own tag and size field, 8 bytes in all. For 250 frames it is
  // 536: 36 bytes of tags, sizes and format, then 500 of samples.
  return "RIFF" + u32(uint32_t(body.size())) + body;
}

// Called without an argument it leaves the folder setting empty, and the tests that do so read the
// shipped assets.
std::unique_ptr<engine::World> MakeWorld(const fs::path& resources = {}) {
  engine::WorldConfig config;
  config.resourcesDir = resources;
  auto world = std::make_unique<engine::World>(config);
  RegisterFrameworkAssets(world->assetTypes());
  return world;
}

}  // namespace

TEST(ManagerAssetsTest, ShippedAssetsGiveAClipThePopEffectAndTheChibiLooks) {
  auto world = MakeWorld();
  auto* audio = world->resources().Load<AudioManager>("ScriptableManagers/AudioManager");
  ASSERT_NE(audio, nullptr);
  const AudioContainer* sound = audio->GetAudioData(AudioType::Default);
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->clip, nullptr);
  EXPECT_GT(sound->clip->length(), 0.0f);
  // Equal bounds are allowed and mean a fixed pitch; only a reversed range fails.
  EXPECT_LE(sound->pitchRange.x, sound->pitchRange.y);

  auto* particles = world->resources().Load<ParticleManager>("ScriptableManagers/ParticleManager");
  ASSERT_NE(particles, nullptr);
  // The count is exact, so shipping another effect means changing this test.
  ASSERT_EQ(particles->particles.size(), 1u);
  EXPECT_EQ(particles->particles[0].name, "ChibiPopParticle");

  auto* materials = world->resources().Load<MaterialManager>("ScriptableManagers/MaterialManager");
  ASSERT_NE(materials, nullptr);
  for (ChibiMaterialTypes type : {ChibiMaterialTypes::Alive, ChibiMaterialTypes::Dead, ChibiMaterialTypes::Flash})
    EXPECT_NE(materials->GetChibiMaterial(type), nullptr) << ToString(type);
  for (ObstacleMaterialTypes type : {ObstacleMaterialTypes::Atlas, ObstacleMaterialTypes::TransparentAtlas})
    EXPECT_NE(materials->GetObstacleMaterial(type), nullptr) << ToString(type);
  // The flash glows white, the dead look is a grey, the transparent atlas lets the field show through.
  engine::Color flash = materials->GetChibiMaterial(ChibiMaterialTypes::Flash)->emissionColor;
  // The sum allows a slight tint: 2.5 over three channels is an average of more than 0.83.
  EXPECT_GT(flash.r + flash.g + flash.b, 2.5f);
  engine::Color dead = materials->GetChibiMaterial(ChibiMaterialTypes::Dead)->color;
  // Grey means nearly equal channels, so neighbours are compared and the brightness is left open.
  EXPECT_NEAR(dead.r, dead.g, 0.05f);
  EXPECT_NEAR(dead.g, dead.b, 0.05f);
  EXPECT_TRUE(materials->GetObstacleMaterial(ObstacleMaterialTypes::TransparentAtlas)->transparent());
  EXPECT_FALSE(materials->GetObstacleMaterial(ObstacleMaterialTypes::Atlas)->transparent());
}

TEST(ManagerAssetsTest, TheRegistryWakesAudioAndParticlesAndPublishesMaterials) {
  auto world = MakeWorld();
  TandrelManagers* registry = TandrelManagers::Instance();
  ASSERT_NE(registry->AudioManager(), nullptr);
  // The test never calls Initialize itself; both pool holders are there once the world and the
  // registry are.
  EXPECT_NE(world->Find("AudioPool"), nullptr);
  EXPECT_NE(world->Find("ParticlePool"), nullptr);
  engine::AudioSource* played = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
  ASSERT_NE(played, nullptr);
  EXPECT_TRUE(played->isPlaying());
  // A source is named after its clip, so this also shows which clip was chosen.
  EXPECT_EQ(played->gameObject().name(), "Pop");
  EXPECT_EQ(ActionManager::ParticleManager(), registry->ParticleManager());
  MaterialManager* materials = ActionManager::MaterialManager();
  ASSERT_NE(materials, nullptr);
  EXPECT_NE(materials->GetChibiMaterial(ChibiMaterialTypes::Alive), nullptr);
  // This test has no fixture to do it, and the static delegates would otherwise reach into the
  // next test.
  ActionManager::ClearActionManagerData();
}

TEST(ManagerAssetsTest, ClipsComeFromAWavInsideTheResourcesOrFromASynthDescription) {
  ResourcesFolder res;
  // 250 frames at 1000 a second give the length of 0.25 s checked below.
  res.Write("Audio/hit.wav", SilentWav(250));
  res.Write("ScriptableManagers/AudioManager.json", R"({"type":"AudioManager","sounds":[
      {"type":0,"clip":{"wav":"Audio/hit.wav"},"clipVolume":0.5,"loop":true}]})");
  res.Write("ScriptableManagers/Synth.json", R"({"type":"AudioManager","sounds":[
      {"type":0,"clip":{"name":"zap","preset":"Coin","seconds":0.5,"wave":"Triangle"}}]})");
  res.Write("ScriptableManagers/Missing.json", R"({"type":"AudioManager","sounds":[
      {"type":0,"clip":{"wav":"Audio/none.wav"}}]})");
  auto world = MakeWorld(res.root);

  auto* fromFile = world->resources().Load<AudioManager>("ScriptableManagers/AudioManager");
  ASSERT_NE(fromFile, nullptr);
  const AudioContainer& hit = fromFile->sounds.at(0);
  ASSERT_NE(hit.clip, nullptr);
  // The JSON gives no name, so the clip takes the file's name without folder or extension.
  EXPECT_EQ(hit.clip->name(), "hit");
  EXPECT_FLOAT_EQ(hit.clip->length(), 0.25f);
  EXPECT_FLOAT_EQ(hit.clipVolume, 0.5f);
  EXPECT_TRUE(hit.loop);
  // The file sets no pitchRange, so this is the default: both bounds at 1, an unchanged pitch.
  EXPECT_EQ(hit.pitchRange.x, 1.0f);
  EXPECT_EQ(hit.pitchRange.y, 1.0f);

  auto* synth = world->resources().Load<AudioManager>("ScriptableManagers/Synth");
  ASSERT_NE(synth, nullptr);
  ASSERT_NE(synth->sounds.at(0).clip, nullptr);
  EXPECT_EQ(synth->sounds[0].clip->name(), "zap");
  // The margin of a millisecond leaves room for a length rounded to whole samples.
  EXPECT_NEAR(synth->sounds[0].clip->length(), 0.5f, 1e-3f);

  // A file that is not there leaves the type silent, and says so.
  auto* missing = world->resources().Load<AudioManager>("ScriptableManagers/Missing");
  // A missing sound file does not refuse the whole asset: the manager still loads and its entry
  // stays, with a null clip.
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->sounds.at(0).clip, nullptr);
  EXPECT_TRUE(world->log().Contains(LogLevel::Error, "none.wav"));
}

TEST(ManagerAssetsTest, BadManagerFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* file;
    const char* reason;
  };
  // Each reason is a fragment to be found in the logged message, so the rest of the wording may
  // change. The refusals cover unknown types, values out of range, values of the wrong kind, and
  // sound paths that leave the resources folder.
  const Case cases[] = {
      {R"({"type":"AudioManager","sounds":[{"type":11}]})", "sound type 11 is not a known value"},
      {R"({"type":"AudioManager","sounds":[{"type":0,"pitchRange":[1]}]})", "pitchRange"},
      {R"({"type":"AudioManager","sounds":[{"type":1,"minInterval":-1}]})", "minInterval"},
      {R"({"type":"AudioManager","sounds":[{"type":1,"voices":2.5}]})", "voices"},
      {R"({"type":"AudioManager","sounds":[{"type":1,"voices":-1}]})", "voices"},
      {R"({"type":"AudioManager","sounds":[{"type":2,"clip":{"tune":{"tracks":[{"notes":"C5 Q3"}]}}}]})", "Q3"},
      {R"({"type":"AudioManager","music":{"clip":{"preset":"Pop"},"clipVolume":2}})", "music"},
      {R"({"type":"AudioManager","sounds":[{"type":0,"clip":{"wav":"../secret.wav"}}]})", "climbs out"},
      {R"({"type":"AudioManager","sounds":[{"type":0,"clip":{"wav":"/etc/passwd"}}]})", "relative path"},
      {R"({"type":"AudioManager","sounds":[{"type":0,"clip":{"preset":"Boom"}}]})", "preset"},
      {R"({"type":"AudioManager","sounds":[{"type":0,"clipVolume":2}]})", "clipVolume"},
      {R"({"type":"AudioManager","sounds":{}})", "sounds must be an array"},
      {R"({"type":"ParticleManager","particles":[1]})", "name of an effect template"},
      {R"({"type":"MaterialManager","chibiMaterials":[{"type":5,"material":{}}]})", "material type 5"},
      {R"({"type":"MaterialManager","chibiMaterials":[{"material":{}}]})", "material type must be a whole number"},
      {R"({"type":"MaterialManager","chibiMaterials":[{"type":0,"material":{"color":"#12345"}}]})", "color must be"},
      {R"({"type":"MaterialManager","obstacleMaterials":[{"type":0,"material":{"color":[1,"x",0]}}]})",
       "color must be"},
  };
  ResourcesFolder res;
  for (size_t i = 0; i < std::size(cases); ++i)
    res.Write("Bad/" + std::to_string(i) + ".json", cases[i].file);
  auto world = MakeWorld(res.root);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    // Several cases share a reason, such as voices. Without this, the message of an earlier case
    // could satisfy a later one.
    world->log().ClearCaptured();
    // One bad entry refuses the whole file; no manager with the remaining entries is returned.
    EXPECT_EQ(world->resources().LoadJson("Bad/" + std::to_string(i)), nullptr);
    EXPECT_TRUE(world->log().Contains(LogLevel::Error, cases[i].reason));
  }
}

TEST(ManagerAssetsTest, MaterialColoursReadAsHexOrNumbers) {
  ResourcesFolder res;
  // Three numbers leave alpha at 1. Eight hex digits carry alpha last: 80 is 128, so the emission
  // alpha is 128/255, about 0.502.
  res.Write("M.json", R"({"type":"MaterialManager","chibiMaterials":[
      {"type":2,"material":{"name":"Hot","color":[1,0.5,0.25],"emissionColor":"#FF000080"}},
      {"type":2,"material":{"name":"Second"}},
      {"type":1,"material":null}]})");
  auto world = MakeWorld(res.root);
  auto* materials = world->resources().Load<MaterialManager>("M");
  ASSERT_NE(materials, nullptr);
  engine::MaterialPtr hot = materials->GetChibiMaterial(ChibiMaterialTypes::Flash);
  ASSERT_NE(hot, nullptr);
  EXPECT_EQ(hot->name, "Hot") << "the first entry of a type wins";
  EXPECT_EQ(hot->color, (engine::Color{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(hot->emissionColor.r, 1.0f);
  EXPECT_NEAR(hot->emissionColor.a, 128 / 255.0f, 1e-6f);
  // An entry with a null material and a type without any entry look the same to the caller: both
  // give null.
  EXPECT_EQ(materials->GetChibiMaterial(ChibiMaterialTypes::Dead), nullptr);
  EXPECT_EQ(materials->GetChibiMaterial(ChibiMaterialTypes::Alive), nullptr);
  EXPECT_EQ(materials->GetObstacleMaterial(ObstacleMaterialTypes::Atlas), nullptr);
}

TEST(MaterialManagerTest, TheLevelReplacesTheFirstLivingLookOnly) {
  MaterialManager manager;
  auto first = engine::MakeMaterial("first"), second = engine::MakeMaterial("second");
  auto dead = engine::MakeMaterial("dead");
  // The dead look comes first, so the first living entry is not at index 0, and a replacement that
  // went by position would be caught.
  manager.chibiMaterials = {{ChibiMaterialTypes::Dead, dead},
                            {ChibiMaterialTypes::Alive, first},
                            {ChibiMaterialTypes::Alive, second}};
  auto wave = engine::MakeMaterial("wave 2", {0.2f, 0.8f, 0.3f, 1});
  manager.ChangeAliveMaterial(wave);
  EXPECT_EQ(manager.GetChibiMaterial(ChibiMaterialTypes::Alive), wave);
  // The second living entry keeps its own material; lookups do not reach it while the first is
  // there.
  EXPECT_EQ(manager.chibiMaterials[2].material, second);
  EXPECT_EQ(manager.GetChibiMaterial(ChibiMaterialTypes::Dead), dead);

  // None keeps the look; with no living entry yet the level's look is added.
  engine::World world;
  manager.ChangeAliveMaterial(nullptr);
  EXPECT_EQ(manager.GetChibiMaterial(ChibiMaterialTypes::Alive), wave);
  MaterialManager empty;
  // With nothing to replace, the call adds an entry, so a later lookup finds the look.
  empty.ChangeAliveMaterial(wave);
  EXPECT_EQ(empty.GetChibiMaterial(ChibiMaterialTypes::Alive), wave);
}
