#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/vec.h"
#include "engine/platform/screen.h"

struct SDL_Window;

namespace engine {

struct SdlLibrary;

class World;

// Which OpenGL the window's context speaks: desktop 3.3 core or ES 3.0 (a phone's). Auto takes
// the desktop one where it can be made, else ES.
enum class GlProfile { Auto, Desktop, Es };
// "auto", "desktop" or "es"; none for any other word.
std::optional<GlProfile> ParseGlProfile(std::string_view name);

struct WindowOptions {
  std::string title = "Trapfall";
  GlProfile gl = GlProfile::Auto;
  bool vsync = true;
  // The window takes at most this share of the desktop's usable width and height.
  float desktopShare = 0.9f;
};

// What the window reports besides focus and close, in device screen pixels (origin bottom-left).
// The window system points these at the world's input; unset ones are dropped.
struct WindowEvents {
  // button 0 left, 1 right, 2 middle
  std::function<void(int button, bool pressed, Vec2 point)> mouseButton;
  std::function<void(Vec2 point)> mouseMove;
  // phase 0 began, 1 moved, 3 ended, 4 cancelled
  std::function<void(int64_t finger, int phase, Vec2 point)> touch;
  // key: the key's character or code as the OS names it (letters lower case)
  std::function<void(int key, bool pressed)> key;
};

// The game's window and its OpenGL context (desktop 3.3 core or ES 3.0). Portrait, sized from the
// device profile and scaled down to fit the desktop. Events are read once per frame.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False, after one log line, when there is no display or no context of the profile asked for.
  bool Open(const ScreenProfile& screen, const WindowOptions& options);
  void Close();
  bool isOpen() const { return window_ != nullptr; }
  // The context made: Desktop or Es (Auto while closed).
  GlProfile glProfile() const { return profile_; }

  // Drawable size in window pixels.
  int drawableWidth() const;
  int drawableHeight() const;
  // Where the device's screen sits in the drawable area: its proportions kept, centred, with bars
  // beside or above it when the window was resized to other proportions. Origin bottom-left.
  Rect ContentRect() const;

  void* GetProcAddress(const char* name) const;
  void MakeCurrent();
  void Swap();

  // Reads every pending OS event: close quits the world, focus changes reach the world's
  // components, pointer, touch and key events go to `events`.
  void PumpEvents(World& world);
  // The window or the display went away under the game; the next pump quits the world.
  bool lost() const;
  WindowEvents& events() { return events_; }

  // The device screen fitted into an area of `areaSize`: proportions kept, centred, origin bottom-left.
  static Rect Fit(const ScreenProfile& screen, Vec2 areaSize);
  // A window point (from the top-left, in an area of `windowSize`) as device screen pixels
  // (origin bottom-left); points on the bars fall outside the screen.
  static Vec2 WindowToScreen(const ScreenProfile& screen, Vec2 windowSize, Vec2 windowPoint);

 private:
  const SdlLibrary* sdl_ = nullptr;  // opened with the first window
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  ScreenProfile screen_;
  GlProfile profile_ = GlProfile::Auto;
  WindowEvents events_;
  bool videoStarted_ = false;
};

}  // namespace engine
