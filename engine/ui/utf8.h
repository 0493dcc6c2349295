/*
 * Decodes UTF-8 one code point per call; the caller must keep the index below the size, since the
 * first byte is read unchecked.
 */
#pragma once
#include <cstdint>
#include <string_view>

namespace engine::utf8 {

// The code point starting at `i`, advancing `i`; a malformed byte reads as U+FFFD.
inline uint32_t Next(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra == 0) {
    ++i;
    return b;
  }
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
  for (int k = 1; k <= extra; ++k) {
    uint8_t c = byte(i + static_cast<size_t>(k));
    if ((c & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh.
      ++i;
      return 0xFFFD;
    }
    // Bytes C3 A9: 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    cp = (cp << 6) | (c & 0x3Fu);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace engine::utf8
