#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A language by its English name ("French") and its two-letter code ("fr").
struct Language {
    std::string_view name;
    std::string_view code;
};

// The application as the operating system sees it: focus, quit, opening addresses and the
// system language.
class Application {
public:
    struct UrlRequest {
        std::string url;
        // False when refused (not http/https) or when the opener could not be started.
        bool accepted = false;
    };

    // focus
    // Records the state; true when it changed, so the World notifies components only then.
    bool SetFocus(bool focused);
    bool HasFocus() const { return focused_; }

    // quit
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // addresses
    // Records every request. Only http and https addresses are accepted; with openExternally set
    // an accepted one is handed to the opener program as one argument (never through a shell)
    // without waiting for it. True when accepted (and, when opening externally, started).
    bool OpenURL(std::string url);
    const std::vector<UrlRequest>& OpenedURLs() const { return urlRequests_; }
    void ClearOpenedURLs() { urlRequests_.clear(); }
    void SetOpenExternally(bool openExternally) { openExternally_ = openExternally; }
    bool OpenExternally() const { return openExternally_; }
    // Addresses go to the window library's opener when the library is loaded and has one; else to
    // this program and its leading arguments, the address appended ({"xdg-open"} by default).
    // Naming a program here makes it the opener in every case.
    void SetOpener(std::vector<std::string> command) {
        opener_ = std::move(command);
        openerChosen_ = true;
    }
    static bool IsOpenableUrl(std::string_view url);

    // language
    // --lang: a language name ("French") or a locale or code ("fr", "fr_FR.UTF-8"); none clears it.
    void SetLanguageOverride(std::optional<std::string> language) { languageOverride_ = std::move(language); }
    // The override, else LC_ALL, LC_MESSAGES, LANG; English when none names a known language.
    std::string SystemLanguage() const;
    std::string SystemLanguageCode() const;
    Language CurrentLanguage() const;

    // "fr_FR.UTF-8", "pt-BR", "zh_TW", "de" or a name such as "German"; English when unknown.
    static Language LanguageFromLocale(std::string_view locale);
    // Every language known by name, English first.
    static const std::vector<Language>& KnownLanguages();

private:
    bool Launch(const std::string& url);

    bool focused_ = true;
    bool quitRequested_ = false;
    bool openExternally_ = false;
    std::vector<std::string> opener_{"xdg-open"};
    bool openerChosen_ = false;
    std::vector<UrlRequest> urlRequests_;
    std::optional<std::string> languageOverride_;
};

}  // namespace engine
