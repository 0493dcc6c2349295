#pragma once
#include "engine/math/vec.h"
#include "engine/platform/screen.h"

union SDL_Event;

namespace engine {

class World;
struct WindowEvents;

// One event of the window library as the game takes it. Mouse points and finger points both go
// through Window::WindowToScreen, so a press lands on the same spot of the device screen whichever
// way it came, bars and all. Touches the library makes up from the mouse, and mouse events it
// makes up from touches, are dropped: each press arrives once. Going to the background (about to,
// done, or the window minimised) and coming back reach the world once each, however many of the
// library's events announce them.
// `windowSize`: the window's size in the units of its mouse events.
void RouteWindowEvent(const SDL_Event& event, const ScreenProfile& screen, Vec2 windowSize, const WindowEvents& to,
                      World& world);

}  // namespace engine
