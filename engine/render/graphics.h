#pragma once
#include <filesystem>
#include <optional>

#include "engine/window/window.h"

namespace engine {

class World;

struct GraphicsOptions {
  WindowOptions window;
  // Also open the sound device.
  bool audio = true;
  // A PNG of every `screenshotEvery`-th frame goes into this folder.
  std::optional<std::filesystem::path> screenshotDir;
  int screenshotEvery = 30;
};

// Opens the portrait window with the GL renderer and, if asked, the sound device. Without a display
// or an OpenGL context of the profile asked for the world stays headless (one log line says why)
// and false is returned; sound is opened either way when asked for.
bool EnableGraphics(World& world, const GraphicsOptions& options = {});

// Back to headless drawing; closes the window.
void DisableGraphics(World& world);

}  // namespace engine
