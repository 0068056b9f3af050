#pragma once

// res/'s plain data in Qt's types: its UTF-8 texts as QString, its keys as Qt's.

#include <cstddef>
#include <string>

#include <QKeyCombination>
#include <QString>

#include "language/language.h"
#include "res/menus.h"

namespace pelk {

QString QtText(const std::string& utf8);

// The string `id` (res/strings.h) in the current language, or in `language`.
QString ResourceString(int id);
QString ResourceString(int id, Language language);
// What the message pane shows while the menu item `commandId` is highlighted.
QString ResourcePrompt(int commandId);
// Field `field` of the document string (0: the window's own title).
QString DocumentString(std::size_t field);

// The key combination of an accelerator.
QKeyCombination QtKeys(const res::Accelerator& accelerator);

} // namespace pelk
