/*
 * Picks the folders for designer data and fonts, falling back to paths fixed at build time.
 * Nothing is cached: each call of a folder function reads its environment variable again, and
 * looks for an installation only when that is unset or empty.
 */
#include "engine/platform/shipped_files.h"

#include <cstdlib>
#include <system_error>

#ifndef TRAPFALL_DATA_FROM_BIN
#error "TRAPFALL_DATA_FROM_BIN: the installed data folder, relative to the folder of the executables"
#endif

namespace engine {
namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::optional<std::filesystem::path> InstalledDataFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::nullopt;
  // Normalising only edits the text: /usr/games joined with ../share/games/trapfall becomes
  // /usr/share/games/trapfall.
  const std::filesystem::path data = (self.parent_path() / TRAPFALL_DATA_FROM_BIN).lexically_normal();
  // A build tree has executables but no data folder beside them.
  if (!std::filesystem::is_directory(data / "resources", ec)) return std::nullopt;
  return data;
}

std::filesystem::path ResourcesFolder() {
  // An override is returned as it stands, without a check that the folder exists.
  if (const char* env = NonEmptyEnv("TRAPFALL_RESOURCES")) return env;
  if (auto data = InstalledDataFolder()) return *data / "resources";
  return TRAPFALL_RESOURCES_DIR;
}

std::filesystem::path FontFolder() {
  if (const char* env = NonEmptyEnv("TRAPFALL_FONT_DIR")) return env;
  if (auto data = InstalledDataFolder()) return *data / "fonts";
  return TRAPFALL_SYSTEM_FONT_DIR;
}

}  // namespace engine
