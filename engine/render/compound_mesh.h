#pragma once
#include <vector>

#include "engine/math/mat4.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"

namespace engine {

class GameObject;

// A still copy of a model made of primitives: what the mesh renderers under a root showed, kept
// relative to the root and drawn at this object's transform. The copy needs none of the model's
// behaviour (a picture of a trap for a button, say).
class CompoundMesh : public Renderer {
 public:
  struct Piece {
    PrimitiveType type;
    Mat4 local;
    MaterialPtr material;
  };

  // Copies every mesh renderer under `root`, active or not.
  void Capture(const GameObject& root);
  const std::vector<Piece>& pieces() const { return pieces_; }

  void Collect(CameraPass& pass) const override;

 private:
  std::vector<Piece> pieces_;
};

}  // namespace engine
