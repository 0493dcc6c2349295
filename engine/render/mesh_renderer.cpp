/*
 * Submits one primitive with its world matrix and material colours; the pattern code replaces the
 * emission colour's own alpha.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"

namespace engine {

Mat4 WorldMatrix(const Transform& t) { return Mat4::TRS(t.position(), t.rotation(), t.lossyScale()); }

void MeshRenderer::Collect(CameraPass& pass) const {
  const Material& m = drawnMaterial();
  Color emission = m.emissionColor;
  emission.a = PatternCode(m.pattern);
  pass.AddMesh(primitive, WorldMatrix(transform()), m.color, emission);
}

}  // namespace engine
