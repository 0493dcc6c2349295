#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Manager asset woken by the registry.
class MaterialManager : public engine::CloneableAsset<MaterialManager, ScriptableBase> {};

}  // namespace Tandrel
