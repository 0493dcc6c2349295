#pragma once

namespace engine {
class AssetTypes;
}

// Makes the game's data-asset types known to the resources: "LevelDataSO" (a wave) and "MoneyManager".
void RegisterGameAssets(engine::AssetTypes& types);
