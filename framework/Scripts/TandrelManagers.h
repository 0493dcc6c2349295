#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "framework/Scripts/ScriptableBase.h"

class MoneyManager;

namespace Tandrel {

class AudioManager;
class ColorManager;
class DataManager;
class GameManager;
class LevelManager;
class MaterialManager;
class ParticleManager;
class PrefabManager;
class SpriteManager;
class SystemControlManager;

// The manager registry: loads the manager assets, wakes them in a fixed order and hands them out.
class TandrelManagers : public engine::Component {
 public:
  static TandrelManagers* Instance();

  std::vector<ScriptableBase*> managers;
  engine::Ref<GameManager> gameManager;

  // Typed views of the found assets (none when no asset matched). Each is defined beside its class;
  // the money manager is the game's own asset, named here only, so its view is made where the game
  // uses it.
  Tandrel::AudioManager* AudioManager() const;
  Tandrel::ColorManager* ColorManager() const;
  Tandrel::DataManager* DataManager() const;
  Tandrel::LevelManager* LevelManager() const;
  Tandrel::ParticleManager* ParticleManager() const;
  Tandrel::PrefabManager* PrefabManager() const;
  Tandrel::SpriteManager* SpriteManager() const;
  Tandrel::SystemControlManager* SystemControlManager() const;
  Tandrel::MaterialManager* MaterialManager() const;
  template <class Money = ::MoneyManager>
  Money* MoneyManager() const {
    return dynamic_cast<Money*>(Manager(kMoney));
  }

  void Init();
  void WakeUp();

  static constexpr const char* kManagersFolder = "ScriptableManagers";

  // The kinds in wake order; the asset names are matched against these texts.
  enum Kind { kAudio, kColor, kData, kLevel, kParticle, kPrefab, kSprite, kSystemControl, kMaterial, kMoney, kKinds };
  static const char* KindText(Kind kind);
  ScriptableBase* Manager(Kind kind) const { return found_[kind]; }

 private:
  void SetManagers();
  void AttachAnalytics();

  static inline engine::Ref<TandrelManagers> instance;
  ScriptableBase* found_[kKinds] = {};
};

}  // namespace Tandrel
