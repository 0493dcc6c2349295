/*
 * Fills the framework's data assets from JSON. RegisterFrameworkAssets ties a type name to a
 * reader, and the larger readers are built from small helpers that check one value and either
 * return it or throw through Reject. Sounds take the longest path: ReadAudioManager calls
 * ReadClip, which loads a wav, makes a tune or synthesises a blip. Optional members that are
 * absent generally keep a default, while a present member of the wrong kind is refused.
 */
#include "framework/Scripts/FrameworkAssets.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/platform/resources.h"
#include "engine/render/material.h"
#include "framework/Localization/LocalizationBase.h"
#include "framework/Scripts/LevelScriptable.h"
#include "framework/Scripts/Managers/AudioManager.h"
#include "framework/Scripts/Managers/ColorManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/Managers/ParticleManager.h"
#include "framework/Scripts/Managers/PrefabManager.h"
#include "framework/Scripts/Managers/SpriteManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"

namespace Tandrel {
namespace {

// For types that take nothing from their file: the reader ignores the JSON, leaves the object as
// it was handed in and reports success.
template <class T>
void RegisterPlain(engine::AssetTypes& types, const char* name) {
  types.Register<T>(name, [](const nlohmann::json&, T&) { return true; });
}

// ---- shared pieces of the manager readers; a bad value throws, which rejects the file with its reason ----

[[noreturn]] void Reject(const std::string& what) { throw std::runtime_error(what); }

// An enumeration stored as its number; a number outside the enumeration is refused.
template <class E>
E ReadEnum(const nlohmann::json& value, const char* what, std::initializer_list<E> valid) {
  // A number written with a fraction, even 3.0, is stored as floating point by the parser and is
  // refused here.
  if (!value.is_number_integer()) Reject(std::string(what) + " must be a whole number");
  // Compared in 64 bits, so that 4294967296 is not cut down to 0 and taken for the first member.
  const auto number = value.get<int64_t>();
  for (E e : valid)
    if (static_cast<int64_t>(e) == number) return e;
  Reject(std::string(what) + " " + std::to_string(number) + " is not a known value");
}

// Callers pass the field's present value as the fallback, so defaults stay with the struct or
// preset. A member that is present but null is refused, not defaulted.
float ReadFloat(const nlohmann::json& object, const char* key, float fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number()) Reject(std::string(key) + " must be a number");
  return it->get<float>();
}

// Gives -1 for any other character, which ReadColor tests for; both letter cases are accepted.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1.
engine::Color ReadColor(const nlohmann::json& value, const char* what) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // The sizes include the '#': 7 is three pairs of digits, 9 is four.
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
      // Alpha starts at 1, so a colour without a fourth channel is opaque.
      float channels[4] = {1, 1, 1, 1};
      bool ok = true;
      // i steps over the digit pairs and c over the channels: "#FF8000" reads pairs at 1, 3 and 5
      // and gives 1.0, 128/255 (about 0.5) and 0.
      for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        else channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      // A bad digit falls through to the shared Reject at the end, so every malformed colour gets
      // the same message.
      if (ok) return {channels[0], channels[1], channels[2], channels[3]};
    }
  } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    float channels[4] = {1, 1, 1, 1};
    bool ok = true;
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) ok = false;
      else channels[i] = value[i].get<float>();
    }
    if (ok) return {channels[0], channels[1], channels[2], channels[3]};
  }
  Reject(std::string(what) + " must be \"#RRGGBB\", \"#RRGGBBAA\" or an array of 3 or 4 numbers");
}

// {"name": ..., "color": ..., "emissionColor": ...}
engine::MaterialPtr ReadMaterialValue(const nlohmann::json& value) {
  // Null means no material. ReadMaterialList relies on this for an entry whose material is absent.
  if (value.is_null()) return nullptr;
  if (!value.is_object()) Reject("a material must be an object");
  // A missing name becomes "Material"; a name that is not a text makes value() throw, which
  // refuses the file like Reject does.
  auto material = engine::MakeMaterial(value.value("name", std::string("Material")));
  if (auto it = value.find("color"); it != value.end()) material->color = ReadColor(*it, "color");
  if (auto it = value.find("emissionColor"); it != value.end())
    material->emissionColor = ReadColor(*it, "emissionColor");
  return material;
}

