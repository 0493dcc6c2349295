// Every shipped language starts the game: the executable runs a few frames in it and finds every
// text it needs without falling back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

TEST(LanguagesRun, EveryShippedLanguageStartsWithAllItsTexts) {
  const fs::path dir = fs::temp_directory_path() / ("trapfall-languages-" + std::to_string(::getpid()));
  int languages = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TRAPFALL_SOURCE_DIR) / "resources/Languages")) {
    const std::string language = entry.path().stem().string();
    SCOPED_TRACE(language);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path errors = dir / "stderr.txt";
    // The warnings go to the error stream, which the shell keeps in a file.
    setenv("ERRORS", errors.c_str(), 1);
    const int rc = app_test::RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$ERRORS\"", app_test::GamePath(),
                                         "--headless", "--lang", language, "--frames", "30",
                                         "--data-dir", (dir / "data").string()},
                                        dir / "stdout.txt");
    std::ostringstream text;
    text << std::ifstream(errors).rdbuf();
    EXPECT_EQ(rc, 0) << text.str();
    EXPECT_EQ(text.str().find("language asset"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(" lacks "), std::string::npos) << text.str();
    ++languages;
  }
  EXPECT_GE(languages, 3);
  fs::remove_all(dir);
}

}  // namespace
