#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Manager asset woken by the registry.
class AudioManager : public engine::CloneableAsset<AudioManager, ScriptableBase> {};

}  // namespace Tandrel
