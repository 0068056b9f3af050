#pragma once

// PELK's string table: menu prompts, status-bar texts, document strings, the framework's standard texts and
// the initial items of the piece-size list, in UTF-8. The engine's status messages live in the engine.

#include <string>
#include <vector>

#include "language/language.h"

namespace pelk::res {

// The string `id` in `language`; empty for an id that names no string. A string that exists in one variant
// only (the framework's standard texts) reads the same in both.
std::string LoadString(int id, Language language);
std::string LoadString(int id); // in pelk::CurrentLanguage()

// What the message pane shows while the menu item `commandId` is highlighted: its string up to the "\n".
std::string MenuPrompt(int commandId, Language language);
std::string MenuPrompt(int commandId);

// The three fixed items of the division form's piece-size list, in order (the same in both languages).
std::vector<std::string> InitialSizeItems();

// The document string's seven fields (window title, document name, ...), split at "\n".
std::vector<std::string> DocumentStrings();

} // namespace pelk::res
