/*
 * Pulls one top-level member out of a JSON object by listening to nlohmann's parse events, so the
 * rest of the text never becomes a tree. Each callback returns true to go on or false to stop the
 * parser. A stop can mean success as well as failure, so ReadJsonMember judges by the reader's
 * flags and not by the parser's result alone.
 */
#include "engine/platform/json_member.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace engine {
namespace {

using nlohmann::json;

// Follows the parse down the root object; builds only the wanted member's value, then stops it.
class MemberReader : public nlohmann::json_sax<json> {
 public:
  MemberReader(std::string_view member, int maxDepth, json& out) : member_(member), maxDepth_(maxDepth), out_(out) {}

  bool found() const { return found_; }
  bool complete() const { return complete_; }
  const std::string& error() const { return error_; }

  bool null() override { return Value(nullptr); }
  bool boolean(bool v) override { return Value(v); }
  bool number_integer(number_integer_t v) override { return Value(v); }
  bool number_unsigned(number_unsigned_t v) override { return Value(v); }
  bool number_float(number_float_t v, const string_t&) override { return Value(v); }
  bool string(string_t& v) override { return Value(std::move(v)); }
  bool binary(binary_t& v) override { return Value(json::binary(std::move(v))); }

  bool start_object(std::size_t) override { return Open(json::object()); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  // Names at depth 1 switch capturing on or off for the value that follows. Deeper names count
  // only while a captured container is open.
  bool key(string_t& name) override {
    if (depth_ == 1) capturing_ = name == member_;
    else if (!open_.empty()) key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = std::string("not valid JSON: ") + e.what();
    return false;
  }

 private:
  // A value inside the wanted member goes into the innermost open container.
  json* Place(json&& value) {
    if (open_.empty()) {
      out_ = std::move(value);
      return &out_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // Inside the member a repeated name overwrites the earlier value, so there the last one wins.
    json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  bool Value(json&& value) {
    if (depth_ == 0) return Fail("not a JSON object");
    if (!capturing_) return true;
    Place(std::move(value));
    if (open_.empty()) return Done();
    return true;
  }

  bool Open(json&& container) {
    if (depth_ == 0 && !container.is_object()) return Fail("not a JSON object");
    // Skipped members count too. With maxDepth 2, {"a":[1]} passes and {"a":[[1]]} fails at the
    // inner array.
    if (++depth_ > maxDepth_) return Fail("nested deeper than " + std::to_string(maxDepth_) + " levels");
    // The stored pointers stay valid because a parent array takes its next element, which may move
    // its storage, only after the child was closed and popped.
    if (capturing_) open_.push_back(Place(std::move(container)));
    return true;
  }

  bool Close() {
    --depth_;
    if (depth_ == 0) {
      complete_ = true;  // the root object ended without the member
      return true;
    }
    if (!capturing_) return true;
    open_.pop_back();
    if (open_.empty()) return Done();
    return true;
  }

  bool Done() {
    found_ = true;
    return false;  // nothing after the member is needed
  }

  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  std::string_view member_;
  int maxDepth_;
  json& out_;
  int depth_ = 0;
  bool capturing_ = false;
  bool found_ = false;
  bool complete_ = false;
  std::vector<json*> open_;
  std::string key_;
  std::string error_;
};

}  // namespace

// `out` stays untouched when the member is absent, and may hold a half-built value when the text
// breaks inside the member, so it counts only after Found.
MemberRead ReadJsonMember(std::string_view text, std::string_view member, int maxDepth, json& out,
                          std::string& error) {
  MemberReader reader(member, maxDepth, out);
  const bool parsed = json::sax_parse(text.begin(), text.end(), &reader);
  if (reader.found()) return MemberRead::Found;
  // Both are needed: after the closing brace the parser still checks for trailing text, which
  // turns the result into a failure.
  if (parsed && reader.complete()) return MemberRead::Absent;
  error = reader.error().empty() ? "not a JSON object" : reader.error();
  return MemberRead::Failed;
}

}  // namespace engine
