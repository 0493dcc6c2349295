// Kept apart from the rest of the window: the X headers define names (None, Bool, Status, ...)
// that collide with ordinary code.
#include "engine/window/display_watch.h"


#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "engine/platform/log.h"
#include "engine/platform/sdl_library.h"
#include "engine/platform/shared_library.h"

namespace engine {
namespace {

std::atomic<bool> lost{false};
void* display = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
// The X library's calls the watch makes. The window library has the X library open already when
// its window is on X, so this only finds it.
struct XLibrary {
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&XSetIOErrorHandler) SetIOErrorHandler = nullptr;
  decltype(&XSync) Sync = nullptr;

  static const XLibrary* Open() {
    static const XLibrary library = [] {
      XLibrary x;
      SharedLibrary("libX11.so.6")
          .Find(x.SetErrorHandler, "XSetErrorHandler")
          .Find(x.SetIOErrorHandler, "XSetIOErrorHandler")
          .Find(x.Sync, "XSync");
      return x;
    }();
    return library.SetErrorHandler && library.SetIOErrorHandler && library.Sync ? &library : nullptr;
  }
};

int OnError(Display*, XErrorEvent* error) {
  if (!lost.exchange(true))
    LogWarning("Graphics: the window is gone (X error " + std::to_string(error->error_code) + "); quitting");
  return 0;
}

// The connection itself is gone (the game's client killed on the display): the drawing code under
// us cannot go on, so the game ends here. The preferences waiting for their commit are stored and
// save files are replaced whole, so what was saved stays saved; the frame under way is lost.
[[noreturn]] int OnConnectionLost(Display*) {
  CommitBeforeExit();
  std::fputs("trapfall: the connection to the display is lost; quitting (progress up to the last frame is saved)\n",
             stderr);
  std::fflush(stderr);
  std::_Exit(0);
}
#endif

}  // namespace

void DisplayWatch::Start(SDL_Window* window) {
  lost = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  const SdlLibrary* sdl = SdlLibrary::Open();
  if (!window || !sdl) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl->GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const XLibrary* x = XLibrary::Open();
  if (!x) {
    LogWarning("Graphics: the X library could not be found; a lost display ends the game at once");
    return;
  }
  display = info.info.x11.display;
  x->SetErrorHandler(OnError);
  x->SetIOErrorHandler(OnConnectionLost);
#else
  (void)window;
#endif
}

void DisplayWatch::Stop() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display) XLibrary::Open()->Sync(static_cast<Display*>(display), False);
#endif
  display = nullptr;
}

bool DisplayWatch::Lost() { return lost.load(); }

}  // namespace engine
