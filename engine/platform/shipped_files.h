#pragma once
#include <filesystem>
#include <optional>

namespace engine {

// Where the files the game ships with are read from. Each folder is, in order: its environment
// override, the data folder of an installed game (found from the running executable, so a moved
// installation still finds its own files), then the development tree.

// The installed data folder (<prefix>/share/games/trapfall beside <prefix>/games/trapfall), none
// when the executable does not run from an installation.
std::optional<std::filesystem::path> InstalledDataFolder();

// The designer data: $TRAPFALL_RESOURCES, else <data folder>/resources, else the source tree's.
std::filesystem::path ResourcesFolder();

// The font's faces: $TRAPFALL_FONT_DIR, else <data folder>/fonts, else the system's DejaVu folder.
std::filesystem::path FontFolder();

}  // namespace engine
