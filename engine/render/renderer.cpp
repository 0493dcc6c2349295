/*
 * Ties a renderer's enabled state to the render system's list and gives it a private material on
 * first demand.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

void Renderer::SetSharedMaterial(MaterialPtr material) {
  material_ = std::move(material);
  // Without this reset, material() would hand out the shared material itself, and changes would
  // reach its other users.
  ownsCopy_ = false;
}

Material& Renderer::material() {
  if (!ownsCopy_) {
    const Material& from = drawnMaterial();
    material_ = std::make_shared<Material>(from);
    material_->name = from.name + " (Instance)";
    ownsCopy_ = true;
  }
  return *material_;
}

void Renderer::OnEnable() {
  if (auto* system = RenderSystem::Of(gameObject().world())) system->Add(*this);
}

void Renderer::OnDisable() {
  if (auto* system = RenderSystem::Of(gameObject().world())) system->Remove(*this);
}

}  // namespace engine
