/*
 * Translates the window's key numbers into KeyCode values, and KeyCode values into printable
 * names. Both directions lean on the order of the enum: letters, digits and function keys are
 * reached by adding an offset to the first of their run, and names come from a table indexed by
 * the enum value. Unknown input gives None instead of an error.
 */
#include "engine/input/key_code.h"

#include <array>

namespace engine {

KeyCode KeyCodeFromOs(int32_t k) {
  auto offset = [](KeyCode first, int32_t n) { return static_cast<KeyCode>(static_cast<int>(first) + n); };
  if (k >= 'a' && k <= 'z') return offset(KeyCode::A, k - 'a');
  if (k >= 'A' && k <= 'Z') return offset(KeyCode::A, k - 'A');
  if (k >= '0' && k <= '9') return offset(KeyCode::Alpha0, k - '0');
  switch (k) {
    case '\b': return KeyCode::Backspace;
    case '\t': return KeyCode::Tab;
    case '\r':
    case '\n': return KeyCode::Return;
    case 27: return KeyCode::Escape;
    case ' ': return KeyCode::Space;
    case 127: return KeyCode::Delete;
    default: break;
  }
  constexpr int32_t kUsage = 1 << 30;
  if ((k & kUsage) == 0) return KeyCode::None;
  // Bit 30 plus 0x3C leaves 0x3C here, two past 0x3A, which gives F3.
  int32_t usage = k & ~kUsage;
  if (usage >= 0x3A && usage <= 0x45) return offset(KeyCode::F1, usage - 0x3A);
  switch (usage) {
    case 0x4F: return KeyCode::RightArrow;
    case 0x50: return KeyCode::LeftArrow;
    case 0x51: return KeyCode::DownArrow;
    case 0x52: return KeyCode::UpArrow;
    case 0xE0: return KeyCode::LeftControl;
    case 0xE1: return KeyCode::LeftShift;
    case 0xE2: return KeyCode::LeftAlt;
    case 0xE4: return KeyCode::RightControl;
    case 0xE5: return KeyCode::RightShift;
    case 0xE6: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

std::string_view KeyName(KeyCode key) {
  // Keep the names in enum order: an extra one fails to compile, but a missing one only shifts its
  // successors and leaves the last name empty.
  static constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kNames = {
      "None", "Backspace", "Tab", "Return", "Escape", "Space", "Delete",
      "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
      "U", "V", "W", "X", "Y", "Z",
      "UpArrow", "DownArrow", "RightArrow", "LeftArrow",
      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
      "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt"};
  // A negative value becomes a huge unsigned index, so the single upper bound test covers both
  // ends.
  auto i = static_cast<size_t>(key);
  return i < kNames.size() ? kNames[i] : "None";
}

}  // namespace engine
