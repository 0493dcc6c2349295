/*
 * Checks how log text is wrapped in colour and style tags, and what reaches the writer installed
 * behind the log. The decoration tests compare returned strings only and need no setup. The sink
 * tests share gWritten: the fixture empties it and installs Capture before each test, a test that
 * expects output switches the sink on itself, and TearDown undoes both so that nothing carries
 * over.
 */
#include "framework/Extensions/Log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/Extensions/RichTextExt.h"

namespace {

using Tandrel::Colors;
using Tandrel::Log;
using Tandrel::LogType;
using Tandrel::Style;
using TandrelExtension::RichTextExt;

TEST(LogDecoration, Table) {
  struct Case {
    const char* what;
    std::string actual;
    std::string expected;
  };
  // A colour without a name falls back to its number, 42 or -1, and keeps the message, while an
  // unknown style replaces the whole message.
  const Case cases[] = {
      {"original writes no colour tag", Log::StrColored("hit", Colors::original), "hit"},
      {"Normal writes no style tag", Log::StrStyled("hit", Style::Normal), "hit"},
      {"colour name in the tag", Log::StrColored("hit", Colors::red), "<color=red>hit</color>"},
      {"LightGreen keeps its capitals", Log::StrColored("hit", Colors::LightGreen), "<color=LightGreen>hit</color>"},
      {"darkblue", Log::StrColored("hit", Colors::darkblue), "<color=darkblue>hit</color>"},
      {"colour outside the enumeration", Log::StrColored("hit", static_cast<Colors>(42)), "<color=42>hit</color>"},
      {"negative colour", Log::StrColored("hit", static_cast<Colors>(-1)), "<color=-1>hit</color>"},
      {"bold", Log::StrStyled("hit", Style::Bold), "<b>hit</b>"},
      {"italics", Log::StrStyled("hit", Style::Italics), "<i>hit</i>"},
      {"style outside the enumeration loses the text", Log::StrStyled("hit", static_cast<Style>(7)), "Style Error"},
      {"style tags enclose colour tags", Log::Decorate("hit", Colors::red, Style::Bold),
       "<b><color=red>hit</color></b>"},
      {"empty message", Log::Decorate("", Colors::yellow, Style::Italics), "<i><color=yellow></color></i>"},
      {"opaque pure red", RichTextExt::RichColored("hit", {1, 0, 0, 1}), "<color=#FF0000FF>hit</color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(LogDecoration, EveryColourNameGoesIntoTheTag) {
  // The index of a name is the numeric value of its colour, so the order has to follow the
  // enumeration: names[6] is darkblue.
  const char* names[] = {"original", "aqua", "black",  "blue",   "brown", "cyan",  "darkblue", "fuchsia",
                         "green",    "grey", "lightblue", "lime", "magenta", "maroon", "navy",   "olive",
                         "orange",   "purple", "red",  "silver", "teal",  "white", "yellow",   "LightGreen"};
  // Starts at 1 because value 0, original, writes no tag. The bound 24 is the number of names and
  // has to change with the table.
  for (int value = 1; value < 24; ++value)
    EXPECT_EQ(Log::StrColored("m", static_cast<Colors>(value)), std::string("<color=") + names[value] + ">m</color>");
  EXPECT_EQ(ToString(Colors::original), "original");
}

TEST(RichColored, ChannelsAreRoundedClampedAndWrittenInCapitals) {
  struct Case {
    engine::Color color;
    const char* digits;
  };
  // Each digit pair is the channel times 255: 0.6745 gives 172, which is AC. In the last row 1.5
  // and 2.0 are cut to FF, and the negative channels to 00.
  const Case cases[] = {
      {{1, 0, 0, 1}, "FF0000FF"},
      {{0, 0.6745f, 0.8f, 1}, "00ACCCFF"},   // 172.0, 204
      {{0.5f, 0.502f, 0.498f, 0}, "80807F00"},  // 127.5 rounds up, 128.0, 127.0
      {{1.5f, -0.2f, 2.0f, -1.0f}, "FF00FF00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RichTextExt::RichColored("m", c.color), std::string("<color=#") + c.digits + ">m</color>") << c.digits;
}

// Captures what the development sink writes.
struct Written {
  LogType type;
  std::string text;
  // Lets whole vectors be compared, so the order and the type of the writes count as well as the
  // text.
  bool operator==(const Written&) const = default;
};
std::vector<Written> gWritten;
// Copies the text, because a string_view does not own its characters and they may be gone once the
// call returns.
void Capture(LogType type, std::string_view text) { gWritten.push_back({type, std::string(text)}); }

struct Point {
  int x, y;
};
std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

class LogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gWritten.clear();
    // Installing a writer does not switch the sink on; ProductWritesNothing depends on that.
    Log::SetDevelopmentWriter(&Capture);
  }
  void TearDown() override {
    Log::SetDevelopmentSink(false);
    Log::SetDevelopmentWriter(nullptr);
  }
};

TEST_F(LogSinkTest, ProductWritesNothing) {
  EXPECT_FALSE(Log::DevelopmentSink());
  Log::Message("m");
  Log::ErrorMessage("m");
  Log::WarningMessage("m", Colors::blue, Style::Bold);
  EXPECT_TRUE(gWritten.empty());
}

TEST_F(LogSinkTest, DefaultsOfTheThreeOperations) {
  Log::SetDevelopmentSink(true);
  Log::Message("m");
  Log::ErrorMessage("m");
  Log::WarningMessage("m");
  Log::ErrorMessage("m", Colors::red, Style::Bold);
  // The explicit type wins over the operation, so a call to Message arrives as a Warning.
  Log::Message("m", Colors::LightGreen, Style::Italics, true, LogType::Warning);
  const std::vector<Written> expected = {
      {LogType::Message, "m"},
      {LogType::Error, "<color=red>m</color>"},
      {LogType::Warning, "<color=yellow>m</color>"},
      {LogType::Error, "<b><color=red>m</color></b>"},
      {LogType::Warning, "<i><color=LightGreen>m</color></i>"},
  };
  EXPECT_EQ(gWritten, expected);
}

TEST_F(LogSinkTest, OutsideEditorModeNothingIsWritten) {
  Log::SetDevelopmentSink(true);
  // The sink is on, so the final false alone holds these three writes back.
  Log::Message("m", Colors::original, Style::Normal, false);
  Log::ErrorMessage("m", Colors::red, Style::Normal, false);
  Log::WarningMessage("m", Colors::yellow, Style::Normal, false);
  EXPECT_TRUE(gWritten.empty());
}

TEST_F(LogSinkTest, MessagesOfAnyType) {
  Log::SetDevelopmentSink(true);
  std::string text = "money";
  const char* missing = nullptr;
  Log::Message(text);
  Log::Message(42);
  Log::Message(-2.5f);
  Log::Message(0.1);
  // A stream prints a bool as 1 by default; the log is expected to write the word.
  Log::Message(true);
  Log::Message(Point{3, -4});
  // Streaming a null character pointer is undefined in C++, so the log has to catch it first; the
  // expected text is empty.
  Log::Message(missing);
  std::vector<std::string> texts;
  for (const Written& w : gWritten) texts.push_back(w.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"money", "42", "-2.5", "0.1", "true", "(3, -4)", ""}));
}

}  // namespace