// A relative path inside the resources folder; anything reaching outside is refused.
std::filesystem::path ResourceFile(const std::string& relative) {
  std::filesystem::path path(relative);
  // has_root_path also catches a bare drive such as "C:hit.wav" on Windows. An embedded NUL is
  // refused because system calls would end the name there.
  if (relative.empty() || relative.find('\0') != std::string::npos || path.has_root_path())
    Reject("the clip file \"" + relative + "\" must be a relative path inside the resources");
  // Whole path parts are compared, so "a..b.wav" passes, while "Audio/../hit.wav" is refused even
  // though it would end up inside the folder.
  for (const auto& part : path)
    if (part == "..") Reject("the clip file \"" + relative + "\" climbs out of the resources");
  // Assets can be read before a world exists; the default folder is used then.
  const std::filesystem::path root =
      engine::World::HasCurrent() ? engine::World::Current().resources().Root() : engine::DefaultResourcesDir();
  // With ".." already refused, normalising only tidies the path: "Audio/./hit.wav" becomes
  // "Audio/hit.wav".
  return root / path.lexically_normal();
}

// Names are matched with their exact case. A value that is not a text matches none of them and
// ends in the same refusal.
engine::AudioClip::Blip::Wave ReadWave(const nlohmann::json& value) {
  using Wave = engine::AudioClip::Blip::Wave;
  const std::string name = value.is_string() ? value.get<std::string>() : std::string();
  if (name == "Sine") return Wave::Sine;
  if (name == "Square") return Wave::Square;
  if (name == "Triangle") return Wave::Triangle;
  if (name == "Noise") return Wave::Noise;
  Reject("wave must be \"Sine\", \"Square\", \"Triangle\" or \"Noise\"");
}

// A list member that may be absent (nothing configured) but is an array when present.
const nlohmann::json* OptionalList(const nlohmann::json& j, const char* key) {
  // Null counts as absent. The pointer returned leads into j, so it must not outlive that JSON.
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  if (!it->is_array()) Reject(std::string(key) + " must be an array");
  return &*it;
}

// {"stepsPerMinute": 480, "loop": false, "tracks": [{"wave": "Square", "volume": 0.3, "length": 0.9,
//  "notes": "C5 E5 G5:2"}]}: notes played by the game's synthesiser (see AudioClip::Tune).
engine::AudioClip::Tune ParseTune(const std::string& name, const nlohmann::json& value) {
  // Checks and copies the description without making any sound, so that the music can be checked
  // at load and synthesised later. ReadTune does both at once.
  if (!value.is_object()) Reject("a tune must be an object");
  engine::AudioClip::Tune tune;
  tune.stepsPerMinute = ReadFloat(value, "stepsPerMinute", tune.stepsPerMinute);
  if (auto loop = value.find("loop"); loop != value.end()) {
    if (!loop->is_boolean()) Reject("loop must be true or false");
    tune.loop = loop->get<bool>();
  }
  const nlohmann::json* tracks = OptionalList(value, "tracks");
  // Absent, null and empty track lists are all refused: unlike the managers' lists, this one is
  // required.
  if (!tracks || tracks->empty()) Reject("a tune needs tracks");
  for (const nlohmann::json& t : *tracks) {
    if (!t.is_object()) Reject("each track must be an object");
    engine::AudioClip::Tune::Track track;
    // Without a wave the track keeps the default of its struct, as it does for volume and length.
    if (auto wave = t.find("wave"); wave != t.end()) track.wave = ReadWave(*wave);
    track.volume = ReadFloat(t, "volume", track.volume);
    track.length = ReadFloat(t, "length", track.length);
    if (track.volume < 0 || track.volume > 1) Reject("a track's volume must be within 0..1");
    auto notes = t.find("notes");
    // The notes have no default; their spelling is checked later by CheckTune, for the tune as a
    // whole.
    if (notes == t.end() || !notes->is_string()) Reject("a track needs its notes as a text");
    track.notes = notes->get<std::string>();
    tune.tracks.push_back(std::move(track));
  }
  // Every note is read now, so that a mistake is refused with the file even when the tune is made later.
  std::string error;
  if (!engine::AudioClip::CheckTune(tune, &error)) Reject("tune " + name + ": " + error);
  return tune;
}

