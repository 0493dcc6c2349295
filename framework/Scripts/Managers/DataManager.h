#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Manager asset woken by the registry.
class DataManager : public engine::CloneableAsset<DataManager, ScriptableBase> {};

}  // namespace Tandrel
