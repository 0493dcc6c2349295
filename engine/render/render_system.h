#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/camera_view.h"
#include "engine/render/frame.h"
#include "engine/render/render_backend.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_layer.h"

namespace engine {

class ParticleSystem;
class Renderer;
class World;

// Draws the world once per frame (step 5, after LateUpdate and after every other system's Render)
// through its backend, and steps particle effects after Update. Headless by default.
class RenderSystem : public System {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  static RenderSystem* Of(World& world);
  // Renders after the systems that prepare what is drawn (the interface builds its list first).
  int Priority() const override { return 1000; }
  void AfterUpdate(float deltaTime, float unscaledDeltaTime) override;
  void Render() override;

  // backend
  bool headless() const { return !backend_->draws(); }
  const char* backendName() const { return backend_->name(); }
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }

  // what is drawn
  using CameraSource = std::function<void(std::vector<CameraView>&)>;
  // Lists the cameras to draw this frame instead of the world's enabled cameras (none: only the
  // interface over a cleared screen).
  void SetCameraSource(CameraSource source) { cameraSource_ = std::move(source); }
  void SetUiSource(UiSource source) { uiSource_ = std::move(source); }
  Lighting& lighting() { return frame_.lighting; }
  // Colour of the screen behind everything when no camera clears it.
  Color clearColor{0.53f, 0.81f, 0.98f, 1};

  // Builds this frame's draw lists as a drawing backend gets them (tests and benchmarks use it too).
  const FrameData& BuildFrame();
  int64_t framesDrawn() const { return framesDrawn_; }

  // pictures: what a view sees, drawn once into the picture atlas under a name that interface
  // images show as their sprite (drawn frames only). Asking again for a name draws it afresh in
  // its old place. False when the atlas has no room left.
  bool RequestPicture(const std::string& name, CameraView view, int width, int height);

  // screenshots (drawn frames only: headless, a request is dropped with one log line)
  Screenshot& screenshots() { return screenshots_; }
  void RequestScreenshot(std::filesystem::path path) { screenshots_.Request(std::move(path)); }

  // registries, kept by the components themselves while they are enabled
  void Add(Renderer& renderer);
  void Remove(Renderer& renderer);
  void AddParticles(ParticleSystem& particles);
  void RemoveParticles(ParticleSystem& particles);
  size_t rendererCount() const { return renderers_.size(); }

 private:
  World& world_;
  std::unique_ptr<RenderBackend> backend_;
  CameraSource cameraSource_;
  UiSource uiSource_;
  std::vector<CameraView> cameras_;
  FrameData frame_;
  Screenshot screenshots_;
  std::vector<uint8_t> pixels_;
  std::vector<Renderer*> renderers_;
  std::vector<ParticleSystem*> particles_;
  struct Picture {
    std::string name;
    CameraView view;
    bool drawn = false;
  };
  std::vector<Picture> pictures_;
  std::vector<size_t> picturesInFrame_;
  // Shelf packing of the atlas: the current shelf's left edge, its bottom and its height.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int64_t framesDrawn_ = 0;
  bool warnedHeadlessScreenshot_ = false;
};

}  // namespace engine
