#pragma once
#include <string>

#include <SDL2/SDL.h>

// Declared in SDL_syswm.h, which brings the X headers along; only the display watch needs those.
struct SDL_SysWMinfo;

namespace engine {

// The window and sound library, opened the first time a window or a sound device is wanted: a
// headless run never maps it (nor the display, GL and sound server libraries it pulls in), which
// keeps start-up short and memory small. The functions the engine calls, by their SDL names.
struct SdlLibrary {
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
  decltype(&SDL_GetDisplayBounds) GetDisplayBounds = nullptr;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
  decltype(&SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
  decltype(&SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&SDL_GetWindowSize) GetWindowSize = nullptr;
  SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
  decltype(&SDL_GL_CreateContext) GL_CreateContext = nullptr;
  decltype(&SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
  decltype(&SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
  decltype(&SDL_GL_SetSwapInterval) GL_SetSwapInterval = nullptr;
  decltype(&SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
  decltype(&SDL_GL_GetProcAddress) GL_GetProcAddress = nullptr;
  decltype(&SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_RWFromFile) RWFromFile = nullptr;
  // Null in a library older than this call.
  decltype(&SDL_OpenURL) OpenURL = nullptr;

  // The library, opened on the first call under the first of its names that loads (or the one
  // $TRAPFALL_SDL_LIBRARY gives); null when none is installed or lacks a function, with the
  // reason in `error` (the same reason on every call).
  static const SdlLibrary* Open(std::string* error = nullptr);
  // The library if a window or a sound device opened it already; never opens it.
  static const SdlLibrary* IfOpen();
};

}  // namespace engine
