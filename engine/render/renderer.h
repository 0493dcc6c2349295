#pragma once
#include "engine/core/component.h"
#include "engine/render/frame.h"
#include "engine/render/material.h"

namespace engine {

class RenderSystem;

// Base of everything drawn: holds the material and takes part in drawing while enabled and active.
class Renderer : public Component {
 public:
  // The material as it is shared with other renderers (none: drawn in the default grey).
  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr material);
  // This renderer's own material: a copy of the shared one, made the first time it is asked for
  // (and again after a new shared material is set). Changing it changes this renderer only.
  Material& material();
  // Uses the given material as it is (no copy), as SetSharedMaterial does.
  void SetMaterial(MaterialPtr material) { SetSharedMaterial(std::move(material)); }
  // The material drawn with.
  const Material& drawnMaterial() const { return material_ ? *material_ : DefaultMaterial(); }
  // Unlit effects (lines, particles) multiply their own colours by this: white without a material.
  Color effectTint() const { return material_ ? material_->color : Color::White(); }
  Color effectGlow() const { return material_ ? material_->emissionColor : Color::Black(); }

  // Enabled, active and seen by at least one camera mask is up to the camera; this is the rest.
  bool isVisible() const { return isActiveAndEnabled(); }

  // Adds what this renderer draws to one camera's pass. Culling by layer is done by the caller.
  virtual void Collect(CameraPass& pass) const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  MaterialPtr material_;
  bool ownsCopy_ = false;
  int registryIndex_ = -1;  // place in the render system's list while enabled
};

}  // namespace engine
