#pragma once

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace kelda::test {

// Runs each test in a fresh temporary working folder "<root>/work" with the credential folder
// "<root>/.cred-store" beside it, the layout the program expects for its "../" paths.
class TempWorkDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("work")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral(".cred-store")));
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_root.filePath(QStringLiteral("work"))));
    }

    void TearDown() override { QDir::setCurrent(m_previousDir); }

    QString credPath(const QString& name) const {
        return m_root.filePath(QStringLiteral(".cred-store/") + name);
    }
    QString workPath(const QString& name) const { return m_root.filePath(QStringLiteral("work/") + name); }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything the log writes while `action` runs, read back from the log file in "./log".
    static QString captureLog(const std::function<void()>& action) {
        Log& log = Log::getInstance();
        log.setLevel(DEBUG);
        log.setMask(0xFFFFFFFFu);
        log.openFile();
        action();
        log.closeFile();
        QString text;
        const QDir folder(QStringLiteral("log"));
        for (const QString& name : folder.entryList(QDir::Files)) {
            text += QString::fromUtf8(readFile(folder.filePath(name)));
            QFile::remove(folder.filePath(name));
        }
        return text;
    }

    // Dummy secrets are made at run time; no test carries a real or fixed password.
    static QString dummySecret(const char* prefix) {
        return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate64(), 36);
    }

    QTemporaryDir m_root;
    QString m_previousDir;
};

} // namespace kelda::test
