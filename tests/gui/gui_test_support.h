#pragma once

// Shared by the GUI tests: a main that points the settings store at a fresh temporary directory before
// anything reads it, and small fixtures for settings, the current directory and files.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace pelk::test {

inline void ClearSettings()
{
    QSettings settings(QStringLiteral("NLQ"), QStringLiteral("PELK"));
    settings.clear();
    settings.sync();
}

inline void WriteSetting(const char* name, const QVariant& value)
{
    QSettings settings(QStringLiteral("NLQ"), QStringLiteral("PELK"));
    settings.setValue(QLatin1String(name), value);
    settings.sync();
}

inline QVariant StoredSetting(const char* name)
{
    return QSettings(QStringLiteral("NLQ"), QStringLiteral("PELK")).value(QLatin1String(name));
}

// Makes a fresh temporary directory the current directory for the fixture's lifetime.
class WorkingDirectory {
public:
    WorkingDirectory() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Creates `name` with `size` bytes of a repeating pattern; returns its path.
    QString createFile(const QString& name, qint64 size) const
    {
        QFile file(filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray block(65536, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        for (qint64 left = size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        return file.fileName();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace pelk::test

#define PELK_GUI_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char** argv)                                                                             \
    {                                                                                                           \
        QTemporaryDir configHome;                                                                               \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));                                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                     \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                            \
        QApplication application(argc, argv);                                                                  \
        TestClass test;                                                                                         \
        return QTest::qExec(&test, argc, argv);                                                                 \
    }
