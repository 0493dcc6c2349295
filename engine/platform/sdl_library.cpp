/*
 * Opens SDL at run time and hands out one table of its functions for the whole process. The first
 * call of Open runs Load, which tries the candidate names in turn and keeps the first library that
 * has every required function. The result, good or bad, sits in a static and is not worked out
 * again. IfOpen reads a separate atomic pointer that Open sets only on success, so asking through
 * it never causes a load.
 */
#include "engine/platform/sdl_library.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#include "engine/platform/shared_library.h"

namespace engine {
namespace {

// The names the library goes by (SDL 2.0 ABI): the run-time package's, the development link's and
// the bare one a phone package ships. $TRAPFALL_SDL_LIBRARY names another (a path or a name).
std::vector<std::string> Candidates() {
  // A named library stands alone: if it fails, the usual names are not tried. Set but empty counts
  // as unset.
  if (const char* named = std::getenv("TRAPFALL_SDL_LIBRARY"); named && *named) return {named};
  return {"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"};
}

struct Loaded {
  SdlLibrary functions;
  bool ok = false;
  std::string error;
};

std::atomic<const SdlLibrary*> opened{nullptr};

Loaded Load() {
  Loaded l;
  std::string tried;
  for (const std::string& name : Candidates()) {
    // This wrapper goes away at the end of each turn, but the library stays mapped, so the copied
    // pointers remain valid.
    SharedLibrary library(name.c_str());
    SdlLibrary& f = l.functions;
    // Clears what an earlier candidate filled in before it turned out to lack something, so that
    // one table never mixes two libraries.
    f = {};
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
        .Find(f.CloseAudioDevice, "SDL_CloseAudioDevice")
        .Find(f.RWFromFile, "SDL_RWFromFile");
    // Younger than the rest (2.0.14): without it addresses go to the system's opener program.
    library.FindOptional(f.OpenURL, "SDL_OpenURL");
    if (library.ok()) {
      l.ok = true;
      return l;
    }
    tried += (tried.empty() ? "" : "; ") + library.error();
  }
  l.functions = {};
  l.error = tried;
  return l;
}

}  // namespace

const SdlLibrary* SdlLibrary::Open(std::string* error) {
  // Initialised once even when threads arrive together; changing the environment variable
  // afterwards has no effect.
  static const Loaded loaded = Load();
  if (!loaded.ok && error) *error = loaded.error;
  if (loaded.ok) opened.store(&loaded.functions);
  return loaded.ok ? &loaded.functions : nullptr;
}

const SdlLibrary* SdlLibrary::IfOpen() { return opened.load(); }

}  // namespace engine
