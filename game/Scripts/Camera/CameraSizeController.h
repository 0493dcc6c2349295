#pragma once
#include "engine/core/component.h"

// Picks the orthographic size of the scene and interface cameras by device class.
class CameraSizeController : public engine::Component {
 public:
  float lowAspectSize = 13;
  float highAspectSize = 13;
  float iPad = 13;

  void Start() override;
  // The size this device gets.
  float ChosenSize() const;
};
