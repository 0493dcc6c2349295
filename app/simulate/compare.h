#pragma once
#include <string>

#include "app/simulate/outputs.h"

namespace app::simulate {

// Two outputs' figures side by side, level by level, with the change from OLD to NEW; then the
// trap kinds whose share of the damage moved.
std::string CompareText(const SweepOutput& older, const SweepOutput& newer);

}  // namespace app::simulate
