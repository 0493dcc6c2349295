#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/Scripts/Grid/ICell.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

class ObstacleBase;

// One cell of the trap field: its grid id, the obstacle on it and a copy of that obstacle's save
// record. Every placement and removal is reported to the hub, so that the saved layout follows.
class CellController : public engine::Component, public ICell {
 public:
  // Unique within the field; given when the field is authored.
  int GridId() const { return gridId_; }
  void Init(int gridId) { gridId_ = gridId; }

  // The located obstacle's record with this cell's grid id; kept after the obstacle leaves.
  ObstacleData locatedObstacleData;

  // A located obstacle whose object was destroyed elsewhere counts as absent.
  bool HasObstacle() const;
  ObstacleBase* GetLocatedObstacle() const;

  // Takes the obstacle (it leaves its previous cell and glides here); with shouldUpdateData the
  // hub hears OnObstacleAdded.
  void LocateObstacle(ObstacleBase* obstacle, bool shouldUpdateData);
  // Destroys the obstacle, raises OnObstacleDeleted, then RemoveObstacle().
  void DeleteObstacle();
  // Forgets the obstacle and raises OnObstacleRemoved with this cell's grid id.
  void RemoveObstacle();

  // ICell, in slot order.
  virtual void OnCellClick(const std::function<void(ObstacleBase*)>& callback) override;
  virtual void GetCellPosition(const std::function<void(engine::Vec3)>& callback) override;
  // Occupied (by this obstacle or another): the obstacle goes back to its own cell; no swap.
  virtual void OnObstacleRealased(ObstacleBase* obstacle) override;
  virtual void GetCell(const std::function<void(CellController*)>& callback) override;

 private:
  int gridId_ = 0;
  // Not owned: the obstacle is its own scene object.
  engine::Ref<ObstacleBase> locatedObstacle_;
};
