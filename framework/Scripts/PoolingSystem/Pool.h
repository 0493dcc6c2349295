#pragma once
#include "engine/core/templates.h"
#include "framework/Scripts/Enums.h"

namespace Tandrel {

// One configured pool of the pool manager.
struct Pool {
  PoolType type = PoolType::Default;
  engine::TemplateRef prefab;
  // Created at start; grows by one each time the pool is found empty.
  int size = 0;
};

}  // namespace Tandrel
