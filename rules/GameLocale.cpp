/*
 * Settles the interface language once, on first use, and picks texts by it. The getters go through
 * Current, which takes a valid stored choice first and otherwise maps the name given by the system
 * language source. Set overrides that result at once, and Reset makes the next use settle it
 * again. The source must therefore be installed before the first text is asked for.
 */
#include "rules/GameLocale.h"

#include "rules/AsciiText.h"
#include "rules/StoredSetting.h"

namespace vestrel {

bool GameLocale::initialized = false;
AppLanguage GameLocale::current = AppLanguage::Ko;

namespace {
std::function<std::string()>& SystemLanguageSource() {
    static std::function<std::string()> source;
    return source;
}
}  // namespace

AppLanguage GameLocale::FromSystemLanguage(const std::string& name) {
    // Lower-casing comes first because the names compared below are lower case. "zh-Hant" is cut
    // to "zh", while "Japanese" has no separator and stays whole.
    std::string lower = AsciiText::Lower(name);
    // A locale code carries the language before its region, encoding or modifier.
    std::string code = lower.substr(0, lower.find_first_of("_-.@"));
    if (code == "ko" || code == "korean") return AppLanguage::Ko;
    if (code == "ja" || code == "japanese") return AppLanguage::Ja;
    if (code == "zh" || code == "chinese" || code == "chinesesimplified" || code == "chinesetraditional")
        return AppLanguage::Zh;
    return AppLanguage::En;
}

void GameLocale::SetSystemLanguageSource(std::function<std::string()> source) {
    SystemLanguageSource() = std::move(source);
}

void GameLocale::EnsureInitialized() {
    if (initialized) return;
    // Set before the source runs, so a source that itself asks for the current language does not
    // recurse.
    initialized = true;
    std::optional<int> stored = StoredSetting::ReadInt(PrefKey);
    // A stored number outside 0 to 3 is ignored and the system language decides instead.
    if (stored && *stored >= 0 && *stored < LanguageCount) {
        current = static_cast<AppLanguage>(*stored);
        return;
    }
    const auto& source = SystemLanguageSource();
    current = FromSystemLanguage(source ? source() : std::string());
}

void GameLocale::Reset() { initialized = false; }

AppLanguage GameLocale::Current() {
    EnsureInitialized();
    return current;
}

void GameLocale::Set(AppLanguage lang, bool save) {
    // Marks the language as settled even when it is not saved; otherwise the next Current would
    // replace it with the stored choice.
    initialized = true;
    current = lang;
    if (save) StoredSetting::WriteInt(PrefKey, static_cast<int>(lang));
}

AppLanguage GameLocale::CycleNext(bool save) {
    // Current settles the language first, so cycling starts from the real choice; index 3 wraps to
    // 0.
    auto next = static_cast<AppLanguage>((static_cast<int>(Current()) + 1) % LanguageCount);
    Set(next, save);
    return next;
}

std::string GameLocale::T(std::string_view ko, std::string_view en, std::string_view ja, std::string_view zh) {
    switch (Current()) {
        case AppLanguage::En: return std::string(en);
        case AppLanguage::Ja: return std::string(ja);
        case AppLanguage::Zh: return std::string(zh);
        default: return std::string(ko);
    }
}

std::string GameLocale::ShortBadge(AppLanguage lang) {
    switch (lang) {
        case AppLanguage::En: return "EN";
        case AppLanguage::Ja: return "日本語";
        case AppLanguage::Zh: return "中文";
        default: return "한국어";
    }
}

std::string GameLocale::GraphicsTierLabel(GraphicsTier tier) {
    switch (tier) {
        case GraphicsTier::Low: return T("낮음", "Low", "低", "低");
        case GraphicsTier::Medium: return T("보통", "Med", "中", "中");
        case GraphicsTier::High: return T("높음", "High", "高", "高");
        default: return T("최상", "Ultra", "最高", "极高");
    }
}

}  // namespace vestrel
