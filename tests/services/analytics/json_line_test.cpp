/*
 * Compares the JSON line writer with nlohmann's dump, which serves as the reference for escaping,
 * number format and comma placement. Malformed UTF-8 is checked against bytes written by hand,
 * because dump throws on it by default.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "services/analytics/json_line.h"

using services::JsonLine;
using json = nlohmann::ordered_json;

namespace {

TEST(JsonLineTest, ValuesReadAsTheLibraryDumpsThem) {
  // The explicit length 7 keeps the characters behind the embedded zero, where a plain literal
  // would stop after "nul".
  const std::string texts[] = {"", "inter_callback", "quote \" and \\ slash /", "tab\tline\nret\r\b\f",
                               std::string("nul\0end", 7), "\x01\x1f\x7f", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"};
  for (const std::string& t : texts) {
    JsonLine line;
    line.Text(t);
    EXPECT_EQ(line.text(), json(t).dump()) << t;
  }
  // Infinity and NaN have no JSON form; the library writes null for them, and the writer has to do
  // the same.
  const double fractions[] = {0.0, -0.0, 0.5, 1.0, 0.1, 1e-7, 123456789.125, 1e21, -2.5e-300, 0.0123,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
  for (double d : fractions) {
    JsonLine line;
    line.Double(d);
    EXPECT_EQ(line.text(), json(d).dump()) << d;
  }
  // The smallest value has no positive counterpart in long long, so code that simply negates it
  // would overflow.
  for (long long n : {0LL, 7LL, -37LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}) {
    JsonLine line;
    line.Int(n);
    EXPECT_EQ(line.text(), json(n).dump()) << n;
  }
}

TEST(JsonLineTest, NestingPlacesEveryCommaAndTheBufferIsReused) {
  JsonLine line;
  line.BeginObject().Key("frame").Int(42).Key("name").Text("event");
  line.Key("list").BeginArray().BeginArray().Text("level").Text("4").EndArray().BeginObject().EndObject().EndArray();
  line.Key("empty").BeginArray().EndArray().Key("flag").Bool(true).EndObject();
  // The ordered variant keeps insertion order; the default json type sorts its keys and would dump
  // different text.
  const json expected = {{"frame", 42},
                         {"name", "event"},
                         {"list", json::array({json::array({"level", "4"}), json::object()})},
                         {"empty", json::array()},
                         {"flag", true}};
  EXPECT_EQ(line.text(), expected.dump());

  // An unchanged capacity after Clear shows that the buffer was kept.
  const size_t capacity = line.text().capacity();
  line.Clear();
  line.BeginObject().Key("again").Int(1).EndObject();
  EXPECT_EQ(line.text(), R"({"again":1})");
  EXPECT_EQ(line.text().capacity(), capacity);
}

TEST(JsonLineTest, BrokenUtf8BecomesTheReplacementCharacter) {
  JsonLine line;
  // The literal is split because b is a hex digit and would be read into the escape. FF is never
  // valid, and C3 lacks its second byte.
  line.Text("a\xFF" "b\xC3");
  EXPECT_EQ(line.text(), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
}

}  // namespace
