#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Manager asset woken by the registry.
class ParticleManager : public engine::CloneableAsset<ParticleManager, ScriptableBase> {};

}  // namespace Tandrel
