#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// The keys the game and its tools read. Letters and digits as on the keyboard's main block.
enum class KeyCode : int {
  None = 0,
  Backspace, Tab, Return, Escape, Space, Delete,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  UpArrow, DownArrow, RightArrow, LeftArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Count
};

// A key as the window reports it: its character for printable keys (letters in either case,
// digits, space, return, escape, backspace, tab, delete), otherwise bit 30 plus the key's USB HID
// usage (arrows, F1-F12, modifiers). None for anything else.
KeyCode KeyCodeFromOs(int32_t osKey);
std::string_view KeyName(KeyCode key);

}  // namespace engine
