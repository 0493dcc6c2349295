#pragma once
#include <memory>

#include "engine/render/render_backend.h"

namespace engine {

class Window;

// Draws frames with desktop OpenGL 3.3 core or OpenGL ES 3.0 into the window: one lit shader for
// the primitives (instanced per kind), unlit blended triangles for lines and particles, then the
// interface on top.
class GlBackend final : public RenderBackend {
 public:
  // None, after one log line, when the window's context cannot run the renderer.
  static std::unique_ptr<GlBackend> Create(std::shared_ptr<Window> window);
  ~GlBackend() override;

  const char* name() const override { return "gl"; }
  // Until the window goes away under the game: drawing into a vanished window crashes the driver.
  bool draws() const override;
  void Draw(const FrameData& frame) override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void Present() override;

  struct State;

 private:
  explicit GlBackend(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace engine
