#pragma once
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// Records saved as JSON list their fields, in declaration order, through a Fields member:
//
//   struct ObstacleData {
//     ObstacleType type = ObstacleType::Spike;
//     int gridId = 0;
//     template <class V> void Fields(V& v) { v("type", type); v("gridId", gridId); }
//   };
//
// Field types: bool, integers, enumerations (stored as their numbers), floating point, std::string,
// std::vector of any field type, nested records, and anything nlohmann::ordered_json converts.
// Reading leaves a missing member at the record's default and ignores unknown members.
// The file of a record type is named after it: T::RecordName() when declared, else its full type name.

namespace Tandrel {

using OrderedJson = nlohmann::ordered_json;

namespace json_detail {

// Stands in for a visitor when checking that a type lists its fields.
struct FieldProbe {
  template <class U>
  void operator()(const char*, U&) {}
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

}  // namespace json_detail

template <class T>
concept JsonRecord = std::is_class_v<T> && requires(T& record, json_detail::FieldProbe& probe) {
  record.Fields(probe);
};

// "Ns.Type" from the type's C++ name, without anonymous namespaces ("GameData" for a global one).
std::string FullTypeName(const std::type_info& type);

template <class T>
std::string RecordTypeName() {
  if constexpr (requires {
                  { T::RecordName() } -> std::convertible_to<std::string_view>;
                }) {
    return std::string(std::string_view(T::RecordName()));
  } else {
    return FullTypeName(typeid(T));
  }
}

// Record lists as JSON text: the object {"name": [records...]}.
class JsonHelper {
 public:
  JsonHelper() = delete;

  // JSON nested deeper than this is refused before it is walked.
  static constexpr int kMaxDepth = 512;
  // An object with more members than this is refused while it is parsed: a record has a few fields,
  // and the order-keeping objects find each member by a walk over the others, so a hostile object of
  // a hundred thousand members would take minutes.
  static constexpr std::size_t kMaxObjectMembers = 256;

  template <class T>
  struct Wrapper {
    std::vector<T> name;
    template <class V>
    void Fields(V& v) {
      v("name", name);
    }
  };

  // The list inside the wrapper; none with the reason in `error` for text that is not such a wrapper.
  template <class T>
  static std::optional<std::vector<T>> FromJson(std::string_view json, std::string* error = nullptr);
  // `asciiOnly` writes every other character as a \u escape.
  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false, bool asciiOnly = false);

  // One value as JSON and back. Read gives false with, in `error`, the path below the value
  // (".gridId", "[2].type") followed by ": " and the reason; `value` is then unchanged.
  template <class T>
  static void Write(OrderedJson& out, const T& value);
  template <class T>
  static bool Read(const OrderedJson& in, T& value, std::string& error);

  // ToJson(list of one record, pretty-printed) into `out`, which keeps its room, so that a record
  // saved again and again takes no heap block. Records of flags, integers, enumerations, vectors
  // and nested records only: false for any other field (then use ToJson).
  template <class T>
  static bool ToPrettyJson(std::string& out, const T& record);

  // Parses the text of a whole document; none with the reason in `error`. Never throws.
  static std::optional<OrderedJson> Parse(std::string_view text, std::string& error);
  // Pretty-printed: members on their own lines, four blanks per level. Never throws.
  static std::string Dump(const OrderedJson& json, bool prettyPrint, bool asciiOnly = false);

 private:
  struct FieldWriter {
    OrderedJson& out;
    template <class U>
    void operator()(const char* name, const U& value) {
      Write(out[name], value);
    }
  };

  struct FieldReader {
    const OrderedJson& in;
    std::string& error;
    bool ok = true;
    template <class U>
    void operator()(const char* name, U& value) {
      if (!ok) return;
      auto it = in.find(name);
      if (it == in.end()) return;
      if (!Read(*it, value, error)) {
        error = "." + std::string(name) + error;
        ok = false;
      }
    }
  };

  // Writes as Dump(pretty) would, for the types ToPrettyJson takes; false for others.
  template <class T>
  static bool Pretty(std::string& out, const T& value, int depth);
  static void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 4, ' '); }

  struct PrettyFieldWriter {
    std::string& out;
    int depth;
    bool ok = true;
    bool first = true;
    template <class U>
    void operator()(const char* name, const U& value) {
      out.append(first ? "\n" : ",\n");
      first = false;
      Indent(out, depth + 1);
      out.push_back('"');
      out.append(name);
      out.append("\": ");
      ok = Pretty(out, value, depth + 1) && ok;
    }
  };

  static const char* KindOf(const OrderedJson& json);
  static bool Expected(const OrderedJson& in, const char* wanted, std::string& error);

  template <class I>
  static bool ReadInteger(const OrderedJson& in, I& value, std::string& error);
};

// ---- implementation ----

template <class T>
void JsonHelper::Write(OrderedJson& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out = value;
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    out = value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = value;
  } else if constexpr (json_detail::IsVector<T>::value) {
    out = OrderedJson::array();
    for (const auto& element : value) {
      out.push_back(nullptr);
      Write(out.back(), static_cast<const typename T::value_type&>(element));
    }
  } else if constexpr (JsonRecord<T>) {
    out = OrderedJson::object();
    FieldWriter writer{out};
    // The writer only reads the fields; Fields is not const so that one list serves both ways.
    const_cast<T&>(value).Fields(writer);
  } else {
    static_assert(std::is_constructible_v<OrderedJson, const T&>,
                  "a saved field is a flag, number, enumeration, text, vector, record with Fields, "
                  "or a type nlohmann::ordered_json converts");
    out = value;
  }
}

