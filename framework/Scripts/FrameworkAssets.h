#pragma once

namespace engine {
class AssetTypes;
}

namespace Tandrel {

// Makes the framework's data-asset types known to the resources, by the "type" their files name.
void RegisterFrameworkAssets(engine::AssetTypes& types);

}  // namespace Tandrel
