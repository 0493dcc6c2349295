#pragma once
#include <string>
#include <vector>

namespace app::simulate {

// `trapfall simulate ARGS...`: runs, merges or compares balance sweeps; the process exit status.
int Main(const std::vector<std::string>& args);

}  // namespace app::simulate
