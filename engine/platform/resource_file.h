#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Reads a whole resource file (a level, a language, a manager, a font, a sound): the one way the
// game reads what it ships with. With the window library loaded it goes through the library's file
// streams, which on a phone also reach the assets inside the installed package; otherwise (a
// headless run, which never loads the library) straight from disk. None when the file cannot be
// read, or is not a plain file.
std::optional<std::string> ReadResourceFile(const std::filesystem::path& file);

// The plain-disk reader alone.
std::optional<std::string> ReadDiskFile(const std::filesystem::path& file);

}  // namespace engine
