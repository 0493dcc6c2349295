#include "services/http/bounded_json.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {
namespace {

// Thrown from the parser's callback to stop at the first step past a bound.
struct BeyondLimit {
  std::string why;
};

// Follows the parse: one entry per open object or list (is it a list, members so far).
class LimitWatch {
 public:
  LimitWatch(const JsonLimits& limits, std::vector<std::string>* outerKeys) : limits_(limits), outerKeys_(outerKeys) {}

  bool operator()(int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        if (InList()) Member();
        if (open_.size() >= static_cast<std::size_t>(limits_.maxDepth))
          throw BeyondLimit{"nested deeper than " + std::to_string(limits_.maxDepth) + " levels"};
        open_.emplace_back(event == Event::array_start, 0);
        break;
      case Event::object_end:
      case Event::array_end:
        if (!open_.empty()) open_.pop_back();
        break;
      case Event::key:
        Member();
        if (outerKeys_ && open_.size() == 1 && parsed.is_string()) {
          const std::string& key = parsed.get_ref<const std::string&>();
          if (seen_.insert(key).second) outerKeys_->push_back(key);
        }
        break;
      case Event::value:
        if (InList()) Member();
        break;
    }
    return true;
  }

 private:
  bool InList() const { return !open_.empty() && open_.back().first; }
  void Member() {
    if (!open_.empty() && ++open_.back().second > limits_.maxMembers)
      throw BeyondLimit{"an object or list of more than " + std::to_string(limits_.maxMembers) + " members"};
  }

  const JsonLimits& limits_;
  std::vector<std::string>* outerKeys_;
  std::unordered_set<std::string> seen_;
  std::vector<std::pair<bool, std::size_t>> open_;
};

}  // namespace

bool ParseBoundedJson(std::string_view text, const JsonLimits& limits, nlohmann::json& out, std::string& why,
                      std::vector<std::string>* outerKeys) {
  out = nullptr;
  if (outerKeys) outerKeys->clear();
  if (text.size() > limits.maxBytes) {
    why = "larger than " + std::to_string(limits.maxBytes) + " bytes";
    return false;
  }
  LimitWatch watch(limits, outerKeys);
  try {
    out = nlohmann::json::parse(text.begin(), text.end(), std::ref(watch));
    return true;
  } catch (const BeyondLimit& e) {
    why = e.why;
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes the text, which may hold a token: give the place only.
    why = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
  } catch (const std::exception&) {
    why = "not valid JSON";
  }
  out = nullptr;
  if (outerKeys) outerKeys->clear();
  return false;
}

}  // namespace services
