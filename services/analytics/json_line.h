#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace services {

// One compact JSON text built into a buffer that is kept between lines, so writing an event during
// play takes no heap block once the buffer has grown. The bytes are those the JSON library's
// compact dump gives for the same values, so files written either way read the same.
//
//   line.BeginObject().Key("level").Int(10).Key("name").Text("inter_callback").EndObject();
class JsonLine {
 public:
  explicit JsonLine(size_t capacity = 512) { text_.reserve(capacity); }

  void Clear();
  const std::string& text() const { return text_; }
  std::string& buffer() { return text_; }

  JsonLine& BeginObject() { return Open('{'); }
  JsonLine& EndObject() { return Close('}'); }
  JsonLine& BeginArray() { return Open('['); }
  JsonLine& EndArray() { return Close(']'); }
  // A member's name inside an object; its value comes next.
  JsonLine& Key(std::string_view name);

  JsonLine& Int(long long value);
  JsonLine& Double(double value);
  JsonLine& Text(std::string_view value);
  JsonLine& Bool(bool value);

 private:
  JsonLine& Open(char bracket);
  JsonLine& Close(char bracket);
  // Separates this value from the one before it in the same array or object.
  void BeforeValue();
  void Escaped(std::string_view text);

  static constexpr int kMaxDepth = 16;
  std::string text_;
  int depth_ = 0;
  // per open container: whether it holds nothing yet
  bool empty_[kMaxDepth] = {};
  bool afterKey_ = false;
};

}  // namespace services
