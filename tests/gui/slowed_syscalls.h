#pragma once

// Slows this test process's copies between files deterministically: strace attaches to the process and
// holds every copy_file_range call for a fixed time before the kernel runs it. A run then lasts at least
// the delay times its copies, however fast the machine, without a sleep anywhere.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <unistd.h>

namespace pelk::test {

class SlowedCopies {
public:
    explicit SlowedCopies(int delayMicroseconds)
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            return;
        m_strace.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                QStringLiteral("trace=copy_file_range"), QStringLiteral("-e"),
                                QStringLiteral("inject=copy_file_range:delay_enter=%1").arg(delayMicroseconds),
                                QStringLiteral("-p"), QString::number(::getpid())});
    }
    ~SlowedCopies()
    {
        if (m_strace.state() == QProcess::NotRunning)
            return;
        m_strace.terminate(); // strace detaches on SIGTERM
        m_strace.waitForFinished(30000);
        // The process must be free again: a sanitizer's leak check traces it at exit.
        [[maybe_unused]] const bool freed = QTest::qWaitFor([] { return !IsTraced(); }, 30000);
    }
    SlowedCopies(const SlowedCopies&) = delete;
    SlowedCopies& operator=(const SlowedCopies&) = delete;

    // Waits until strace holds the process; false when it could not (no strace, no permission to trace).
    bool attached()
    {
        if (m_strace.state() == QProcess::NotRunning && !m_strace.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] { return IsTraced() || m_strace.state() == QProcess::NotRunning; }, 30000) &&
               IsTraced();
    }

private:
    static bool IsTraced()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("TracerPid:"))
                return line.mid(10).trimmed() != "0";
        }
        return false;
    }

    QProcess m_strace;
};

} // namespace pelk::test
