/*
 * Binds the SDL functions at run time, at most once per process. The first Open looks them up by
 * name into one table, and the table or the failure reason stays in a function-local static. Later
 * calls therefore never retry, and callers share the same pointer or get null.
 */
#include "engine/platform/sdl_library.h"

#include "engine/platform/shared_library.h"

namespace engine {
namespace {

// The run-time package's name for the library (SDL 2.0 ABI).
constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
  SdlLibrary functions;
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded l;
  // SharedLibrary has no destructor that closes its handle, so the copied function pointers
  // outlive this local.
  SharedLibrary library(kSoname);
  SdlLibrary& f = l.functions;
  // A failed lookup leaves its slot null and the chain goes on, while the first error is kept; the
  // table is usable only when ok is true.
  library.Find(f.SetHint, "SDL_SetHint")
      .Find(f.InitSubSystem, "SDL_InitSubSystem")
      .Find(f.QuitSubSystem, "SDL_QuitSubSystem")
      .Find(f.GetError, "SDL_GetError")
      .Find(f.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver")
      .Find(f.GetDisplayBounds, "SDL_GetDisplayBounds")
      .Find(f.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds")
      .Find(f.GL_SetAttribute, "SDL_GL_SetAttribute")
      .Find(f.CreateWindow, "SDL_CreateWindow")
      .Find(f.DestroyWindow, "SDL_DestroyWindow")
      .Find(f.GetWindowSize, "SDL_GetWindowSize")
      .Find(f.GetWindowWMInfo, "SDL_GetWindowWMInfo")
      .Find(f.GL_CreateContext, "SDL_GL_CreateContext")
      .Find(f.GL_DeleteContext, "SDL_GL_DeleteContext")
      .Find(f.GL_MakeCurrent, "SDL_GL_MakeCurrent")
      .Find(f.GL_SetSwapInterval, "SDL_GL_SetSwapInterval")
      .Find(f.GL_GetDrawableSize, "SDL_GL_GetDrawableSize")
      .Find(f.GL_GetProcAddress, "SDL_GL_GetProcAddress")
      .Find(f.GL_SwapWindow, "SDL_GL_SwapWindow")
      .Find(f.PollEvent, "SDL_PollEvent")
      .Find(f.OpenAudioDevice, "SDL_OpenAudioDevice")
      .Find(f.PauseAudioDevice, "SDL_PauseAudioDevice")
      .Find(f.CloseAudioDevice, "SDL_CloseAudioDevice");
  l.ok = library.ok();
  l.error = library.error();
  return l;
}

}  // namespace

const SdlLibrary* SdlLibrary::Open(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace engine
