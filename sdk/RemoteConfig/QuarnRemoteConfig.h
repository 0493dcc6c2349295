#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/RemoteConfig/RemoteParameters.h"

namespace Tandrel {

// The process-wide store of fetched key/value texts, with typed getters that fall back to the
// caller's default when a key is absent or its text does not parse as the type.
class QuarnRemoteConfig {
 public:
  static QuarnRemoteConfig& Instance();

  // Parses the text as RemoteParameters; text that is missing or not such JSON is logged and the
  // store is left as it was.
  void Initialize(const std::optional<std::string>& fetchedKeys);
  void Initialize(const std::string& fetchedKeys) { Initialize(std::optional<std::string>(fetchedKeys)); }
  void Initialize(const char* fetchedKeys) { Initialize(std::optional<std::string>(fetchedKeys ? fetchedKeys : "")); }
  // Empties the store, then stores every pair in list order (a later duplicate wins).
  void Initialize(const RemoteParameters& fetchedKeys);

  std::string Get(std::string_view key, std::string def) const;
  bool GetBool(std::string_view key, bool def) const;
  int GetInt(std::string_view key, int def) const;
  int64_t GetLong(std::string_view key, int64_t def) const;
  float GetFloat(std::string_view key, float def) const;
  double GetDouble(std::string_view key, double def) const;

  const std::map<std::string, std::string, std::less<>>& variables() const { return variables_; }

 private:
  QuarnRemoteConfig() = default;
  const std::string* Find(std::string_view key) const;

  std::map<std::string, std::string, std::less<>> variables_;
};

// The text forms the typed getters accept, shared with the funnel conversion.
namespace RemoteText {
// "true"/"false" in any letter case, white space around allowed.
std::optional<bool> ParseBool(std::string_view text);
// Optional white space around, an optional leading sign, decimal digits only; no overflow.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max);
std::optional<int> ParseInt(std::string_view text);
// Culture-independent, every number form: white space, a leading or trailing sign, parentheses for
// a negative number, a full stop for the decimal point, commas between integer digits (ignored),
// an exponent and the generic currency sign. None for anything else, or a value out of range.
std::optional<double> ParseNumber(std::string_view text);
}  // namespace RemoteText

}  // namespace Tandrel
