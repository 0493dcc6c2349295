#pragma once
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"

namespace engine {

// Draws one built-in primitive at its object's transform.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(PrimitiveType primitive, MaterialPtr material = nullptr) : primitive(primitive) {
    SetSharedMaterial(std::move(material));
  }

  PrimitiveType primitive = PrimitiveType::Box;

  void Collect(CameraPass& pass) const override;
};

// The world matrix of a transform: position, rotation and overall scale.
gfx::Mat4 WorldMatrix(const Transform& transform);

}  // namespace engine
