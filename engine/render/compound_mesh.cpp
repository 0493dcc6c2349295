/*
 * Snapshots a model's primitives relative to its root, then replays them at this object's
 * transform.
 */
#include "engine/render/compound_mesh.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void CompoundMesh::Capture(const GameObject& root) {
  pieces_.clear();
  const Transform& r = root.transform();
  // Built from position and rotation alone, so the root's scale is not divided out of the pieces.
  const Mat4 toRoot = Mat4::View(r.position(), r.rotation());
  for (const MeshRenderer* mesh : root.GetComponentsInChildren<MeshRenderer>(true))
    pieces_.push_back({mesh->primitive, toRoot * WorldMatrix(mesh->transform()), mesh->sharedMaterial()});
}

void CompoundMesh::Collect(CameraPass& pass) const {
  const Mat4 at = WorldMatrix(transform());
  for (const Piece& piece : pieces_) {
    const Material& m = piece.material ? *piece.material : DefaultMaterial();
    Color emission = m.emissionColor;
    // Emission's alpha carries the pattern code to the renderer, not an opacity.
    emission.a = PatternCode(m.pattern);
    pass.AddMesh(piece.type, at * piece.local, m.color, emission);
  }
}

}  // namespace engine
