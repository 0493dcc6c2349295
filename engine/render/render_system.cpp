/*
 * Keeps lists of the registered renderers and particle effects and turns them, once per frame,
 * into draw lists for a backend. AfterUpdate steps the effects. Render then has BuildFrame gather
 * the cameras and the pictures still to be drawn, order them by depth and fill one pass for each,
 * before the backend draws, is read for a screenshot if one is due, and presents. With a backend
 * that does not draw, Render stops before anything is built. A component stores its own place in
 * the list, with -1 for not registered, so the list and that index must change together.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/camera/camera_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Depth is cleared for every flag but Nothing, colour only for SolidColor.
CameraView ViewOf(const Camera& c) {
  CameraView v;
  v.view = c.worldToCameraMatrix();
  v.projection = c.projectionMatrix();
  v.viewport = c.rect();
  v.background = c.backgroundColor();
  v.clearColor = c.clearFlags() == CameraClearFlags::SolidColor;
  v.clearDepth = c.clearFlags() != CameraClearFlags::Nothing;
  v.cullingMask = c.cullingMask();
  v.depth = c.depth();
  v.overInterface = c.drawOverInterface();
  return v;
}

// Copies no vertices: the frame points into the interface's draw list, so that list must stay
// unchanged until the backend has drawn.
bool WorldInterface(World& world, UiFrame& frame) {
  auto* ui = UiSystem::Of(world);
  if (!ui) return false;
  const UiDrawList& list = ui->drawList();
  frame.vertices = list.vertices().data();
  frame.vertexCount = list.vertices().size();
  frame.atlas = list.atlasPixels();
  frame.atlasWidth = list.atlasWidth();
  frame.atlasHeight = list.atlasHeight();
  frame.atlasVersion = list.atlasVersion();
  return true;
}

}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world), backend_(std::make_unique<HeadlessBackend>()) {}

RenderSystem::~RenderSystem() {
  // Components outliving the system (torn down later) must not reach back into it.
  for (Renderer* r : renderers_) r->registryIndex_ = -1;
  for (ParticleSystem* p : particles_) p->particleIndex_ = -1;
}

RenderSystem* RenderSystem::Of(World& world) { return world.GetSystem<RenderSystem>(); }

// Null brings back the headless backend, so backend_ can be used everywhere without a null check.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

void RenderSystem::Add(Renderer& r) {
  if (r.registryIndex_ >= 0) return;
  r.registryIndex_ = static_cast<int>(renderers_.size());
  renderers_.push_back(&r);
}

void RenderSystem::Remove(Renderer& r) {
  if (r.registryIndex_ < 0) return;
  auto i = static_cast<size_t>(r.registryIndex_);
  // Swap-remove keeps removal constant-time; drawing order among renderers does not matter
  // (depth decides), except for transparent ones, which are sorted.
  renderers_[i] = renderers_.back();
  renderers_[i]->registryIndex_ = static_cast<int>(i);
  renderers_.pop_back();
  // Must come after the moved entry gets its index: when r is itself the last entry, that line
  // writes i into r, and only this one marks it as gone.
  r.registryIndex_ = -1;
}

void RenderSystem::AddParticles(ParticleSystem& p) {
  if (p.particleIndex_ >= 0) return;
  p.particleIndex_ = static_cast<int>(particles_.size());
  particles_.push_back(&p);
}

void RenderSystem::RemoveParticles(ParticleSystem& p) {
  if (p.particleIndex_ < 0) return;
  auto i = static_cast<size_t>(p.particleIndex_);
  particles_[i] = particles_.back();
  particles_[i]->particleIndex_ = static_cast<int>(i);
  particles_.pop_back();
  p.particleIndex_ = -1;
}

// Pictures are packed left to right on shelves as high as their tallest picture. On an empty shelf
// a 100x50 picture takes x 0 to 100, and the next starts at x 102 because of the gap.
bool RenderSystem::RequestPicture(const std::string& name, CameraView view, int width, int height) {
  constexpr int kAtlas = FrameData::kPictureAtlasSize, kGap = 2;
  if (width <= 0 || height <= 0 || width > kAtlas || height > kAtlas) return false;
  Picture* picture = nullptr;
  for (Picture& p : pictures_)
    if (p.name == name) picture = &p;
  Rect pixels;
  // The old place is kept only if it is large enough both ways; otherwise the picture is packed
  // like a new one.
  if (picture && picture->view.picturePixels.w >= static_cast<float>(width) &&
      picture->view.picturePixels.h >= static_cast<float>(height)) {
    pixels = picture->view.picturePixels;
  } else {
    if (shelfX_ + width > kAtlas) {
      shelfX_ = 0;
      shelfY_ += shelfHeight_ + kGap;
      shelfHeight_ = 0;
    }
    if (shelfY_ + height > kAtlas) return false;
    pixels = {static_cast<float>(shelfX_), static_cast<float>(shelfY_), static_cast<float>(width),
              static_cast<float>(height)};
    shelfX_ += width + kGap;
    shelfHeight_ = std::max(shelfHeight_, height);
  }
  view.toPicture = true;
  view.overInterface = false;
  view.picturePixels = pixels;
  view.viewport = {0, 0, 1, 1};
  // After the screen's own cameras, whatever depth they use.
  view.depth = 1e6f;
  // Clearing the drawn flag puts the picture into the next frame built.
  if (picture) *picture = {name, view, false};
  else pictures_.push_back({name, view, false});
  if (auto* ui = UiSystem::Of(world_)) {
    const auto k = static_cast<float>(kAtlas);
    ui->pictures().Set(name, {pixels.x / k, pixels.y / k, static_cast<float>(width) / k, static_cast<float>(height) / k});
  }
  return true;
}

void RenderSystem::AfterUpdate(float deltaTime, float unscaledDeltaTime) {
  // Nothing called in this loop may add or remove effects, since that would change the list being
  // walked.
  for (ParticleSystem* p : particles_) {
    if (p->autoplay_) {
      p->autoplay_ = false;
      // One that waits to be emitted gets its room now, not on the first hit in play.
      if (p->main.playOnAwake) p->Play();
      else p->Reserve();
    }
    p->Simulate(p->main.useUnscaledTime ? unscaledDeltaTime : deltaTime);
  }
}

// The result is the system's own frame, overwritten by the next call. Pictures are not marked
// drawn here, so building without Render leaves them waiting.
const FrameData& RenderSystem::BuildFrame() {
  frame_.width = world_.screen().width;
  frame_.height = world_.screen().height;
  frame_.clear = clearColor;
  cameras_.clear();
  if (cameraSource_) {
    cameraSource_(cameras_);
  } else if (auto* cameras = CameraSystem::Of(world_)) {
    for (const Camera* c : cameras->cameras())
      if (c->isActiveAndEnabled()) cameras_.push_back(ViewOf(*c));
  }
  picturesInFrame_.clear();
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (!pictures_[i].drawn) {
      cameras_.push_back(pictures_[i].view);
      picturesInFrame_.push_back(i);
    }
  // By depth, equal depths in the order listed; an insertion sort, since a stable sort would ask for a
  // buffer every frame and there are only a handful of cameras.
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t j = i; j > 0 && cameras_[j].depth < cameras_[j - 1].depth; --j) std::swap(cameras_[j], cameras_[j - 1]);
  // The passes never shrink, which lets them be reused; passCount tells how many count. After a
  // frame with 3 cameras, one with 1 still holds 3 passes but uses only the first.
  if (frame_.passes.size() < cameras_.size()) frame_.passes.resize(cameras_.size());
  frame_.passCount = cameras_.size();
  for (size_t i = 0; i < cameras_.size(); ++i) {
    CameraPass& pass = frame_.passes[i];
    pass.Begin(cameras_[i]);
    for (const Renderer* r : renderers_)
      if (pass.Sees(r->gameObject().layer())) r->Collect(pass);
    // Far to near, because blending needs what lies behind to be there already.
    std::sort(pass.transparent.begin(), pass.transparent.end(),
              [](const TransparentMesh& a, const TransparentMesh& b) { return a.depth > b.depth; });
    // Near to far: what lies behind fails the depth test before it is shaded.
    for (auto& list : pass.opaque)
      std::sort(list.begin(), list.end(), [&pass](const MeshInstance& a, const MeshInstance& b) {
        return pass.DepthOf(a.model) < pass.DepthOf(b.model);
      });
  }
  // Emptied first, so that no pointers from the last frame remain when there is no interface.
  frame_.ui = {};
  const bool ui = uiSource_ ? uiSource_(frame_.ui) : WorldInterface(world_, frame_.ui);
  frame_.hasUi = ui && frame_.ui.vertexCount > 0;
  return frame_;
}

void RenderSystem::Render() {
  if (!backend_->draws()) {
    if (screenshots_.HasPending()) {
      if (!warnedHeadlessScreenshot_)
        LogWarning("Screenshot skipped: nothing is drawn without a window (headless)");
      // Set once and not reset here, so the warning appears a single time however many requests
      // are dropped.
      warnedHeadlessScreenshot_ = true;
      screenshots_.DropPending();
    }
    return;
  }
  backend_->Draw(BuildFrame());
  // Only now do the pictures drop out of later frames, until RequestPicture asks for them again.
  for (size_t i : picturesInFrame_) pictures_[i].drawn = true;
  const int64_t frame = world_.time().frameCount;
  if (screenshots_.Due(frame)) {
    int w = 0, h = 0;
    // Read before Present, as a window's back buffer is undefined after a swap. A failed read
    // drops the waiting requests.
    if (backend_->ReadPixels(pixels_, w, h)) screenshots_.Deliver(frame, pixels_.data(), w, h);
    else screenshots_.DropPending();
  }
  backend_->Present();
  ++framesDrawn_;
}

}  // namespace engine
