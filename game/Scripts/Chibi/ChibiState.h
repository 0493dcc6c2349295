#pragma once
#include <cstdint>
#include <string>

enum class ChibiState : int32_t { Idle = 0, Running = 1, Falling = 2, Climbing = 3, Dead = 4 };

// What the animator's "AnimMode" receives.
enum class AnimationType : int32_t { Idle = 0, Running = 1, Walking = 2, Climb = 3 };

std::string ToString(ChibiState value);
std::string ToString(AnimationType value);
// By member name or number; false when the text names neither.
bool ParseChibiState(const std::string& text, ChibiState& out);
