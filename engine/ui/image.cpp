/*
 * Keeps a fill amount within 0..1; positive infinity becomes 0, not 1.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/math/vec.h"

namespace engine {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isfinite(amount) ? math::Clamp01(amount) : 0.0f; }

}  // namespace engine
