/*
 * Exercises the log sink and the capped log through the lines they capture and echo. Most cases
 * build their own sink, write to it directly or through the free functions, and compare what was
 * kept. Where the free functions or the capped log are used, the local sink is made current first
 * and reset to null before it goes out of scope, so that nothing later writes to a dead object.
 */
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
    // The local sink still exists here but is no longer current, so this line must be missing from
    // the comparison below.
    LogError("goes to the default sink");

    using Line = LogSink::Line;
    EXPECT_EQ(sink.Captured(), (std::vector<Line>{{LogLevel::Info, "level 3 loaded"},
                                                  {LogLevel::Warning, "slow frame"},
                                                  {LogLevel::Error, "save failed"}}));
    // Contains looks for a fragment, and only among lines of the given level: "save" is in the
    // Error line, not in the Info line.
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

    // Lowering the limit trims the lines already captured at once, without waiting for another
    // write.
    sink.SetCaptureLimit(1);
    ASSERT_EQ(sink.Captured().size(), 1u);
    EXPECT_EQ(sink.Captured().front().second, "line 4");
}

// The capture keeps its text in one buffer: once it is full, old lines make way and the kept ones
// are moved to its front without being spoiled.
TEST(LogSink, CaptureThroughAFullBufferKeepsTheNewestLinesWhole) {
    LogSink sink(false);
    const auto lineOf = [](int i) { return std::to_string(i) + ":" + std::string(3000, static_cast<char>('a' + i % 26)); };
    for (int i = 0; i < 300; ++i) sink.Write(LogLevel::Info, lineOf(i));

    const auto& lines = sink.Captured();
    ASSERT_GT(lines.size(), 10u);
    ASSERT_LT(lines.size(), 300u);
    std::size_t kept = 0;
    const int first = 300 - static_cast<int>(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].second, lineOf(first + static_cast<int>(k)));
        kept += lines[k].second.size();
    }
    EXPECT_LE(kept, LogSink::kCaptureBytes);

    sink.Write(LogLevel::Error, std::string(3 * LogSink::kMaxCapturedLineBytes, 'x'));
    EXPECT_EQ(sink.Captured().back().second, std::string(LogSink::kMaxCapturedLineBytes, 'x'));
    EXPECT_EQ(sink.Captured()[sink.Captured().size() - 2].second, lineOf(299));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A player's console shows what went wrong even when the chatter is off.
TEST(LogSink, EchoFromWarningShowsWarningsAndErrorsOnly) {
    struct Case {
        const char* what;
        void (*set)(LogSink&);
        const char* expected;
    };
    const Case cases[] = {
        {"quiet", [](LogSink& s) { s.SetEcho(false); }, ""},
        {"warnings and errors", [](LogSink& s) { s.SetEchoFrom(LogLevel::Warning); },
         "[warning] slow frame\n[error] save failed\n"},
        {"verbose", [](LogSink& s) { s.SetEcho(true); }, "[info] level 3 loaded\n[warning] slow frame\n[error] save failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogSink sink(false);
        c.set(sink);
        ::testing::internal::CaptureStderr();
        sink.Write(LogLevel::Info, "level 3 loaded");
        sink.Write(LogLevel::Warning, "slow frame");
        sink.Write(LogLevel::Error, "save failed");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
        // The echo setting decides only what reaches stderr; the capture takes all three lines in
        // each case.
        EXPECT_EQ(sink.Captured().size(), 3u);
    }
}

TEST(CappedLog, WritesTheFirstLinesAndSumsUpTheRest) {
    LogSink sink(false);
    LogSink::SetCurrent(&sink);
    CappedLog log(LogLevel::Error, 3);
    // With a cap of 3, records 0 to 2 are written and the rest are only counted: 1000 - 3 = 997
    // for Finish to report.
    for (int i = 0; i < 1000; ++i) log.Write("record " + std::to_string(i) + " skipped");
    log.Finish("records were skipped");
    // Finish started the count afresh, so this line is written again. The second Finish has
    // nothing held back and adds no line.
    log.Write("record 1000 skipped");
    log.Finish("records were skipped");
    LogSink::SetCurrent(nullptr);

    using Line = LogSink::Line;
    EXPECT_EQ(sink.Captured(), (std::vector<Line>{{LogLevel::Error, "record 0 skipped"},
                                                  {LogLevel::Error, "record 1 skipped"},
                                                  {LogLevel::Error, "record 2 skipped"},
                                                  {LogLevel::Error, "997 more records were skipped"},
                                                  {LogLevel::Error, "record 1000 skipped"}}));
}

}  // namespace
}  // namespace engine