// Synthesises at once, while the file is being read. ParseTune has already accepted the notes, but
// synthesis reports its own failure as a null clip, so that is turned into a refusal too.
engine::AudioClipPtr ReadTune(const std::string& name, const nlohmann::json& value) {
  const engine::AudioClip::Tune tune = ParseTune(name, value);
  std::string error;
  engine::AudioClipPtr clip = engine::AudioClip::SynthesizeTune(name, tune, &error);
  if (!clip) Reject("tune " + name + ": " + error);
  return clip;
}

// {"wav": "Audio/hit.wav"} loads a file under the resources; {"name": ..., "tune": {...}} plays
// notes; otherwise a synthesised blip: {"name": "pop", "preset": "Pop" | "Coin", and any blip field
// to override}. A file that cannot be read leaves the clip empty (logged): the type then plays nothing.
engine::AudioClipPtr ReadClip(const nlohmann::json& value) {
  if (value.is_null()) return nullptr;
  if (!value.is_object()) Reject("a clip must be an object");
  // A wav decides the clip alone: it returns before preset, tune or any blip field is looked at.
  if (auto wav = value.find("wav"); wav != value.end()) {
    if (!wav->is_string()) Reject("wav must be a text");
    return engine::AudioClip::LoadWav(ResourceFile(wav->get<std::string>()));
  }
  using Clip = engine::AudioClip;
  Clip::Blip blip;
  std::string name = "Blip";
  // The preset must be applied before the single fields, because they use its values as fallbacks:
  // {"preset": "Coin", "volume": 0.2} changes the volume and keeps the rest of Coin.
  if (auto preset = value.find("preset"); preset != value.end()) {
    const std::string text = preset->is_string() ? preset->get<std::string>() : std::string();
    if (text == "Pop") blip = Clip::Pop();
    else if (text == "Coin") blip = Clip::Coin();
    else Reject("preset must be \"Pop\" or \"Coin\"");
    // Becomes the clip's name unless the file gives one.
    name = text;
  }
  // A tune replaces the blip altogether. A preset beside it is still checked, but its values go
  // unused.
  if (auto tune = value.find("tune"); tune != value.end()) return ReadTune(value.value("name", std::string("Tune")), *tune);
  if (auto wave = value.find("wave"); wave != value.end()) blip.wave = ReadWave(*wave);
  blip.startHz = ReadFloat(value, "startHz", blip.startHz);
  blip.endHz = ReadFloat(value, "endHz", blip.endHz);
  blip.seconds = ReadFloat(value, "seconds", blip.seconds);
  blip.volume = ReadFloat(value, "volume", blip.volume);
  blip.attackSeconds = ReadFloat(value, "attackSeconds", blip.attackSeconds);
  blip.secondAt = ReadFloat(value, "secondAt", blip.secondAt);
  blip.secondHz = ReadFloat(value, "secondHz", blip.secondHz);
  blip.noise = ReadFloat(value, "noise", blip.noise);
  if (blip.noise < 0 || blip.noise > 1) Reject("noise must be within 0..1");
  // Read apart from the others because it is an integer field; ReadFloat would let fractions
  // through.
  if (auto rate = value.find("frequency"); rate != value.end()) {
    if (!rate->is_number_integer()) Reject("frequency must be a whole number");
    blip.frequency = rate->get<int>();
  }
  // Checked after the overrides, so it covers presets as well. The upper limit bounds how much
  // sound one blip can make: 10 passes, 10.5 is refused.
  if (blip.seconds <= 0 || blip.seconds > 10) Reject("seconds must be above 0 and at most 10");
  return Clip::Synthesize(value.value("name", name), blip);
}

