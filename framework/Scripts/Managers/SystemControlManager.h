#pragma once
#include "framework/Scripts/ScriptableBase.h"

namespace Tandrel {

// Device-class questions asked of the screen's pixel size and dots per inch.
class SystemControlManager : public engine::CloneableAsset<SystemControlManager, ScriptableBase> {
 public:
  // Tablet-shaped: longer side over shorter side below 2 (integer division) and a diagonal above 6.5 inches.
  bool IsIpad() const;
  // Not of the 16:9 class.
  bool AboveIphone8() const;
  float DeviceDiagonalSizeInInches() const;
};

}  // namespace Tandrel
