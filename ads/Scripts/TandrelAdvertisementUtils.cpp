/*
 * Turns lists of texts into integers and supplies the millisecond timestamp, from the system clock
 * or, on a manual clock, from the run's own time.
 */
#include "ads/Scripts/TandrelAdvertisementUtils.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/core/world.h"

namespace Tandrel {
namespace {

// Writes out only on success. " +16 " gives 16; "4s" fails because parsing stops before the end,
// "+-5" at the sign check, and 99999999999 because it overflows 32 bits.
bool ParseInt32(const std::string& text, int& out) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (begin == end) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  // from_chars takes a minus but not a plus.
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-' || *first == '+') return false;
  }
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, 10);
  if (ec != std::errc() || ptr != last) return false;
  out = value;
  return true;
}

}  // namespace

std::vector<int> TandrelAdvertisementUtils::ConvertStringListToInt(const std::vector<std::string>& source) {
  std::vector<int> result;
  result.reserve(source.size());
  for (const std::string& text : source) {
    int value = 0;
    if (ParseInt32(text, value)) result.push_back(value);
  }
  return result;
}

int64_t TandrelAdvertisementUtils::Timestamp() {
  if (engine::World::HasCurrent() && engine::World::Current().time().manualClock) {
    const double real = engine::World::Current().time().unscaledTime;
    // The small addend keeps rounding error from losing a millisecond: a product of
    // 1004.9999999999 still floors to 1005.
    return kManualClockEpochMs + static_cast<int64_t>(std::floor(real * 1000.0 + 1e-6));
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Tandrel
