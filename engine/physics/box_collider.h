#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A box of `size` around `center`. Its faces are exact; edges and corners are rounded by the
// collision margin (4 cm, less on small boxes).
class BoxCollider final : public Collider {
 public:
  Vec3 size() const { return size_; }
  void SetSize(Vec3 size);

  ColliderGeometry geometry() const override;
  std::string_view typeName() const override { return "BoxCollider"; }

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace engine
