/*
 * Opens the game's window with an OpenGL context through the SDL library loaded at run time, and
 * feeds its events to the world. Open works in stages (library, video system, window with context,
 * display watch), and when one fails it logs the reason, undoes what was begun and returns false
 * so the game can run headless. Close takes the stages down in reverse and also serves as the
 * clean-up for a failed Open. Fit is the one place where the screen is placed within an area, so
 * drawing and pointer positions agree on the bars.
 */
#include "engine/window/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/platform/sdl_library.h"
#include "engine/window/display_watch.h"
#include "engine/window/event_router.h"

namespace engine {
std::optional<GlProfile> ParseGlProfile(std::string_view name) {
  if (name == "auto") return GlProfile::Auto;
  if (name == "desktop") return GlProfile::Desktop;
  if (name == "es") return GlProfile::Es;
  return std::nullopt;
}

// Reached from the handler for a lost display connection, which may run when no world exists,
// hence the test.
void CommitBeforeExit() {
  if (World::HasCurrent()) World::Current().prefs().Commit();
}

Window::~Window() { Close(); }

bool Window::lost() const { return DisplayWatch::Lost(); }

bool Window::Open(const ScreenProfile& screen, const WindowOptions& options) {
  // A second call while open changes nothing: the new screen and options are ignored.
  if (isOpen()) return true;
  screen_ = screen;
  // Whatever the environment names, the library is asked: it knows every way to a display.
  std::string missing;
  sdl_ = SdlLibrary::Open(&missing);
  if (!sdl_) {
    LogWarning("Graphics: the window library could not be loaded (" + missing + "); running headless");
    return false;
  }
  // Real touches stay touches; the mouse is turned into a finger by the input system.
  sdl_->SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  sdl_->SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  sdl_->SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A Wayland session always has its runtime folder; without one the Wayland library would only
  // print its complaint before the next way is tried. The player's own choice stands.
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (!std::getenv("SDL_VIDEODRIVER") && !(runtimeDir && *runtimeDir)) sdl_->SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (sdl_->InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogWarning(std::string("Graphics: no display (") + sdl_->GetError() + "); running headless");
    return false;
  }
  // From here on Close must balance the InitSubSystem call, so later failures go through it.
  videoStarted_ = true;
  // Without a reachable display SDL falls back on drivers that show nothing: that is no window.
  const char* driver = sdl_->GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    LogWarning("Graphics: the display cannot be reached; running headless");
    Close();
    return false;
  }

  SDL_Rect usable{0, 0, screen.width, screen.height};
  if (sdl_->GetDisplayUsableBounds(0, &usable) != 0) sdl_->GetDisplayBounds(0, &usable);
  const float share = std::clamp(options.desktopShare, 0.1f, 1.0f);
  // The tighter side decides, and the window is never enlarged. A 1000 x 2000 screen on a usable
  // 2000 x 1000 desktop with share 0.9 gives min(1, 1.8, 0.45) = 0.45, so a 450 x 900 window.
  float scale = std::min({1.0f, share * static_cast<float>(usable.w) / static_cast<float>(screen.width),
                          share * static_cast<float>(usable.h) / static_cast<float>(screen.height)});
  // A display reporting an empty area would give a scale of 0; the window then takes the full
  // screen size.
  if (!(scale > 0)) scale = 1;
  const int w = std::max(1, static_cast<int>(std::lround(screen.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(screen.height * scale)));

  // Each try gets a window of its own: the pixel format and the GL library (GLX or EGL) that SDL
  // picks for a window follow the attributes set when it is made.
  std::string failures;
  for (const GlProfile profile : {GlProfile::Desktop, GlProfile::Es}) {
    // Auto tries both in this order; a named profile gets its one try and no fallback.
    if (options.gl != GlProfile::Auto && options.gl != profile) continue;
    const bool es = profile == GlProfile::Es;
    sdl_->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl_->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    sdl_->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    sdl_->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl_->GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = sdl_->CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window_) context_ = sdl_->GL_CreateContext(window_);
    if (context_) {
      profile_ = profile;
      break;
    }
    // The error text is read before the window is destroyed, as later SDL calls may replace it.
    failures += std::string(failures.empty() ? "" : "; ") + (es ? "OpenGL ES 3.0: " : "OpenGL 3.3 core: ") +
                (window_ ? "" : "no window, ") + sdl_->GetError();
    if (window_) sdl_->DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    LogWarning("Graphics: no OpenGL context (" + failures + "); running headless");
    Close();
    return false;
  }
  sdl_->GL_MakeCurrent(window_, context_);
  sdl_->GL_SetSwapInterval(options.vsync ? 1 : 0);
  // Starting the watch also clears the lost flag, so a loss seen by an earlier window does not
  // quit this one.
  DisplayWatch::Start(window_);
  return true;
}

