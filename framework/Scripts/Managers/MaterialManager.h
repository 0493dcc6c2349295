#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

enum class ObstacleMaterialTypes : int32_t { Atlas = 0, TransparentAtlas = 1 };
enum class ChibiMaterialTypes : int32_t { Alive = 0, Dead = 1, Flash = 2 };
std::string ToString(ObstacleMaterialTypes value);
std::string ToString(ChibiMaterialTypes value);

struct ObstacleMaterial {
  ObstacleMaterialTypes type = ObstacleMaterialTypes::Atlas;
  engine::MaterialPtr material;
};

struct ChibiMaterial {
  ChibiMaterialTypes type = ChibiMaterialTypes::Alive;
  engine::MaterialPtr material;
};

// Hands out the chibi and obstacle materials; the level replaces the chibis' living look.
// Materials are shared: a renderer that wants its own changes takes a copy.
class MaterialManager : public engine::CloneableAsset<MaterialManager, ScriptableBase> {
 public:
  std::vector<ObstacleMaterial> obstacleMaterials;
  std::vector<ChibiMaterial> chibiMaterials;

  // The first entry's material of the type, or none.
  engine::MaterialPtr GetChibiMaterial(ChibiMaterialTypes type) const;
  engine::MaterialPtr GetObstacleMaterial(ObstacleMaterialTypes type) const;
  // Replaces the first Alive entry's material (adds one when there is none); kept in this asset
  // until the next change. None changes nothing.
  void ChangeAliveMaterial(engine::MaterialPtr newAliveMaterial);
};

}  // namespace Tandrel
