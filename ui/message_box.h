#pragma once

// The framework's message boxes (OK button, warning icon, the application's name as title), with a seam for
// tests: while recording, a box is not shown but noted and answered with OK at once.

#include <QString>
#include <QStringList>

class QWidget;

namespace pelk {

class MessageBox {
public:
    // Shows `text` modally over `parent`, titled "PELK", and returns when the user has closed it.
    static void Warning(QWidget* parent, const QString& text);
    // Asks `text` with Yes and No buttons, No the default (Enter and Escape both answer No); true for Yes.
    static bool Question(QWidget* parent, const QString& text);

    static void setRecording(bool recording)
    {
        s_recording = recording;
        s_recorded.clear();
    }
    // Title and text of each box shown while recording, as "title|text".
    static const QStringList& recorded() { return s_recorded; }

private:
    static inline bool s_recording = false;
    static inline QStringList s_recorded;
};

} // namespace pelk