// The order matters: the context goes before its window, and the watch stops before the video
// system shuts down, because stopping syncs over the display connection that system owns. Each
// handle is cleared, so a repeated call finds nothing left to release.
void Window::Close() {
  if (context_) sdl_->GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) sdl_->DestroyWindow(window_);
  window_ = nullptr;
  profile_ = GlProfile::Auto;
  DisplayWatch::Stop();
  if (videoStarted_) sdl_->QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  if (window_) sdl_->GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  if (window_) sdl_->GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void* Window::GetProcAddress(const char* name) const { return sdl_ ? sdl_->GL_GetProcAddress(name) : nullptr; }

void Window::MakeCurrent() {
  if (window_ && context_) sdl_->GL_MakeCurrent(window_, context_);
}

void Window::Swap() {
  // Once the display is lost the window may no longer exist, so nothing more is presented to it.
  if (window_ && !DisplayWatch::Lost()) sdl_->GL_SwapWindow(window_);
}

Rect Window::Fit(const ScreenProfile& screen, Vec2 area) {
  const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
  // A 1000 x 2000 screen in a 1000 x 1000 area gets scale 0.5 and the rectangle (250, 0, 500,
  // 1000). The corner is floored to whole pixels; the size is not rounded.
  const float scale = std::min(area.x / sw, area.y / sh);
  const float fw = sw * scale, fh = sh * scale;
  return {std::floor((area.x - fw) * 0.5f), std::floor((area.y - fh) * 0.5f), fw, fh};
}

Vec2 Window::WindowToScreen(const ScreenProfile& screen, Vec2 windowSize, Vec2 p) {
  const Rect area = Fit(screen, windowSize);
  // In that same area the window point (500, 250) lies 750 from the bottom and becomes (500, 1500)
  // on the screen. Scale 1 stands in for an area without width, which would otherwise divide by
  // zero.
  const float scale = area.w > 0 ? area.w / static_cast<float>(screen.width) : 1;
  const float fromBottom = windowSize.y - p.y;
  return {(p.x - area.x) / scale, (fromBottom - area.y) / scale};
}

Rect Window::ContentRect() const {
  // Measured in drawable pixels, which can outnumber the window units of mouse events on
  // high-density displays.
  return Fit(screen_, {static_cast<float>(drawableWidth()), static_cast<float>(drawableHeight())});
}

void Window::PumpEvents(World& world) {
  if (!window_) return;
  // Tested before polling, so no further input reaches the world once the window is gone.
  if (DisplayWatch::Lost()) {
    world.Quit();
    return;
  }
  auto windowSize = [this] {
    int w = 0, h = 0;
    sdl_->GetWindowSize(window_, &w, &h);
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
  };
  // Read once per pump and again only on a size change, not for every event.
  Vec2 size = windowSize();
  SDL_Event e;
  while (sdl_->PollEvent(&e)) {
    // Points after a resize belong to the new size.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) size = windowSize();
    RouteWindowEvent(e, screen_, size, events_, world);
  }
}

}  // namespace engine
