#pragma once

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{ ";
    for (const QString& s : l) {
        *os << '"' << s.toStdString() << "\" ";
    }
    *os << '}';
}

namespace kelda::test {

// The lines of the one log file (matching `nameFilter`) in `logDir`, without the time prefix, as
// "LEVEL: text". Anything but exactly one such file fails the test; `context` goes with the failure.
inline QStringList logFileLines(const QString& logDir, const QString& nameFilter = QStringLiteral("*"),
                                const std::string& context = {}) {
    const QStringList files = QDir(logDir).entryList({nameFilter}, QDir::Files);
    if (files.size() != 1) {
        ADD_FAILURE() << "expected one log file, found " << files.size() << "\n" << context;
        return {};
    }
    QFile file(logDir + QLatin1Char('/') + files.first());
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the log file";
        return {};
    }
    static const QRegularExpression prefix(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d:"));
    QStringList result;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (!raw.isEmpty()) {
            result << QString::fromLocal8Bit(raw).remove(prefix);
        }
    }
    return result;
}

// Runs the log into a file of a private working folder and reads its lines back without the time
// prefix, as "LEVEL: text".
class LogCapture {
public:
    LogCapture() {
        EXPECT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        Log::getInstance().setLevel(DEBUG);
        Log::getInstance().setMask(0xFFFFFFFFu);
        Log::getInstance().openFile();
    }
    ~LogCapture() {
        Log::getInstance().closeFile();
        QDir::setCurrent(m_oldCwd);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const { return logFileLines(m_dir.path() + QStringLiteral("/log")); }

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

} // namespace kelda::test
