#include "engine/platform/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LogSink, FreeFunctionsWriteToTheCurrentSinkWithTheirLevel) {
    LogSink sink(false);
    LogSink::SetCurrent(&sink);
    LogInfo("level 3 loaded");
    LogWarning("slow frame");
    LogError("save failed");
    LogSink::SetCurrent(nullptr);
    LogError("goes to the default sink");

    using Line = LogSink::Line;
    EXPECT_EQ(sink.Captured(), (std::vector<Line>{{LogLevel::Info, "level 3 loaded"},
                                                  {LogLevel::Warning, "slow frame"},
                                                  {LogLevel::Error, "save failed"}}));
    EXPECT_TRUE(sink.Contains(LogLevel::Error, "save"));
    EXPECT_FALSE(sink.Contains(LogLevel::Info, "save"));
    EXPECT_NE(&LogSink::Current(), &sink);

    sink.ClearCaptured();
    EXPECT_TRUE(sink.Captured().empty());
}

TEST(LogSink, CaptureKeepsTheNewestLinesWithinItsLimit) {
    LogSink sink(false);
    sink.SetCaptureLimit(3);
    for (int i = 0; i < 5; ++i) sink.Write(LogLevel::Info, "line " + std::to_string(i));

    ASSERT_EQ(sink.Captured().size(), 3u);
    EXPECT_EQ(sink.Captured().front().second, "line 2");
    EXPECT_EQ(sink.Captured().back().second, "line 4");

    sink.SetCaptureLimit(1);
    ASSERT_EQ(sink.Captured().size(), 1u);
    EXPECT_EQ(sink.Captured().front().second, "line 4");
}

}  // namespace
}  // namespace engine
