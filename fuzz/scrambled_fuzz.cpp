// Scrambled save text: Base64 of UTF-8 with every UTF-16 unit shifted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Scripts/JsonHelper.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

using Tandrel::DataManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string password = DataManager::kDefaultPassword;

  // As a scrambled file: unscrambled, then read as the saved game.
  if (std::optional<std::string> plain = DataManager::Unscramble(input, password)) {
    (void)Tandrel::JsonHelper::FromJson<GameData>(*plain);
    // What unscrambles scrambles back to the same text, up to Base64 blanks.
    if (DataManager::Unscramble(DataManager::Scramble(*plain, password), password) != plain) __builtin_trap();
  }

  // As a text to scramble: printable ASCII always comes back unchanged.
  bool printable = true;
  for (char c : input) printable = printable && c >= 0x20 && c < 0x7F;
  std::string scrambled = DataManager::Scramble(input, password);
  std::optional<std::string> back = DataManager::Unscramble(scrambled, password);
  if (printable && back != std::optional<std::string>(std::string(input))) __builtin_trap();
  return 0;
}
