#pragma once
#include "engine/platform/resources.h"
#include "engine/render/material.h"

// One wave: how many chibis it releases (and how many deaths end it), their health and their look.
class LevelDataSO : public engine::CloneableAsset<LevelDataSO> {
 public:
  int chibiHealth = 0;
  int chibiCount = 0;
  // What the wave's living chibis wear.
  engine::MaterialPtr chibiMaterial;
};
