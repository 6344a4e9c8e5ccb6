#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "rules/AppLanguage.h"
#include "rules/GraphicsTier.h"

namespace vestrel {

// The interface language. Every visible text is written at its call site in
// the four languages and T picks the current one.
class GameLocale {
public:
    static inline const std::string PrefKey = "vestrel.locale.v1";
    static constexpr int LanguageCount = 4;

    // The current language; the first call settles it from the stored choice,
    // else from the system language (without storing anything).
    static AppLanguage Current();
    static void Set(AppLanguage lang, bool save);
    static AppLanguage CycleNext(bool save);

    // By view: the four texts are mostly literals, and only the one picked becomes a string.
    static std::string T(std::string_view ko, std::string_view en, std::string_view ja = "",
                         std::string_view zh = "");
    static std::string ShortBadge(AppLanguage lang);
    static std::string GraphicsTierLabel(GraphicsTier tier);

    // Maps a system language name ("Japanese", "ChineseSimplified") or a locale
    // code ("ja_JP.UTF-8", "zh-Hant") to one of the four; anything else is En.
    static AppLanguage FromSystemLanguage(const std::string& name);

    // Where the system language comes from; the application sets it at start-up.
    // Without one the system language counts as unknown (En).
    static void SetSystemLanguageSource(std::function<std::string()> source);

    // Forgets the current language so the next use settles it again (tests,
    // progress reset).
    static void Reset();

private:
    static void EnsureInitialized();
    static bool initialized;
    static AppLanguage current;
};

}  // namespace vestrel
