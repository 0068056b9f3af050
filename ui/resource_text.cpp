/*
 * Looks up texts and accelerator records of the resource layer and hands them on in Qt's types.
 * The string functions all convert through QtText(), and QtKeys() yields combinations that compare
 * directly with pressed keys.
 */
#include "resource_text.h"

#include <vector>

#include "res/strings.h"

namespace pelk {
namespace {

// Keys other than digits and letters need a case of their own, since the default passes the code
// on unchanged: 'A' is 65 on both sides, but Qt::Key_F6 is 0x01000035.
Qt::Key QtKey(res::Key key)
{
    switch (key) {
    case res::Key::Backspace:
        return Qt::Key_Backspace;
    case res::Key::Insert:
        return Qt::Key_Insert;
    case res::Key::Delete:
        return Qt::Key_Delete;
    case res::Key::F6:
        return Qt::Key_F6;
    default:
        // Qt numbers digits and letters by their ASCII codes, as the virtual-key codes do.
        return static_cast<Qt::Key>(static_cast<int>(key));
    }
}

} // namespace

QString QtText(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ResourceString(int id)
{
    return QtText(res::LoadString(id));
}

QString ResourceString(int id, Language language)
{
    return QtText(res::LoadString(id, language));
}

QString ResourcePrompt(int commandId)
{
    return QtText(res::MenuPrompt(commandId));
}

QString DocumentString(std::size_t field)
{
    const std::vector<std::string> fields = res::DocumentStrings();
    // An index past the last field gives a null string instead of reading outside the vector.
    return field < fields.size() ? QtText(fields[field]) : QString();
}

QKeyCombination QtKeys(const res::Accelerator& accelerator)
{
    Qt::KeyboardModifiers modifiers;
    if (accelerator.modifiers & res::Shift)
        modifiers |= Qt::ShiftModifier;
    if (accelerator.modifiers & res::Ctrl)
        modifiers |= Qt::ControlModifier;
    if (accelerator.modifiers & res::Alt)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, QtKey(accelerator.key));
}

} // namespace pelk
