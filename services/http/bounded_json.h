#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace services {

// What a document from outside may hold before the game looks at it. The checks run while the text
// is parsed, so a hostile document is refused after the first step past a bound, never built
// whole: a value nested too deep would make every later walk over it (copy, dump) overflow the
// stack, and a list of a million members is nobody's configuration.
struct JsonLimits {
  std::size_t maxBytes = 1u << 20;
  // Objects and lists inside one another, the outermost counting as 1.
  int maxDepth = 32;
  // Members of any one object, or elements of any one list.
  std::size_t maxMembers = 1024;
};

// Parses `text` within the limits into `out`. False with, in `why`, what was wrong in words that
// follow "the document is" ("larger than 1048576 bytes", "nested deeper than 32 levels", "not valid
// JSON (at byte 12)"); `out` is then null. Never throws; never quotes the text.
//
// Objects are kept by key (lookups and inserts in logarithmic time, also for a hostile document);
// `outerKeys`, when given, receives the outermost object's keys in the document's order, a repeated
// key at its first place.
bool ParseBoundedJson(std::string_view text, const JsonLimits& limits, nlohmann::json& out, std::string& why,
                      std::vector<std::string>* outerKeys = nullptr);

}  // namespace services
