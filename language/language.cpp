/*
 * Picks the language from the environment on first use and keeps it in one function-local static,
 * which SetCurrentLanguage() overwrites.
 */
#include "language.h"

#include <cstdlib>
#include <string_view>

namespace pelk {
namespace {

bool IsJapaneseLocaleName(std::string_view name)
{
    // "ja", "ja_JP", "ja_JP.UTF-8", "ja.SJIS", "ja@..." — the language is what precedes _ . @
    const auto end = name.find_first_of("_.@");
    // Without a separator, end is npos and the whole name is compared, so "jav" does not match.
    return name.substr(0, end) == "ja";
}

Language& CurrentLanguageSlot()
{
    static Language language = LanguageFromEnvironment();
    return language;
}

} // namespace

Language LanguageFromEnvironment()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset: the next one decides.
        if (value != nullptr && *value != '\0')
            return IsJapaneseLocaleName(value) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language CurrentLanguage()
{
    return CurrentLanguageSlot();
}

void SetCurrentLanguage(Language language)
{
    CurrentLanguageSlot() = language;
}

} // namespace pelk
