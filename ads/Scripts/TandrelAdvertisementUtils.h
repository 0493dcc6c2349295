#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tandrel {

// Small helpers of the advertising layer.
class TandrelAdvertisementUtils {
 public:
  TandrelAdvertisementUtils() = delete;

  // The texts that read as 32-bit integers (optional white space around, optional sign, decimal
  // digits), in order; every other text is skipped.
  static std::vector<int> ConvertStringListToInt(const std::vector<std::string>& source);

  // Whole milliseconds since 1970-01-01 00:00 UTC. A run on the manual clock counts from a fixed
  // start plus its real time, so a seeded run stamps the same values every time.
  static int64_t Timestamp();

  // Where a manual-clock run's wall clock starts: 2026-01-01 00:00 UTC.
  static constexpr int64_t kManualClockEpochMs = 1767225600000;
};

}  // namespace Tandrel
