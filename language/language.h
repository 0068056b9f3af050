#pragma once

// The language of every text the program shows: the engine's status messages, the resources of the window
// and pelk-cli's help. One choice, made once at start-up, for all of them.

namespace pelk {

enum class Language { English, Japanese };

// Japanese when the locale's language is Japanese (the first of LC_ALL, LC_MESSAGES and LANG that is set
// decides), English for every other language.
Language LanguageFromEnvironment();

// The language that texts loaded without naming one are in; the environment's until set.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

} // namespace pelk
