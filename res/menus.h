#pragma once

// The main menu and the accelerator table.

#include <vector>

#include <QKeyCombination>
#include <QString>

#include "language/language.h"

namespace pelk::res {

struct MenuItem {
    int commandId = 0; // 0: a separator
    QString text;      // "&" marks the access key; the key shown beside the item follows a tab
};

struct PopupMenu {
    QString text;
    std::vector<MenuItem> items;
};

// Menu 128 in `language`: File, View, Help.
std::vector<PopupMenu> LoadMainMenu(Language language);

struct Accelerator {
    QKeyCombination key;
    int commandId;
};

// Accelerator table 128: fifteen entries, one variant for both languages.
const std::vector<Accelerator>& Accelerators();

} // namespace pelk::res
