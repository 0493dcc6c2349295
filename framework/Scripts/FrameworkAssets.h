#pragma once
#include <nlohmann/json_fwd.hpp>

#include "engine/render/material.h"

namespace engine {
class AssetTypes;
}

namespace Tandrel {

// Makes the framework's data-asset types known to the resources, by the "type" their files name.
void RegisterFrameworkAssets(engine::AssetTypes& types);

// A material as data files give it: {"name", "color": "#RRGGBB[AA]", "emissionColor"}; throws on a bad one.
engine::MaterialPtr ReadMaterial(const nlohmann::json& json);

}  // namespace Tandrel
