#pragma once

class ObstacleDataSO;

// What an obstacle tells its contact volume.
class IObstacleTriggerHandler {
 public:
  virtual ~IObstacleTriggerHandler() = default;
  virtual void Init(ObstacleDataSO* data) = 0;
};