// Appends the sounds in file order, then sets up the music. Either part may be absent, and the
// manager then keeps what it had for it.
bool ReadAudioManager(const nlohmann::json& j, AudioManager& m) {
  if (const nlohmann::json* list = OptionalList(j, "sounds")) {
    for (const nlohmann::json& entry : *list) {
      if (!entry.is_object()) Reject("each sound must be an object");
      AudioContainer container;
      // An entry without a type counts as 0, which is Default; an unknown number is refused.
      container.type = ReadEnum(entry.value("type", nlohmann::json(0)), "sound type",
                                {AudioType::Default, AudioType::Hit, AudioType::Death, AudioType::Coin, AudioType::Buy,
                                 AudioType::Unlock, AudioType::Sell, AudioType::Turn, AudioType::Button,
                                 AudioType::Win, AudioType::TutorialStep});
      // The clip may be left out, and the container then keeps its default for it.
      if (auto clip = entry.find("clip"); clip != entry.end()) container.clip = ReadClip(*clip);
      if (auto range = entry.find("pitchRange"); range != entry.end()) {
        if (!range->is_array() || range->size() != 2 || !(*range)[0].is_number() || !(*range)[1].is_number())
          Reject("pitchRange must be [minimum, maximum]");
        // x holds the minimum and y the maximum.
        container.pitchRange = {(*range)[0].get<float>(), (*range)[1].get<float>()};
        if (container.pitchRange.x <= 0 || container.pitchRange.y <= 0) Reject("pitchRange must be above 0");
      }
      container.clipVolume = ReadFloat(entry, "clipVolume", container.clipVolume);
      if (container.clipVolume < 0 || container.clipVolume > 1) Reject("clipVolume must be within 0..1");
      if (auto loop = entry.find("loop"); loop != entry.end()) {
        if (!loop->is_boolean()) Reject("loop must be true or false");
        container.loop = loop->get<bool>();
      }
      container.minInterval = ReadFloat(entry, "minInterval", container.minInterval);
      if (container.minInterval < 0) Reject("minInterval must be at least 0");
      if (auto voices = entry.find("voices"); voices != entry.end()) {
        // The kind is tested first, since get would throw its own, less helpful error on a text.
        // The range is tested in 64 bits before the value is narrowed to int below.
        if (!voices->is_number_integer() || voices->get<int64_t>() < 0 || voices->get<int64_t>() > 64)
          Reject("voices must be a whole number within 0..64");
        container.voices = voices->get<int>();
      }
      m.sounds.push_back(std::move(container));
    }
  }
  // {"clip": {...}, "clipVolume": 0.4}: the music loop.
  if (auto music = j.find("music"); music != j.end() && !music->is_null()) {
    if (!music->is_object()) Reject("music must be an object");
    if (auto clip = music->find("clip"); clip != music->end()) {
      // A tune is made when the music first plays, not while the game starts: it takes milliseconds.
      if (auto tune = clip->is_object() ? clip->find("tune") : clip->end(); clip->is_object() && tune != clip->end()) {
        const std::string name = clip->value("name", std::string("Music"));
        // Parsed now even though it is played later, so a wrong note still refuses the file during
        // loading.
        engine::AudioClip::Tune recipe = ParseTune(name, *tune);
        // The name and recipe are captured by value because both locals, and perhaps the JSON, are
        // gone when make is called.
        m.music.make = [name, recipe] { return engine::AudioClip::SynthesizeTune(name, recipe); };
      } else {
        // Wav files and blips are made right away.
        m.music.clip = ReadClip(*clip);
      }
    }
    m.music.clipVolume = ReadFloat(*music, "clipVolume", m.music.clipVolume);
    if (m.music.clipVolume < 0 || m.music.clipVolume > 1) Reject("the music's clipVolume must be within 0..1");
    // Music loops whatever the file says: no loop member is read beside clip and clipVolume.
    m.music.loop = true;
  }
  return true;
}

bool ReadParticleManager(const nlohmann::json& j, ParticleManager& m) {
  if (const nlohmann::json* list = OptionalList(j, "particles")) {
    for (const nlohmann::json& entry : *list) {
      if (!entry.is_string()) Reject("each particle must be the name of an effect template");
      // Only the template's name is kept; nothing here checks that such a template exists.
      m.particles.push_back({entry.get<std::string>()});
    }
  }
  return true;
}

