#pragma once

// The modal file dialogs, with a seam for tests: after setNextFileName() the next dialog answers that name
// at once without showing (an empty name answers Cancel).

#include <optional>

#include <QString>

class QWidget;

namespace pelk {

class FileDialog {
public:
    // An existing file's full path, or empty on Cancel.
    static QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
    // A file name to write, or empty on Cancel. Asks before replacing an existing file.
    static QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName,
                                   const QString& filter);

    static void setNextFileName(const QString& name) { s_nextFileName = name; }
    // Whether an answer set with setNextFileName() still waits for its dialog.
    static bool hasNextFileName() { return s_nextFileName.has_value(); }
    static void clearNextFileName() { s_nextFileName.reset(); }
    // The caption and the filter the last dialog was opened with.
    static QString lastCaption() { return s_lastCaption; }
    static QString lastFilter() { return s_lastFilter; }

private:
    // Notes how the dialog was opened; the answer set for it, if any.
    static std::optional<QString> TakeNextFileName(const QString& caption, const QString& filter);

    static inline std::optional<QString> s_nextFileName;
    static inline QString s_lastCaption;
    static inline QString s_lastFilter;
};

} // namespace pelk
