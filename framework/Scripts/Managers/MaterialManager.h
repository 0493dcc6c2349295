#pragma once
#include <vector>

#include "engine/render/material.h"
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

enum class ObstacleMaterialTypes : int32_t { Atlas = 0, TransparentAtlas = 1 };
enum class ChibiMaterialTypes : int32_t { Alive = 0, Dead = 1, Flash = 2 };

struct ObstacleMaterial {
  ObstacleMaterialTypes type = ObstacleMaterialTypes::Atlas;
  engine::MaterialPtr material;
};

struct ChibiMaterial {
  ChibiMaterialTypes type = ChibiMaterialTypes::Alive;
  engine::MaterialPtr material;
};

// Hands out the chibi and obstacle materials; the level replaces the chibis' living one.
class MaterialManager : public engine::CloneableAsset<MaterialManager, ScriptableBase> {
 public:
  std::vector<ObstacleMaterial> obstacleMaterials;
  std::vector<ChibiMaterial> chibiMaterials;

  // None without an entry of the type.
  engine::MaterialPtr GetChibiMaterial(ChibiMaterialTypes type) const {
    for (const ChibiMaterial& m : chibiMaterials)
      if (m.type == type) return m.material;
    return nullptr;
  }
  engine::MaterialPtr GetObstacleMaterial(ObstacleMaterialTypes type) const {
    for (const ObstacleMaterial& m : obstacleMaterials)
      if (m.type == type) return m.material;
    return nullptr;
  }
  // Lasts in the loaded asset until the level sets another.
  void ChangeAliveMaterial(engine::MaterialPtr newAliveMaterial) {
    for (ChibiMaterial& m : chibiMaterials) {
      if (m.type != ChibiMaterialTypes::Alive) continue;
      m.material = std::move(newAliveMaterial);
      return;
    }
  }
};

}  // namespace Tandrel
