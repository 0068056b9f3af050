/*
 * Checks which language the program picks from the locale variables. Each case sets or unsets
 * LC_ALL, LC_MESSAGES and LANG through a scoped object, asks LanguageFromEnvironment() while that
 * object lives, and gets the old values back when it ends. The environment belongs to the whole
 * process, so the cases have to run one after another.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "language/language.h"

namespace pelk {
namespace {

// Sets the locale variables for one case and puts back what was there.
class LocaleEnvironment {
public:
    // A null pointer unsets the variable, while "" sets it to an empty text; the cases need both.
    LocaleEnvironment(const char* all, const char* messages, const char* lang)
    {
        for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
            const char* previous = std::getenv(name);
            // The value is copied, since a later setenv() or unsetenv() may invalidate the pointer
            // from getenv().
            m_saved.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(Language, FollowsTheFirstLocaleVariableThatIsSet)
{
    struct Case {
        const char *all, *messages, *lang;
        Language expected;
    };
    // The first variable that is set and not empty decides alone: "C" in LC_MESSAGES hides a
    // Japanese LANG, but an empty LC_ALL is passed over. "jv_ID" shows that a leading j is not
    // enough.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {nullptr, nullptr, "ja", Language::Japanese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, "C", "ja_JP.UTF-8", Language::English},
        {nullptr, "ja_JP.eucJP", "en_US", Language::Japanese},
        {"", "ja_JP.SJIS", "en_US", Language::Japanese},
        {"de_DE", "ja_JP", "ja_JP", Language::English},
        {"ja_JP@euro", nullptr, "C", Language::Japanese},
        {nullptr, nullptr, "jv_ID", Language::English},
    };
    for (const Case& c : cases) {
        LocaleEnvironment environment(c.all, c.messages, c.lang);
        EXPECT_EQ(LanguageFromEnvironment(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

} // namespace
} // namespace pelk
