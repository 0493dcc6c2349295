#pragma once
#include <string>
#include <vector>

#include "app/simulate/level_figures.h"
#include "app/simulate/outputs.h"

namespace app::simulate {

// report.html: one page with everything inline (styles and SVG charts), nothing fetched, no script.
std::string ReportHtml(const SweepOutput& output, const std::vector<LevelFigures>& levels);

// Text made safe inside HTML.
std::string Escape(const std::string& text);

}  // namespace app::simulate
