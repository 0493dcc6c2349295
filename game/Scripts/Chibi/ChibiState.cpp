/*
 * Converts the chibi's state and animation values to text, and state names or numbers back to
 * values.
 */
#include "game/Scripts/Chibi/ChibiState.h"

#include <charconv>

std::string ToString(ChibiState value) {
  switch (value) {
    case ChibiState::Idle: return "Idle";
    case ChibiState::Running: return "Running";
    case ChibiState::Falling: return "Falling";
    case ChibiState::Climbing: return "Climbing";
    case ChibiState::Dead: return "Dead";
  }
  // A value outside the enum prints as its number.
  return std::to_string(static_cast<int32_t>(value));
}

std::string ToString(AnimationType value) {
  switch (value) {
    case AnimationType::Idle: return "Idle";
    case AnimationType::Running: return "Running";
    case AnimationType::Walking: return "Walking";
    case AnimationType::Climb: return "Climb";
  }
  return std::to_string(static_cast<int32_t>(value));
}

// Matches names exactly, case included, then accepts a whole number from 0 to 4: "3" gives
// Climbing, while "5" and "3x" fail and leave out untouched. A new state needs both upper bounds
// raised.
bool ParseChibiState(const std::string& text, ChibiState& out) {
  for (int v = 0; v <= 4; ++v) {
    if (ToString(static_cast<ChibiState>(v)) == text) {
      out = static_cast<ChibiState>(v);
      return true;
    }
  }
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 4) return false;
  out = static_cast<ChibiState>(value);
  return true;
}
