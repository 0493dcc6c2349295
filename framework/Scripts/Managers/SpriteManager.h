#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Found and published by the registry; carries no content.
class SpriteManager : public engine::CloneableAsset<SpriteManager, ScriptableBase> {};

}  // namespace Tandrel
