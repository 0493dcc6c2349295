/*
 * Keeps the remote configuration as plain texts and converts one to the asked type only when a
 * getter is called, so a badly typed value costs that caller its default rather than failing the
 * load. The text overload of Initialize turns JSON into RemoteParameters and hands them to the
 * other overload, which replaces the whole map. Every getter looks its key up through Find, and
 * the typed ones pass the text to a RemoteText parser that returns nullopt for what it does not
 * accept.
 */
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include "engine/platform/log.h"

namespace Tandrel {

namespace RemoteText {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimWhite(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The generic currency sign, U+00A4 in UTF-8.
constexpr std::string_view kCurrency = "\xC2\xA4";

// Lower-cases only a, so b must be given in lower case: "TRUE" against "true" matches, the other
// way round does not. Characters outside A to Z are compared byte for byte.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<bool> ParseBool(std::string_view text) {
  text = TrimWhite(text);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  return std::nullopt;
}

std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  text = TrimWhite(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A lone sign or nothing but white space has no digits; without this check the loop would be
  // skipped and the result would be 0.
  if (text.empty()) return std::nullopt;
  // Accumulate towards the negative side, which holds one more value than the positive one.
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    int digit = c - '0';
    // Tests whether value * 10 - digit still fits before computing it, since signed overflow is
    // undefined. With value at -922337203685477580, digit 8 gives exactly the minimum and passes,
    // while digit 9 makes the bound -922337203685477579 and is refused.
    if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart: 9223372036854775808 without a minus sign is refused
    // here, since negating it would overflow.
    if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
    value = -value;
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<int> ParseInt(std::string_view text) {
  auto v = ParseInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<double> ParseNumber(std::string_view text) {
  text = TrimWhite(text);
  bool sign = false, negative = false, paren = false, currency = false;
  // leading: sign, parenthesis and currency sign, each at most once, in any order
  for (;;) {
    if (!sign && !paren && !text.empty() && (text.front() == '+' || text.front() == '-')) {
      sign = true;
      negative = text.front() == '-';
      text.remove_prefix(1);
    } else if (!sign && !paren && !text.empty() && text.front() == '(') {
      paren = true;
      negative = true;
      text.remove_prefix(1);
    } else if (!currency && text.starts_with(kCurrency)) {
      currency = true;
      text.remove_prefix(kCurrency.size());
    } else {
      break;
    }
  }
  std::string cleaned;
  // from_chars accepts a minus sign but no leading plus, so a plus is dropped and only the minus
  // is carried over.
  if (negative) cleaned.push_back('-');
  bool digits = false, decimal = false;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      digits = true;
      cleaned.push_back(c);
    } else if (c == ',' && digits && !decimal) {
      continue;  // a digit-group separator
    } else if (c == '.' && !decimal) {
      decimal = true;
      cleaned.push_back('.');
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    size_t start = j;
    while (j < text.size() && IsDigit(text[j])) exponent.push_back(text[j++]);
    // An exponent counts only with at least one digit. For "5e", i stays on the e, which the check
    // for left-over text then refuses.
    if (j > start) {
      cleaned += exponent;
      i = j;
    }
  }
  text.remove_prefix(i);
  // trailing: sign, closing parenthesis and currency sign
  for (;;) {
    // A trailing sign is taken only if no leading one was: "1,234.50-" has collected 1234.50 and
    // becomes -1234.50 here, whereas "-5-" keeps its last minus as left-over text and is refused.
    if (!sign && !paren && !text.empty() && (text.front() == '+' || text.front() == '-')) {
      sign = true;
      if (text.front() == '-') cleaned.insert(cleaned.begin(), '-');
      text.remove_prefix(1);
    } else if (paren && !text.empty() && text.front() == ')') {
      paren = false;
      text.remove_prefix(1);
    } else if (!currency && text.starts_with(kCurrency)) {
      currency = true;
      text.remove_prefix(kCurrency.size());
    } else {
      break;
    }
  }
  // The closing parenthesis resets paren, so "(12)" gives -12 while "(12" is refused here.
  if (!TrimWhite(text).empty() || paren) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), value);
  if (error != std::errc() || end != cleaned.data() + cleaned.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace RemoteText

QuarnRemoteConfig& QuarnRemoteConfig::Instance() {
  static QuarnRemoteConfig instance;
  return instance;
}

void QuarnRemoteConfig::Initialize(const std::optional<std::string>& fetchedKeys) {
  try {
    if (!fetchedKeys) throw std::runtime_error("no remote configuration text");
    // Parsing finishes before the store is touched, so a throw here cannot leave it emptied or
    // half filled.
    RemoteParameters parsed = RemoteParameters::FromJson(*fetchedKeys);
    Initialize(parsed);
  } catch (const std::exception& e) {
    engine::LogWarning(std::string("Remote configuration snapshot not used: ") + e.what());
  }
}

void QuarnRemoteConfig::Initialize(const RemoteParameters& fetchedKeys) {
  variables_ = {};
  for (const RemoteKey& k : fetchedKeys.remoteParams) variables_.insert_or_assign(k.key, k.value);
}

// The map's std::less<> comparator allows a lookup by string_view without building a std::string.
// The pointer refers into the map, so it must not be kept across an Initialize call that replaces
// the entries.
const std::string* QuarnRemoteConfig::Find(std::string_view key) const {
  auto it = variables_.find(key);
  return it == variables_.end() ? nullptr : &it->second;
}

std::string QuarnRemoteConfig::Get(std::string_view key, std::string def) const {
  const std::string* v = Find(key);
  return v ? *v : def;
}

bool QuarnRemoteConfig::GetBool(std::string_view key, bool def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  return RemoteText::ParseBool(*v).value_or(def);
}

int QuarnRemoteConfig::GetInt(std::string_view key, int def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  return RemoteText::ParseInt(*v).value_or(def);
}

int64_t QuarnRemoteConfig::GetLong(std::string_view key, int64_t def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  return RemoteText::ParseInteger(*v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())
      .value_or(def);
}

float QuarnRemoteConfig::GetFloat(std::string_view key, float def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  auto d = RemoteText::ParseNumber(*v);
  // Converting a double beyond the range of float is undefined, so "1e39", which parses as a
  // double, gives the default instead.
  if (!d || std::fabs(*d) > std::numeric_limits<float>::max()) return def;
  return static_cast<float>(*d);
}

double QuarnRemoteConfig::GetDouble(std::string_view key, double def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  return RemoteText::ParseNumber(*v).value_or(def);
}

}  // namespace Tandrel
