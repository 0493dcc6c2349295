#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"

namespace engine {

gfx::Mat4 WorldMatrix(const Transform& t) { return gfx::Mat4::TRS(t.position(), t.rotation(), t.lossyScale()); }

void MeshRenderer::Collect(CameraPass& pass) const {
  const Material& m = drawnMaterial();
  pass.AddMesh(primitive, WorldMatrix(transform()), m.color, m.emissionColor);
}

}  // namespace engine
