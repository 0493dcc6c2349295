/*
 * Exercises Application: its focus and quit flags, the opening of web addresses, and the choice of
 * a language from locale names. An address given to OpenURL first meets a check of its form, and
 * one that passes can go on to an external program: the command set through SetOpener, or the
 * window library's opener. The tests judge this path from outside, by the return value, the
 * captured log, the OpenedURLs record and the file a small shell script writes. That script runs
 * in its own process, so the tests poll for its output. Language lookups read process-wide
 * environment variables, which the tests replace through EnvOverride objects.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/platform/sdl_library.h"
#include "platform_test_util.h"

namespace engine {
namespace {

using test::EnvOverride;
using test::LogCapture;
using test::ReadBytes;
using test::TempDir;

TEST(Application, FocusReportsOnlyChangesAndQuitIsRecorded) {
    Application app;
    EXPECT_TRUE(app.HasFocus());
    // The result says whether the state changed, not what it now is: a new Application already has
    // focus, so setting true returns false, while the first SetFocus(false) returns true.
    EXPECT_FALSE(app.SetFocus(true));
    EXPECT_TRUE(app.SetFocus(false));
    EXPECT_FALSE(app.SetFocus(false));
    EXPECT_FALSE(app.HasFocus());
    EXPECT_TRUE(app.SetFocus(true));

    EXPECT_FALSE(app.QuitRequested());
    app.RequestQuit();
    EXPECT_TRUE(app.QuitRequested());
}

TEST(Application, OpensOnlyWebAddressesAndRecordsEveryRequest) {
    LogCapture log;
    Application app;
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme is matched whatever its case, a scheme without a host is refused, and a space or
    // newline anywhere refuses the whole address rather than being trimmed. Rows 0 and 3 are
    // looked up by index below, so keep their places.
    const Case cases[] = {
        {"https://example.org/game?id=1", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https://exa mple.org", false},
        {"https://example.org\n--help", false},
        {"", false},
        {" https://example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Without this, a warning left by an earlier refused row would hide a later refusal that
        // logs nothing.
        log.Clear();
        EXPECT_EQ(app.OpenURL(c.url), c.accepted);
        EXPECT_EQ(log.Has(LogLevel::Warning, "refused"), !c.accepted);
    }
    // Refused addresses count too, even the empty one. The assertion stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(app.OpenedURLs().size(), std::size(cases));
    EXPECT_EQ(app.OpenedURLs()[3].url, "file:///etc/passwd");
    EXPECT_FALSE(app.OpenedURLs()[3].accepted);
    EXPECT_TRUE(app.OpenedURLs()[0].accepted);
}

// The address reaches the opener as one argument: shell characters in it do nothing.
TEST(Application, ExternalOpenerGetsTheAddressAsOneArgument) {
    LogCapture log;
    TempDir dir;
    const std::filesystem::path out = dir / "opened.txt";
    const std::filesystem::path pwned = dir / "pwned";
    Application app;
    app.SetOpenExternally(true);
    // With sh -c, the first word after the script becomes $0, here "opener", so the address added
    // behind it arrives as $1. printf '%s' writes it unchanged and without a trailing newline,
    // which lets the file be compared with the address exactly.
    app.SetOpener({"/bin/sh", "-c", "printf '%s' \"$1\" > '" + out.string() + "'", "opener"});
    // ${IFS} stands where a space would be, because a literal space would get the address refused
    // before it reached the opener. If a shell parsed this text, the touch commands would create
    // the marker file.
    const std::string url = "https://example.org/?a=1;touch${IFS}" + pwned.string() + "&b=$(touch${IFS}" +
                            pwned.string() + ")'\"";
    ASSERT_TRUE(app.OpenURL(url));

    // The opener runs on its own; two minutes only guard against one that never writes.
    for (int i = 0; i < 6000 && ReadBytes(out) != url; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The wait compares contents, not mere existence, because the shell creates the file before
    // printf fills it. The loop also ends on timeout, so the comparison is repeated here.
    EXPECT_EQ(ReadBytes(out), url);
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST(Application, MissingOpenerIsReportedAsFailure) {
    LogCapture log;
    Application app;
    app.SetOpenExternally(true);
    app.SetOpener({"trapfall-no-such-opener"});
    // The address itself is acceptable; only the start of the program fails. The record then says
    // not accepted, just as for a refused address.
    EXPECT_FALSE(app.OpenURL("https://example.org"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "cannot start"));
    ASSERT_EQ(app.OpenedURLs().size(), 1u);
    EXPECT_FALSE(app.OpenedURLs()[0].accepted);
}

// With the window library loaded, addresses go through its opener, which hands them on as one
// argument too: here to a stand-in for the system's "xdg-open" found first on the search path.
TEST(Application, TheWindowLibrarysOpenerGetsTheAddressAsOneArgument) {
    if (!SdlLibrary::Open() || !SdlLibrary::Open()->OpenURL) GTEST_SKIP() << "no window library with an opener";
    LogCapture log;
    TempDir dir;
    const std::filesystem::path out = dir / "opened.txt";
    const std::filesystem::path pwned = dir / "pwned";
    {
        // The enclosing braces close the stream before the script is run: its text is then
        // flushed, and Linux will not execute a file still open for writing.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = ::getenv("PATH");
    // The old search path stays behind the temporary directory so that other programs are still
    // found; the fallback covers an unset PATH.
    EnvOverride searchPath("PATH", dir.path().string() + ":" + (path ? path : "/usr/bin:/bin"));
    Application app;
    app.SetOpenExternally(true);
    const std::string url = "https://example.org/?a=1;touch${IFS}" + pwned.string() + "&b=$(touch${IFS}" +
                            pwned.string() + ")'\"";
    ASSERT_TRUE(app.OpenURL(url));
    for (int i = 0; i < 500 && ReadBytes(out) != url; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadBytes(out), url);
    EXPECT_FALSE(std::filesystem::exists(pwned));
    // The allow-list stands in front of every opener.
    EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "refused"));
}

TEST(Application, LanguageFromLocaleNames) {
    struct Case {
        const char* locale;
        const char* name;
        const char* code;
    };
    // Region, encoding and modifier are dropped and case is ignored, so "FR_fr" gives French; full
    // English names work as well. Chinese is the exception, where region or script picks the name
    // while both share the code "zh". The older code "iw" becomes "he", "nb" becomes "no", and
    // unknown or empty input falls back to English.
    const Case cases[] = {
        {"fr_FR.UTF-8", "French", "fr"},
        {"de_DE@euro", "German", "de"},
        {"en_US.UTF-8", "English", "en"},
        {"es", "Spanish", "es"},
        {"it_IT", "Italian", "it"},
        {"pt_BR.UTF-8", "Portuguese", "pt"},
        {"pt-BR", "Portuguese", "pt"},
        {"ru_RU.KOI8-R", "Russian", "ru"},
        {"tr_TR", "Turkish", "tr"},
        {"ja_JP.eucJP", "Japanese", "ja"},
        {"ko_KR.UTF-8", "Korean", "ko"},
        {"zh_CN.UTF-8", "ChineseSimplified", "zh"},
        {"zh_TW.UTF-8", "ChineseTraditional", "zh"},
        {"zh-Hant-HK", "ChineseTraditional", "zh"},
        {"ar_EG", "Arabic", "ar"},
        {"iw_IL", "Hebrew", "he"},
        {"nb_NO.UTF-8", "Norwegian", "no"},
        {"FR_fr", "French", "fr"},
        {"French", "French", "fr"},
        {"german", "German", "de"},
        {"C", "English", "en"},
        {"POSIX", "English", "en"},
        {"C.UTF-8", "English", "en"},
        {"xx_YY", "English", "en"},
        {"", "English", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Language language = Application::LanguageFromLocale(c.locale);
        EXPECT_EQ(language.name, c.name);
        EXPECT_EQ(language.code, c.code);
    }
}

TEST(Application, SystemLanguageTakesTheOverrideThenTheLocaleVariables) {
    // All three are cleared first, so the locale of the machine running the test cannot decide the
    // result.
    EnvOverride all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt), lang("LANG", std::nullopt);
    Application app;
    EXPECT_EQ(app.SystemLanguage(), "English");

    {
        // The variables are added from weakest to strongest while the earlier ones stay set, so
        // each new answer proves precedence: LANG, then LC_MESSAGES, then LC_ALL. The same app
        // gives all the answers, so the environment must be read again after each change.
        EnvOverride set("LANG", "de_DE.UTF-8");
        EXPECT_EQ(app.SystemLanguage(), "German");
        EnvOverride setMessages("LC_MESSAGES", "it_IT.UTF-8");
        EXPECT_EQ(app.SystemLanguage(), "Italian");
        EnvOverride setAll("LC_ALL", "fr_FR.UTF-8");
        EXPECT_EQ(app.SystemLanguage(), "French");
        EXPECT_EQ(app.SystemLanguageCode(), "fr");

        app.SetLanguageOverride("Spanish");
        EXPECT_EQ(app.SystemLanguage(), "Spanish");
        app.SetLanguageOverride("ja");
        EXPECT_EQ(app.SystemLanguage(), "Japanese");
        EXPECT_EQ(app.SystemLanguageCode(), "ja");
        // Clearing the override brings back the locale variables, and LC_ALL still says French.
        app.SetLanguageOverride(std::nullopt);
        EXPECT_EQ(app.SystemLanguage(), "French");
    }
}

}  // namespace
}  // namespace engine
