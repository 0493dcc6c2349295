#pragma once

struct SDL_Window;

namespace engine {

// Watches the display a window lives on for the errors that mean the window or the connection is
// gone (the window destroyed or killed under the game). By default the X library prints such an
// error and exits with status 1; a game whose window vanished should rather quit as a close does,
// with its progress saved and status 0: a destroyed window quits at the next frame, a lost
// connection at once. The library calls its handlers with no way to reach the window, hence one
// watch for the process.
// Stores the preferences still waiting for their commit, before the process ends at once.
void CommitBeforeExit();

struct DisplayWatch {
  // Takes over the display's error handlers; nothing on other video systems.
  static void Start(SDL_Window* window);
  // Takes the errors still on their way while the handlers listen, before the video system puts
  // the library's own (which exit) back.
  static void Stop();
  static bool Lost();
};

}  // namespace engine
