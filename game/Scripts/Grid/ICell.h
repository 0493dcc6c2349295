#pragma once
#include <functional>

#include "engine/math/vec.h"

class CellController;
class ObstacleBase;

// What the placement input asks of whatever its ray hits on the placement layer.
class ICell {
 public:
  virtual ~ICell() = default;
  // Calls back with the cell's obstacle, only when it has one.
  virtual void OnCellClick(const std::function<void(ObstacleBase*)>& callback) = 0;
  virtual void GetCellPosition(const std::function<void(engine::Vec3)>& callback) = 0;
  // A dragged obstacle was dropped here.
  virtual void OnObstacleRealased(ObstacleBase* obstacle) = 0;
  virtual void GetCell(const std::function<void(CellController*)>& callback) = 0;
};
