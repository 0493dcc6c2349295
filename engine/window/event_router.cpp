/*
 * Turns one SDL event into a call on the game's side. Quit, focus and background changes go
 * straight to the world, while mouse, finger and key events go to the callbacks in `to`. An input
 * event whose callback is unset is dropped, since calling an empty std::function throws. Nothing
 * is kept between events, so the caller must pass the window size that holds for this one.
 */
#include "engine/window/event_router.h"

#include <SDL2/SDL.h>

#include "engine/core/world.h"
#include "engine/window/window.h"

namespace engine {
namespace {

// The library numbers fingers per touch device; two devices may both have a finger 0.
int64_t FingerKey(const SDL_TouchFingerEvent& f) {
  // The device id is mixed in from bit 40 up: finger 0 gets 1 << 40 on device 1 and 2 << 40 on
  // device 2. The shift is done unsigned because ids are signed.
  return static_cast<int64_t>(static_cast<uint64_t>(f.fingerId) ^ (static_cast<uint64_t>(f.touchId) << 40));
}

void RouteWindowChange(const SDL_WindowEvent& e, World& world) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      world.Quit();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      world.SetApplicationFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      world.SetApplicationFocus(false);
      break;
    // A minimised window is a game in the background, as a phone's home button makes it.
    case SDL_WINDOWEVENT_MINIMIZED:
      world.SetInBackground(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      world.SetInBackground(false);
      break;
    default:
      break;
  }
}

}  // namespace

void RouteWindowEvent(const SDL_Event& e, const ScreenProfile& screen, Vec2 windowSize, const WindowEvents& to,
                      World& world) {
  switch (e.type) {
    case SDL_QUIT:
      world.Quit();
      break;
    case SDL_APP_TERMINATING:
      world.Quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      world.SetInBackground(true);
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      world.SetInBackground(false);
      break;
    case SDL_WINDOWEVENT:
      RouteWindowChange(e.window, world);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || !to.mouseButton) break;
      // Every button besides left and right counts as 2, side buttons as well as the middle one.
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      to.mouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                     Window::WindowToScreen(screen, windowSize,
                                            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !to.mouseMove) break;
      to.mouseMove(Window::WindowToScreen(screen, windowSize,
                                          {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !to.touch) break;
      // Only 0, 1 and 3 are sent from here.
      const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 3;
      // Finger points come as shares of the window.
      const Vec2 point{e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y};
      // A finger at (0.5, 0.25) of a 400 x 800 window is the window point (200, 200), measured
      // from the top-left like a mouse point.
      to.touch(FingerKey(e.tfinger), phase, Window::WindowToScreen(screen, windowSize, point));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats of a held key are dropped, so holding it gives one press and one release.
      if (e.key.repeat || !to.key) break;
      to.key(static_cast<int>(e.key.keysym.sym), e.type == SDL_KEYDOWN);
      break;
    default:
      break;
  }
}

}  // namespace engine
