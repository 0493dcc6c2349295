/*
 * Moves a world from headless to windowed drawing and back: the window opens first, the backend is
 * built on it, then the render system takes ownership.
 */
#include "engine/render/graphics.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/window/window_system.h"

namespace engine {

bool EnableGraphics(World& world, const GraphicsOptions& options) {
  auto* render = RenderSystem::Of(world);
  auto* windows = WindowSystem::Of(world);
  if (!render || !windows) return false;
  // Already drawing counts as success, so a repeated call returns here and ignores its options.
  if (!render->headless()) return true;
  Window& window = windows->window();
  if (!window.Open(world.screen(), options.window)) return false;
  auto backend = GlBackend::Create(windows->sharedWindow());
  if (!backend) {
    // Undoes the Open above, so failure leaves no window without a renderer.
    window.Close();
    return false;
  }
  render->SetBackend(std::move(backend));
  // Sound comes with the window: a run that fell back to headless stays silent, as one asked to.
  if (options.audio)
    if (auto* audio = AudioSystem::Of(world)) audio->OpenDevice();
  if (options.screenshotDir) render->screenshots().Every(options.screenshotEvery, *options.screenshotDir);
  return true;
}

void DisableGraphics(World& world) {
  // The backend is dropped first, while the window it draws into is still open.
  if (auto* render = RenderSystem::Of(world)) render->SetBackend(nullptr);
  if (auto* windows = WindowSystem::Of(world)) windows->window().Close();
}

}  // namespace engine
