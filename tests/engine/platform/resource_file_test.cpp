// The one reader of shipped files, with and without the window library loaded.
#include "engine/platform/resource_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/platform/sdl_library.h"
#include "platform_test_util.h"

namespace engine {
namespace {

using test::TempDir;
using test::WriteBytes;

TEST(ResourceFile, ReadsWholeFilesTheSameFromDiskAndThroughTheWindowLibrary) {
    TempDir dir;
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    WriteBytes(dir / "level.json", "{\"waves\": [1, 2, 3]}");
    WriteBytes(dir / "empty.json", "");
    WriteBytes(dir / "font.ttf", big);
    std::filesystem::create_directories(dir / "a-folder");
    ASSERT_EQ(::mkfifo((dir / "a-pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"level.json", "{\"waves\": [1, 2, 3]}"},
        {"empty.json", ""},
        {"font.ttf", big},
        {"missing.json", std::nullopt},
        {"a-folder", std::nullopt},
        {"a-pipe", std::nullopt},  // refused, not waited on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadDiskFile(dir / c.name), c.expected);
        // Before the library is loaded the reader reads the disk; a headless run never loads it.
        if (!SdlLibrary::IfOpen()) {
            EXPECT_EQ(ReadResourceFile(dir / c.name), c.expected);
        }
    }
    if (!SdlLibrary::Open()) GTEST_SKIP() << "the window library is not installed";
    ASSERT_NE(SdlLibrary::IfOpen(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " through the window library");
        EXPECT_EQ(ReadResourceFile(dir / c.name), c.expected);
    }
}

}  // namespace
}  // namespace engine
