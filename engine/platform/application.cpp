/*
 * Decides which addresses may be opened and hands them to the system, and works out the user's
 * language from an override or the environment. OpenURL filters an address through IsOpenableUrl,
 * passes it to Launch only when external opening is on, and records the outcome either way. Launch
 * tries the window library and then falls back to a detached opener process, learning over a pipe
 * whether that program started. On the language side, CurrentLanguage picks one source string and
 * LanguageFromLocale maps it to an entry of the KnownLanguages table, with English as the
 * fallback.
 */
#include "engine/platform/application.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/log.h"
#include "engine/platform/sdl_library.h"

namespace engine {

namespace {

// Folds ASCII letters only, so the result doesn't depend on the C locale; other bytes pass through
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The size check has to come first: std::equal reads as many characters from b as a holds.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

constexpr Language kEnglish{"English", "en"};

// Old and alternative codes that name the same language.
std::string_view CanonicalCode(std::string_view code) {
    // Expects lower case; LanguageFromLocale folds the code before calling.
    if (code == "iw") return "he";
    if (code == "in") return "id";
    if (code == "nb" || code == "nn") return "no";
    return code;
}

// Repeats a read that a signal interrupted. Afterwards `got` is the byte count, 0 at end of file,
// or negative on another error.
void ReadRetrying(int fd, void* data, std::size_t size, ssize_t& got) {
    do {
        got = ::read(fd, data, size);
    } while (got < 0 && errno == EINTR);
}

}  // namespace

bool Application::SetFocus(bool focused) {
    if (focused == focused_) return false;
    focused_ = focused;
    return true;
}

bool Application::IsOpenableUrl(std::string_view url) {
    std::size_t schemeLength = 0;
    if (StartsWithIgnoreCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithIgnoreCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (url.size() == schemeLength) return false;
    // Spaces and control characters are not part of a valid address.
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

bool Application::OpenURL(std::string url) {
    if (!IsOpenableUrl(url)) {
        LogWarning("app: refused to open \"" + url + "\": only http and https addresses are opened");
        urlRequests_.push_back({std::move(url), false});
        return false;
    }
    // With external opening off, a valid address counts as accepted and nothing is started.
    bool accepted = !openExternally_ || Launch(url);
    urlRequests_.push_back({std::move(url), accepted});
    return accepted;
}

bool Application::Launch(const std::string& url) {
    // The platform's own way first (a phone's browser or store); it too passes the address as one
    // argument, never through a shell.
    if (const SdlLibrary* sdl = SdlLibrary::IfOpen(); sdl && sdl->OpenURL && !openerChosen_) {
        // Zero means success here; on failure control falls through to the opener program.
        if (sdl->OpenURL(url.c_str()) == 0) return true;
        LogWarning(std::string("app: the window library could not open the address (") + sdl->GetError() +
                   "); trying \"" + (opener_.empty() ? std::string() : opener_.front()) + "\"");
    }
    if (opener_.empty()) {
        LogError("app: no program is set to open addresses");
        return false;
    }
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<std::string> args = opener_;
    args.push_back(url);
    std::vector<char*> argv;
    // These pointers refer into args, so args must not change from here until the exec.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Reports an exec failure of the grandchild; closed on a successful exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        LogError(std::string("app: cannot open the address: ") + std::strerror(errno));
        return false;
    }
    // Forking twice leaves the opener to init, so no zombie is left and nothing waits for it.
    pid_t child = ::fork();
    if (child < 0) {
        // Saved at once, because the close calls may overwrite errno.
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        LogError(std::string("app: cannot open the address: ") + std::strerror(error));
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            int devNull = ::open("/dev/null", O_RDONLY);
            // dup2 leaves the copy without close-on-exec, so the opener keeps /dev/null as its
            // standard input.
            if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
            ::execvp(argv[0], argv.data());
            // Reached only when execvp fails, since on success it doesn't return.
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
            ::_exit(127);
        }
        // The second fork failed, so the child itself reports the error through the same pipe.
        if (grandchild < 0) {
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    // The child exits right after its fork, so this wait is short and doesn't last as long as the
    // opener runs.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    // Blocks until an error arrives or the last write end closes, which a successful exec does.
    // The parent must have closed its own write end by now, or end of file would never come.
    ReadRetrying(report[0], &error, sizeof error, got);
    ::close(report[0]);
    // A whole int means that a fork or exec failed; zero bytes mean no error was reported.
    if (got == static_cast<ssize_t>(sizeof error)) {
        LogError("app: cannot start \"" + opener_.front() + "\" to open the address: " + std::strerror(error));
        return false;
    }
    return true;
}

const std::vector<Language>& Application::KnownLanguages() {
    // Order matters: English comes first, and a search by code returns the first match, so "zh"
    // alone would find ChineseSimplified.
    static const std::vector<Language> languages{
        kEnglish,           {"Arabic", "ar"},    {"Bulgarian", "bg"}, {"Catalan", "ca"},
        {"ChineseSimplified", "zh"}, {"ChineseTraditional", "zh"}, {"Czech", "cs"}, {"Danish", "da"},
        {"Dutch", "nl"},    {"Finnish", "fi"},   {"French", "fr"},    {"German", "de"},
        {"Greek", "el"},    {"Hebrew", "he"},    {"Hindi", "hi"},     {"Hungarian", "hu"},
        {"Indonesian", "id"}, {"Italian", "it"}, {"Japanese", "ja"},  {"Korean", "ko"},
        {"Norwegian", "no"}, {"Polish", "pl"},   {"Portuguese", "pt"}, {"Romanian", "ro"},
        {"Russian", "ru"},  {"Slovak", "sk"},    {"Spanish", "es"},   {"Swedish", "sv"},
        {"Thai", "th"},     {"Turkish", "tr"},   {"Ukrainian", "uk"}, {"Vietnamese", "vi"},
    };
    return languages;
}

// The result views the table's string literals, not the argument, so it stays valid after `locale`
// is gone.
Language Application::LanguageFromLocale(std::string_view locale) {
    while (!locale.empty() && locale.front() == ' ') locale.remove_prefix(1);
    while (!locale.empty() && locale.back() == ' ') locale.remove_suffix(1);
    // Full names go first; this is how "ChineseTraditional" is told from its twin with the same
    // code.
    for (const Language& language : KnownLanguages()) {
        if (EqualsIgnoreCase(locale, language.name)) return language;
    }
    // language[_territory][.codeset][@modifier], or a tag such as "pt-BR" or "zh-Hant".
    std::size_t end = locale.find_first_of("_-.@");
    std::string code;
    for (char c : locale.substr(0, end)) code += Lower(c);
    // May view into `code`, which therefore has to outlive it.
    std::string_view canonical = CanonicalCode(code);
    if (canonical == "zh") {
        // Script or territory subtags before the codeset: "zh_TW", "zh-Hant", "zh-Hant-HK".
        std::string_view subtags = end == std::string_view::npos ? std::string_view() : locale.substr(end);
        // Drops codeset and modifier: "_TW.UTF-8" becomes "_TW".
        subtags = subtags.substr(0, subtags.find_first_of(".@"));
        bool traditional = false;
        while (!subtags.empty()) {
            // Removes the separator, so each round shortens the text and the loop ends. "-Hant-HK"
            // yields "Hant", then "HK"; either one selects Traditional.
            subtags.remove_prefix(1);
            std::string_view tag = subtags.substr(0, subtags.find_first_of("_-"));
            for (std::string_view marker : {"hant", "tw", "hk", "mo"}) traditional |= EqualsIgnoreCase(tag, marker);
            subtags.remove_prefix(tag.size());
        }
        return traditional ? Language{"ChineseTraditional", "zh"} : Language{"ChineseSimplified", "zh"};
    }
    for (const Language& language : KnownLanguages()) {
        if (language.code == canonical) return language;
    }
    // Also reached for an empty string and for "C" or "POSIX", which match no entry.
    return kEnglish;
}

Language Application::CurrentLanguage() const {
    // An empty override counts as none.
    if (languageOverride_ && !languageOverride_->empty()) return LanguageFromLocale(*languageOverride_);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides, even if it names no known language: LC_ALL=C gives
        // English whatever LANG says.
        if (value && *value) return LanguageFromLocale(value);
    }
    return kEnglish;
}

std::string Application::SystemLanguage() const { return std::string(CurrentLanguage().name); }

std::string Application::SystemLanguageCode() const { return std::string(CurrentLanguage().code); }

}  // namespace engine
