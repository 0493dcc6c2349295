#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

// The run-time package's name for the library (SDL 2.0 ABI).
constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
  SdlLibrary functions;
  bool ok = false;
  std::string error;
};

template <typename F>
bool Find(void* handle, F& out, const char* name, std::string& error) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  if (!out && error.empty()) error = std::string(kSoname) + " has no " + name;
  return out != nullptr;
}

Loaded Load() {
  Loaded l;
  // Kept open for the life of the process: the display and sound threads it starts run its code.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    l.error = why ? why : std::string(kSoname) + " cannot be opened";
    return l;
  }
  SdlLibrary& f = l.functions;
  std::string& e = l.error;
  bool ok = Find(handle, f.SetHint, "SDL_SetHint", e);
  ok &= Find(handle, f.InitSubSystem, "SDL_InitSubSystem", e);
  ok &= Find(handle, f.QuitSubSystem, "SDL_QuitSubSystem", e);
  ok &= Find(handle, f.GetError, "SDL_GetError", e);
  ok &= Find(handle, f.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver", e);
  ok &= Find(handle, f.GetDisplayBounds, "SDL_GetDisplayBounds", e);
  ok &= Find(handle, f.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds", e);
  ok &= Find(handle, f.GL_SetAttribute, "SDL_GL_SetAttribute", e);
  ok &= Find(handle, f.CreateWindow, "SDL_CreateWindow", e);
  ok &= Find(handle, f.DestroyWindow, "SDL_DestroyWindow", e);
  ok &= Find(handle, f.GetWindowSize, "SDL_GetWindowSize", e);
  ok &= Find(handle, f.GetWindowWMInfo, "SDL_GetWindowWMInfo", e);
  ok &= Find(handle, f.GL_CreateContext, "SDL_GL_CreateContext", e);
  ok &= Find(handle, f.GL_DeleteContext, "SDL_GL_DeleteContext", e);
  ok &= Find(handle, f.GL_MakeCurrent, "SDL_GL_MakeCurrent", e);
  ok &= Find(handle, f.GL_SetSwapInterval, "SDL_GL_SetSwapInterval", e);
  ok &= Find(handle, f.GL_GetDrawableSize, "SDL_GL_GetDrawableSize", e);
  ok &= Find(handle, f.GL_GetProcAddress, "SDL_GL_GetProcAddress", e);
  ok &= Find(handle, f.GL_SwapWindow, "SDL_GL_SwapWindow", e);
  ok &= Find(handle, f.PollEvent, "SDL_PollEvent", e);
  ok &= Find(handle, f.OpenAudioDevice, "SDL_OpenAudioDevice", e);
  ok &= Find(handle, f.PauseAudioDevice, "SDL_PauseAudioDevice", e);
  ok &= Find(handle, f.CloseAudioDevice, "SDL_CloseAudioDevice", e);
  l.ok = ok;
  return l;
}

}  // namespace

const SdlLibrary* SdlLibrary::Open(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace engine
