/*
 * Derives the device class from the current screen's pixels and dots per inch, read afresh on each
 * call.
 */
#include "framework/Scripts/Managers/SystemControlManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace Tandrel {

bool SystemControlManager::IsIpad() const {
  const auto& s = engine::World::Current().screen();
  int longer = std::max(s.width, s.height), shorter = std::max(1, std::min(s.width, s.height));
  // 2048 x 1536 at 264 dpi gives 1 and about 9.7 inches, so true; a dpi of 0 gives a diagonal of
  // 0, so false.
  return longer / shorter < 2 && DeviceDiagonalSizeInInches() > 6.5f;
}

bool SystemControlManager::AboveIphone8() const {
  const auto& s = engine::World::Current().screen();
  if (s.width <= 0) return true;
  double ratio = static_cast<double>(s.height) / static_cast<double>(s.width);
  // 1920 / 1080 is about 1.78, inside the range, so false; the same screen on its side gives 0.56,
  // so true.
  return !(ratio > static_cast<double>(1.7f) && ratio < static_cast<double>(1.8f));
}

float SystemControlManager::DeviceDiagonalSizeInInches() const {
  const auto& s = engine::World::Current().screen();
  if (s.dpi <= 0) return 0;
  float w = static_cast<float>(s.width) / s.dpi, h = static_cast<float>(s.height) / s.dpi;
  return std::sqrt(w * w + h * h);
}

}  // namespace Tandrel
