/*
 * Finds materials by type with a linear scan of two lists, where the first entry of a type wins,
 * so a swapped alive material is what the next lookup returns.
 */
#include "framework/Scripts/Managers/MaterialManager.h"

#include "engine/platform/log.h"

namespace Tandrel {

std::string ToString(ObstacleMaterialTypes value) {
  switch (value) {
    case ObstacleMaterialTypes::Atlas: return "Atlas";
    case ObstacleMaterialTypes::TransparentAtlas: return "TransparentAtlas";
  }
  // Reached for a number outside the enum: 7 cast to the type comes out as "7".
  return std::to_string(static_cast<int32_t>(value));
}

std::string ToString(ChibiMaterialTypes value) {
  switch (value) {
    case ChibiMaterialTypes::Alive: return "Alive";
    case ChibiMaterialTypes::Dead: return "Dead";
    case ChibiMaterialTypes::Flash: return "Flash";
  }
  return std::to_string(static_cast<int32_t>(value));
}

engine::MaterialPtr MaterialManager::GetChibiMaterial(ChibiMaterialTypes type) const {
  for (const ChibiMaterial& entry : chibiMaterials)
    if (entry.type == type) return entry.material;
  return nullptr;
}

engine::MaterialPtr MaterialManager::GetObstacleMaterial(ObstacleMaterialTypes type) const {
  for (const ObstacleMaterial& entry : obstacleMaterials)
    if (entry.type == type) return entry.material;
  return nullptr;
}

void MaterialManager::ChangeAliveMaterial(engine::MaterialPtr newAliveMaterial) {
  if (!newAliveMaterial) {
    engine::LogWarning("MaterialManager: no alive material given; the chibis keep their look");
    return;
  }
  for (ChibiMaterial& entry : chibiMaterials) {
    if (entry.type == ChibiMaterialTypes::Alive) {
      // Returning at once keeps the moved-from pointer from being stored in a later Alive entry.
      entry.material = std::move(newAliveMaterial);
      return;
    }
  }
  // With an empty list, or one of Dead and Flash entries only, this new entry makes later Alive
  // lookups succeed.
  chibiMaterials.push_back({ChibiMaterialTypes::Alive, std::move(newAliveMaterial)});
}

}  // namespace Tandrel
