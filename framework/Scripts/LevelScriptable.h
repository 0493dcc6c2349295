#pragma once
#include "engine/core/component.h"
#include "engine/core/templates.h"
#include "engine/platform/resources.h"

namespace Tandrel {

// One level's data asset: the template of the level object (with its level controller and content).
// Game levels extend it with their waves and route.
class LevelScriptable : public engine::Asset {
 public:
  engine::TemplateRef levelPrefab;
  std::unique_ptr<engine::Asset> Clone() const override { return std::make_unique<LevelScriptable>(*this); }
};

// What the level manager needs of the level's controller: the level data it plays.
class LevelControllerBase : public engine::Component {
 public:
  virtual void SetActiveLevelScriptable(LevelScriptable* level) = 0;
};

}  // namespace Tandrel
