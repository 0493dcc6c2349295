#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Manager asset woken by the registry.
class PrefabManager : public engine::CloneableAsset<PrefabManager, ScriptableBase> {};

}  // namespace Tandrel
