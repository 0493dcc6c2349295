#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Found and published by the registry; carries no content.
class ColorManager : public engine::CloneableAsset<ColorManager, ScriptableBase> {};

}  // namespace Tandrel
