/*
 * Finds or creates the manager registry, sorts the loaded assets into one slot per kind and starts
 * them. A newly created registry loads its assets and then runs WakeUp, which fills the slots
 * first because the accessors and the initialization read them. After the assets are initialized,
 * it attaches the analytics to the game manager's events and answers the hub queries for
 * particles, sprites and materials. The typed accessors cast a slot to its class and give null
 * when that fails.
 */
#include "framework/Scripts/TandrelManagers.h"

#include <string>

#include "framework/Extensions/Log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/LevelAnalytics.h"
#include "framework/Scripts/Managers/AudioManager.h"
#include "framework/Scripts/Managers/ColorManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/Managers/ParticleManager.h"
#include "framework/Scripts/Managers/PrefabManager.h"
#include "framework/Scripts/Managers/SpriteManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

TandrelManagers* TandrelManagers::Instance() {
  if (TandrelManagers* alive = instance.Get()) return alive;
  // A registry already in the scene is adopted as it is; loading and waking below belong to one
  // created here.
  if (auto* found = engine::FindObjectOfType<TandrelManagers>()) {
    instance = found;
    return found;
  }
  engine::World& world = engine::World::Current();
  engine::GameObject& holder = world.CreateGameObject("TandrelManagers");
  holder.SetHidden(true);
  engine::Time::SetTargetFrameRate(60);
  TandrelManagers& created = holder.AddComponent<TandrelManagers>();
  // Stored before WakeUp, so a manager that asks for Instance() while it initializes gets this
  // registry straight away and cannot start a second creation.
  instance = &created;
  // Has to come before WakeUp, whose SetManagers picks from this list.
  created.managers = world.resources().LoadAll<ScriptableBase>(kManagersFolder);
  created.WakeUp();
  return &created;
}

void TandrelManagers::Init() { Log::Message("Game Initialized", Colors::green, Style::Normal, true, LogType::Message); }

const char* TandrelManagers::KindText(Kind kind) {
  // Indexed by Kind, so the texts must stay in the order of the enum: kLevel is 3 and gives
  // "LevelManager". A new kind needs its text at the same position, and kKinds itself is not a
  // valid index.
  static const char* const texts[kKinds] = {"AudioManager",    "ColorManager",  "DataManager",   "LevelManager",
                                            "ParticleManager", "PrefabManager", "SpriteManager", "SystemControlManager",
                                            "MaterialManager", "MoneyManager"};
  return texts[kind];
}

void TandrelManagers::SetManagers() {
  for (int k = 0; k < kKinds; ++k) {
    // Cleared first, so a repeated run does not keep an asset that is no longer in the list.
    found_[k] = nullptr;
    for (ScriptableBase* asset : managers) {
      // The text may stand anywhere in the asset's name, so "Main AudioManager" fills the audio
      // slot. The first match in list order wins, and null entries are passed over.
      if (asset && asset->name.find(KindText(static_cast<Kind>(k))) != std::string::npos) {
        found_[k] = asset;
        break;
      }
    }
  }
}

void TandrelManagers::WakeUp() {
  SetManagers();
  // The level manager is initialized ahead of the others. If it is absent, that is logged and the
  // rest still wakes.
  if (Tandrel::LevelManager* level = LevelManager()) level->Initialize();
  else Log::Message("Level Manager Scriptable not found!", Colors::red, Style::Normal, true, LogType::Message);
  // The list sets the order: data, particle, audio, money. Kinds without an asset are skipped, and
  // the kinds not listed here get no Initialize call from WakeUp.
  for (Kind k : {kData, kParticle, kAudio, kMoney})
    if (found_[k]) found_[k]->Initialize();
  gameManager = GameManager::Instance();
  AttachAnalytics();
  // The lambdas below capture these pointers by value, so the hub queries keep answering with the
  // assets found now, or null, until WakeUp runs again.
  Tandrel::ParticleManager* particles = ParticleManager();
  Tandrel::SpriteManager* sprites = SpriteManager();
  Tandrel::MaterialManager* materials = MaterialManager();
  ActionManager::ParticleManager.Set([particles] { return particles; });
  ActionManager::SpriteManager.Set([sprites] { return sprites; });
  ActionManager::MaterialManager.Set([materials] { return materials; });
}

void TandrelManagers::AttachAnalytics() {
  GameManager* gm = gameManager.Get();
  // Without a game manager there are no events to listen to, and no analytics are attached.
  if (!gm) return;
  // The level number is read when the event is raised.
  gm->GameStart.Add(ListenerToken::New(), [] {
    int level = PrefManager::GetLevel();
    // With no handler set, the event is written to the log instead; the win and fail listeners
    // work the same way.
    if (LevelAnalytics::onLevelStart) LevelAnalytics::onLevelStart(level);
    else engine::LogInfo("analytics: level start " + std::to_string(level));
  });
  gm->GameWin.Add(ListenerToken::New(), [] {
    int level = PrefManager::GetLevel();
    if (LevelAnalytics::onLevelComplete) LevelAnalytics::onLevelComplete(level);
    else engine::LogInfo("analytics: level complete " + std::to_string(level));
  });
  gm->GameFail.Add(ListenerToken::New(), [] {
    int level = PrefManager::GetLevel();
    if (LevelAnalytics::onLevelFail) LevelAnalytics::onLevelFail(level);
    else engine::LogInfo("analytics: level fail " + std::to_string(level));
  });
}

template <class T>
static T* As(ScriptableBase* asset) {
  // Slots are filled by name alone, so the cast checks the class: an asset with a fitting name but
  // another type gives null, as does an empty slot.
  return dynamic_cast<T*>(asset);
}

Tandrel::AudioManager* TandrelManagers::AudioManager() const { return As<Tandrel::AudioManager>(found_[kAudio]); }
Tandrel::ColorManager* TandrelManagers::ColorManager() const { return As<Tandrel::ColorManager>(found_[kColor]); }
Tandrel::DataManager* TandrelManagers::DataManager() const { return As<Tandrel::DataManager>(found_[kData]); }
Tandrel::ParticleManager* TandrelManagers::ParticleManager() const {
  return As<Tandrel::ParticleManager>(found_[kParticle]);
}
Tandrel::PrefabManager* TandrelManagers::PrefabManager() const { return As<Tandrel::PrefabManager>(found_[kPrefab]); }
Tandrel::SpriteManager* TandrelManagers::SpriteManager() const { return As<Tandrel::SpriteManager>(found_[kSprite]); }
Tandrel::MaterialManager* TandrelManagers::MaterialManager() const {
  return As<Tandrel::MaterialManager>(found_[kMaterial]);
}

Tandrel::LevelManager* TandrelManagers::LevelManager() const {
  return dynamic_cast<Tandrel::LevelManager*>(found_[kLevel]);
}
Tandrel::SystemControlManager* TandrelManagers::SystemControlManager() const {
  return dynamic_cast<Tandrel::SystemControlManager*>(found_[kSystemControl]);
}

}  // namespace Tandrel
