#pragma once
#include <filesystem>
#include <optional>

namespace app::simulate {

// Fills a worker's empty data folder so that its game opens on `level`, written through the game's own
// preference and save-file classes so the files stay the game's.
//
// With `after` (the data folder of the game that played the level before), the folder holds what a
// player has on pressing Next there: that game's preferences and unlocked trap kinds, the start money,
// an empty trap field. Without it, a fresh player's folder that opens on `level`.
// False (and a message on stderr) when the folder could not be written.
bool WriteStartState(const std::filesystem::path& dataDir, int level,
                     const std::optional<std::filesystem::path>& after,
                     const std::optional<std::filesystem::path>& resources);

}  // namespace app::simulate