// Serves lists whose entries have a type and a material but differ in their enumeration, which is
// why the caller passes the valid members. Entries are appended to out in file order.
template <class Entry, class Type>
void ReadMaterialList(const nlohmann::json& j, const char* key, std::initializer_list<Type> valid,
                      std::vector<Entry>& out) {
  const nlohmann::json* list = OptionalList(j, key);
  if (!list) return;
  for (const nlohmann::json& item : *list) {
    if (!item.is_object()) Reject(std::string("each of ") + key + " must be an object");
    Entry entry;
    // Here a missing type becomes null and is refused, unlike a sound's type, which falls back to
    // 0.
    entry.type = ReadEnum(item.value("type", nlohmann::json()), "material type", valid);
    // An entry without a material is still added, with a null one.
    entry.material = ReadMaterialValue(item.value("material", nlohmann::json()));
    out.push_back(std::move(entry));
  }
}

bool ReadMaterialManager(const nlohmann::json& j, MaterialManager& m) {
  ReadMaterialList(j, "obstacleMaterials",
                   {ObstacleMaterialTypes::Atlas, ObstacleMaterialTypes::TransparentAtlas}, m.obstacleMaterials);
  ReadMaterialList(j, "chibiMaterials",
                   {ChibiMaterialTypes::Alive, ChibiMaterialTypes::Dead, ChibiMaterialTypes::Flash},
                   m.chibiMaterials);
  return true;
}

}  // namespace

// Gives code outside this file the same reader the material lists use, so null yields a null
// material here too.
engine::MaterialPtr ReadMaterial(const nlohmann::json& json) { return ReadMaterialValue(json); }

// The names given here are what data files put in "type", so changing one breaks the files that
// use it.
void RegisterFrameworkAssets(engine::AssetTypes& types) {
  types.Register<LevelManager>("LevelManager", [](const nlohmann::json& j, LevelManager& m) {
    // Absent means true; a value that is not a flag throws.
    m.cloneLevelData = j.value("cloneLevelData", true);
    return true;
  });
  types.Register<LevelScriptable>("LevelScriptable", [](const nlohmann::json& j, LevelScriptable& level) {
    // Only the prefab's name is stored, and it is empty when the file gives none.
    level.levelPrefab.name = j.value("levelPrefab", std::string());
    return true;
  });
  RegisterLocalizationAssets(types);
  RegisterPlain<SystemControlManager>(types, "SystemControlManager");
  RegisterPlain<ColorManager>(types, "ColorManager");
  RegisterPlain<SpriteManager>(types, "SpriteManager");
  types.Register<ParticleManager>("ParticleManager", ReadParticleManager);
  types.Register<MaterialManager>("MaterialManager", ReadMaterialManager);
  types.Register<AudioManager>("AudioManager", ReadAudioManager);
  types.Register<DataManager>("DataManager", [](const nlohmann::json& j, DataManager& m) {
    // The value already in the object is the fallback, so a file without this member leaves it
    // unchanged.
    m.PASSWORD = j.value("PASSWORD", m.PASSWORD);
    return true;
  });
  types.Register<PrefabManager>("PrefabManager", [](const nlohmann::json& j, PrefabManager& m) {
    auto list = j.find("obstaclePrefabs");
    // Having no list is fine, but a null one is refused below, since this reader does not go
    // through OptionalList.
    if (list == j.end()) return true;
    if (!list->is_array()) return false;
    for (const nlohmann::json& entry : *list) {
      ObstaclePrefab prefab;
      // at() throws when the type is missing, so an entry cannot slip in as Spike, which is 0.
      prefab.type = static_cast<ObstacleType>(entry.at("type").get<int32_t>());
      prefab.obstaclePrefab.name = entry.value("obstaclePrefab", std::string());
      m.obstaclePrefabs.push_back(std::move(prefab));
    }
    return true;
  });
}

}  // namespace Tandrel