template <class I>
bool JsonHelper::ReadInteger(const OrderedJson& in, I& value, std::string& error) {
  if (!in.is_number_integer()) return Expected(in, "an integer", error);
  if (in.is_number_unsigned()) {
    auto n = in.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
      error = ": the number " + std::to_string(n) + " is out of range";
      return false;
    }
    value = static_cast<I>(n);
    return true;
  }
  auto n = in.get<int64_t>();
  if constexpr (std::is_unsigned_v<I>) {
    if (n < 0) {
      error = ": the number " + std::to_string(n) + " is out of range";
      return false;
    }
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
      error = ": the number " + std::to_string(n) + " is out of range";
      return false;
    }
  } else {
    if (n < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        n > static_cast<int64_t>(std::numeric_limits<I>::max())) {
      error = ": the number " + std::to_string(n) + " is out of range";
      return false;
    }
  }
  value = static_cast<I>(n);
  return true;
}

template <class T>
bool JsonHelper::Read(const OrderedJson& in, T& value, std::string& error) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return Expected(in, "true or false", error);
    value = in.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> number{};
    if (!ReadInteger(in, number, error)) return false;
    value = static_cast<T>(number);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(in, value, error);
  } else if constexpr (std::is_floating_point_v<T>) {
    // A value that was not finite is written as null.
    if (in.is_null()) {
      value = std::numeric_limits<T>::quiet_NaN();
      return true;
    }
    if (!in.is_number()) return Expected(in, "a number", error);
    const double number = in.get<double>();
    // Beyond the type's range it is infinite rather than undefined.
    if (std::isfinite(number) && std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max()))
      value = number > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
    else
      value = static_cast<T>(number);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return Expected(in, "a text", error);
    value = in.get_ref<const std::string&>();
    return true;
  } else if constexpr (json_detail::IsVector<T>::value) {
    if (!in.is_array()) return Expected(in, "an array", error);
    T list;
    list.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      typename T::value_type element{};
      if (!Read(in[i], element, error)) {
        error = "[" + std::to_string(i) + "]" + error;
        return false;
      }
      list.push_back(std::move(element));
    }
    value = std::move(list);
    return true;
  } else if constexpr (JsonRecord<T>) {
    if (!in.is_object()) return Expected(in, "an object", error);
    T record = value;
    FieldReader reader{in, error};
    record.Fields(reader);
    if (!reader.ok) return false;
    value = std::move(record);
    return true;
  } else {
    static_assert(requires { in.get<T>(); }, "a saved field is a type JsonHelper or nlohmann::ordered_json reads");
    try {
      value = in.get<T>();
      return true;
    } catch (const std::exception& e) {
      error = std::string(": ") + e.what();
      return false;
    }
  }
}

template <class T>
std::optional<std::vector<T>> JsonHelper::FromJson(std::string_view json, std::string* error) {
  std::string reason;
  auto fail = [&](std::string why) -> std::optional<std::vector<T>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::optional<OrderedJson> document = Parse(json, reason);
  if (!document) return fail(std::move(reason));
  if (!document->is_object()) return fail("not a JSON object");
  auto member = document->find("name");
  if (member == document->end()) return fail("no \"name\" member");
  std::vector<T> list;
  if (!Read(*member, list, reason)) return fail("name" + reason);
  return list;
}

template <class T>
std::string JsonHelper::ToJson(const std::vector<T>& array, bool prettyPrint, bool asciiOnly) {
  OrderedJson document = OrderedJson::object();
  Write(document["name"], array);
  return Dump(document, prettyPrint, asciiOnly);
}

template <class T>
bool JsonHelper::Pretty(std::string& out, const T& value, int depth) {
  if constexpr (std::is_same_v<T, bool>) {
    out.append(value ? "true" : "false");
    return true;
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    char digits[24];
    const auto number = static_cast<typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                                std::type_identity<T>>::type>(value);
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    return true;
  } else if constexpr (json_detail::IsVector<T>::value) {
    if (value.empty()) {
      out.append("[]");
      return true;
    }
    out.append("[\n");
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out.append(",\n");
      Indent(out, depth + 1);
      ok = Pretty(out, static_cast<const typename T::value_type&>(value[i]), depth + 1) && ok;
    }
    out.push_back('\n');
    Indent(out, depth);
    out.push_back(']');
    return ok;
  } else if constexpr (JsonRecord<T>) {
    out.push_back('{');
    PrettyFieldWriter writer{out, depth};
    const_cast<T&>(value).Fields(writer);
    if (writer.first) {
      out.push_back('}');
    } else {
      out.push_back('\n');
      Indent(out, depth);
      out.push_back('}');
    }
    return writer.ok;
  } else {
    return false;
  }
}

template <class T>
bool JsonHelper::ToPrettyJson(std::string& out, const T& record) {
  out.assign("{\n    \"name\": [\n        ");
  const bool ok = Pretty(out, record, 2);
  out.append("\n    ]\n}");
  return ok;
}

}  // namespace Tandrel
