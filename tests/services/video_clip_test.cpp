#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "services/video/VideoClip.h"

namespace {

std::string Shipped() {
  std::ifstream in(std::string(TRAPFALL_SOURCE_DIR) + "/resources/backend/CrossPromo/videos/bubble_barn.json");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A clip is a download like any other: past its bounds it is refused while it is parsed, before a
// flood of brackets becomes millions of nested lists in memory.
TEST(VideoClipParse, AClipPastItsBoundsIsRefusedWhileItIsParsed) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"a million open brackets", std::string(1000000, '['), "the clip is nested deeper than 4 levels"},
      {"beyond the largest clip", "{\"frames\": [\"" + std::string(services::VideoClip::kMaxBytes, '1') + "\"]}",
       "the clip is larger than"},
      {"more frames than a clip holds", "{\"frames\": [1" + [] {
         std::string more;
         for (int i = 0; i < 700; ++i) more += ",1";
         return more;
       }() + "]}",
       "the clip is an object or list of more than 600 members"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(services::VideoClip::Parse(c.text, error)) << c.what;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
  }
  std::string error;
  const std::string shipped = Shipped();
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(services::VideoClip::Parse(shipped, error)) << error;
}

}  // namespace
