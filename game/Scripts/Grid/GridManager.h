#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/templates.h"
#include "engine/math/vec.h"

class CellController;

// The trap field: owns the list of cells and publishes it through the hub before the first frame.
class GridManager : public engine::Component {
 public:
  // Authoring-time layout parameters, not used at run time.
  engine::Vec2 dimension;
  float offset = 0;
  bool isIntermittent = false;
  engine::TemplateRef cellPrefab;

  // Every cell of the field in authoring order. The cells are children of the field and die with it.
  std::vector<CellController*> cells;

  // Deletes every obstacle, raising OnResetHappened after each one's removal.
  void ClearAllObstacles();

 protected:
  void Start() override;

 private:
  std::vector<CellController*>* GetCellList() { return &cells; }
  int TotalCellCount() const { return static_cast<int>(cells.size()); }
};
