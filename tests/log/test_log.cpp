/*
 * Tests the process-wide Log object against real files. The fixture moves the process into a
 * temporary folder, opens the level and mask filters fully, and undoes this afterwards; a test
 * then opens the log, prints and reads the result back with readLines(). The log and the current
 * directory are both shared by the whole process, so these tests must not run at the same time
 * within one process. Filtering, line shape, truncation, appending, concurrent writing and the
 * removal of old files are each checked by what ends up on disk or by the filter's own answer.
 */
#include "common/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using kelda::Log;

namespace {

// Each test runs in its own working folder, with the log's "./log" inside it.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // The same Log object serves every test, so the filters are set explicitly to let
        // everything through instead of relying on what was there before.
        m_log.setLevel(kelda::DEBUG);
        m_log.setMask(0xFFFFFFFFu);
    }
    // Closes the file and leaves the folder before m_dir is destroyed, which happens after
    // TearDown. Windows refuses to delete an open file or a process's current directory.
    void TearDown() override {
        m_log.closeFile();
        m_log.setLevel(kelda::DEBUG);
        m_log.setMask(0xFFFFFFFFu);
        QDir::setCurrent(m_oldCwd);
    }

    // Returns the lines of the single log file in the working folder. Most callers still have the
    // log open, so the tests also depend on printed text having reached the file when print()
    // returns. Decoding as Latin-1 gives one character per byte, which lets a caller use a line's
    // length as a byte count.
    QStringList readLines() {
        const QStringList files =
            QDir(QStringLiteral("log")).entryList({QStringLiteral("log_*.txt")}, QDir::Files);
        // Two files would mean that a test's output was split over two names, so reading just one
        // of them could mislead.
        if (files.size() != 1) {
            ADD_FAILURE() << "expected one log file, found " << files.size();
            return {};
        }
        QFile file(QStringLiteral("log/") + files.first());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
        // The newline after the last line leaves an empty piece behind: "a\nb\n" splits into "a",
        // "b" and "". An empty file splits into one empty piece and so ends up as an empty list.
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    Log& m_log = Log::getInstance();
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

// Pins the exact name, for example log__2024-01-01T000000.txt. The wildcard in readLines() is
// looser and would accept a single underscore too.
TEST_F(LogTest, FileNameHasTwoUnderscoresAndTheStartTime) {
    m_log.openFile();
    const QStringList files = QDir(QStringLiteral("log")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^log__\\d{4}-\\d\\d-\\d\\dT\\d{6}\\.txt$"))
                    .match(files.first())
                    .hasMatch())
        << files.first().toStdString();
}

TEST_F(LogTest, LineCarriesTimeAndPaddedLevel) {
    m_log.openFile();
    // Indexed by the level's numeric value, DEBUG being 0 and CRIT 5. Shorter names are padded to
    // five characters so that the text starts in the same column.
    const char* names[] = {"DEBUG", "TRACE", "INFO ", "WARN ", "ERROR", "CRIT "};
    for (int level = kelda::DEBUG; level <= kelda::CRIT; ++level) {
        m_log.print(level, kelda::GENERIC, "value %d", level);
    }
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), 6);
    for (int level = 0; level < 6; ++level) {
        // For level 2 this matches a line such as "12:34:56.789:INFO : value 2".
        const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}:") +
                                       QLatin1String(names[level]) +
                                       QStringLiteral(": value %1$").arg(level));
        EXPECT_TRUE(shape.match(lines[level]).hasMatch()) << lines[level].toStdString();
    }
}

struct FilterCase {
    int32_t configuredLevel;
    uint32_t mask;
    int32_t level;
    uint32_t category;
    bool written;
};

TEST_F(LogTest, FilterByLevelAndCategory) {
    // Below ERROR a line needs both a level at or above the configured one and its category's bit
    // in the mask. The fourth row passes on level but has just the UI bit cleared; the fifth has
    // every bit set but INFO is below WARN. In the last row 33 modulo 32 is 1, the one bit that is
    // set.
    const FilterCase cases[] = {
        {kelda::CRIT, 0u, kelda::ERROR, kelda::GENERIC, true}, // ERROR always passes
        {kelda::CRIT, 0u, kelda::CRIT, kelda::RADAR, true},    // CRIT always passes
        {kelda::WARN, 1u << kelda::UI, kelda::WARN, kelda::UI, true},
        {kelda::WARN, ~(1u << kelda::UI), kelda::WARN, kelda::UI, false},
        {kelda::WARN, 0xFFFFFFFFu, kelda::INFO, kelda::UI, false},
        {kelda::DEBUG, 0xFFu, kelda::WARN, kelda::DBG, false}, // bit 8 clear
        {kelda::DEBUG, 1u << 1, kelda::DEBUG, 33u, true},      // category taken modulo 32
    };
    for (const FilterCase& c : cases) {
        m_log.setLevel(c.configuredLevel);
        m_log.setMask(c.mask);
        EXPECT_EQ(m_log.isEnabled(c.level, c.category), c.written)
            << "level " << c.level << " category " << c.category << " configured " << c.configuredLevel;
    }
    // The table asked isEnabled() only; this part shows that print() obeys the same rule. With an
    // empty mask the WARN line is dropped although its level is sufficient.
    m_log.setLevel(kelda::WARN);
    m_log.setMask(0u);
    m_log.openFile();
    m_log.print(kelda::WARN, kelda::CONFIG, "suppressed");
    m_log.print(kelda::ERROR, kelda::CONFIG, "kept");
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("ERROR: kept")));
}

TEST_F(LogTest, LongTextIsCutAt1023Bytes) {
    m_log.openFile();
    const std::string text(2000, 'x');
    m_log.print(kelda::INFO, kelda::GENERIC, "%s", text.c_str());
    m_log.print(kelda::INFO, kelda::GENERIC, "next");
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), 2);
    // The limit covers the whole line, not just the message. The time, level and separators take
    // 20 characters, which leaves 1003 of the 2000 x's. The second line shows that the newline is
    // still written after a cut.
    EXPECT_EQ(lines[0].size(), 1023);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("next")));
}

TEST_F(LogTest, OutsideTextIsNeverTheFormat) {
    m_log.openFile();
    const char* radarText = "%s%n%x";
    // The text goes in as an argument for %s, so its own percent signs are copied as they are.
    // Used as the format, its %n would make the formatter write to memory.
    m_log.print(kelda::INFO, kelda::RADAR, "reply %s", radarText);
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("reply %s%n%x")));
}

TEST_F(LogTest, NothingIsWrittenWithoutAnOpenFile) {
    m_log.print(kelda::CRIT, kelda::GENERIC, "lost");
    // Printing without an open file creates neither a file nor the folder. Later the file exists
    // because of openFile(), but the line printed after closing must not be in it.
    EXPECT_FALSE(QDir(QStringLiteral("log")).exists());
    m_log.openFile();
    m_log.closeFile();
    m_log.print(kelda::CRIT, kelda::GENERIC, "after close");
    EXPECT_TRUE(readLines().isEmpty());
}

TEST_F(LogTest, ReopeningWithinTheSameSecondAppends) {
    // Two runs started within one second get one file name; the second must not erase the first. Two
    // opens that a loaded machine spreads over two seconds get two names, and are tried again.
    for (;;) {
        // Starts only in the first 800 milliseconds or so of a second, leaving about 200 for both
        // opens to fall within it.
        while (QTime::currentTime().msec() > 800) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        m_log.openFile();
        m_log.print(kelda::INFO, kelda::GENERIC, "first run");
        m_log.openFile();
        m_log.print(kelda::INFO, kelda::GENERIC, "second run");
        // The same second before and after means that both opens took place within it and used one
        // name.
        if (QDateTime::currentSecsSinceEpoch() == second) {
            break;
        }
        // The folder is removed before another attempt, since files left from this one would make
        // readLines() find more than one. The log is closed first because Windows cannot delete an
        // open file.
        m_log.closeFile();
        ASSERT_TRUE(QDir(QStringLiteral("log")).removeRecursively());
    }
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("first run")));
}

TEST_F(LogTest, ConcurrentWritersNeverInterleave) {
    m_log.openFile();
    constexpr int threads = 6;
    constexpr int linesPerThread = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        // Each thread writes its own letter, so a foreign piece in a line can be recognised.
        writers.emplace_back([this, t] {
            const std::string body(200, static_cast<char>('a' + t));
            for (int i = 0; i < linesPerThread; ++i) {
                m_log.print(kelda::INFO, kelda::RADAR, "%d:%s", t, body.c_str());
            }
        });
    }
    // All writers must be joined before the file is read, and a std::thread destroyed while still
    // joinable would end the program.
    for (std::thread& writer : writers) {
        writer.join();
    }
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), threads * linesPerThread);
    // The back-reference asks for the captured letter 199 more times, 200 in all, so a line mixed
    // from two threads does not match. The check below ties number to letter: thread 3 must have
    // written 'd'.
    const QRegularExpression whole(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}:INFO : (\\d):([a-z])\\2{199}$"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = whole.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(match.captured(2).at(0).toLatin1(), 'a' + match.captured(1).toInt());
    }
}

TEST_F(LogTest, CleanUpRemovesOnlyOwnFilesEightDaysOld) {
    const QDateTime now = QDateTime::currentDateTime();
    // Creates log along with log/sub; opening a file for writing does not create missing folders.
    QDir().mkpath(QStringLiteral("log/sub"));
    struct Aged {
        const char* name;
        qint64 ageMs;
        bool kept;
    };
    // 691200000 ms is exactly eight days (8 x 86400000) and is removed, while one millisecond less
    // is kept. The age comes from the modification time, not from the date in the name.
    const Aged files[] = {
        {"log__2024-01-01T000000.txt", 691200000, false}, {"log__2024-01-02T000000.txt", 691199999, true},
        {"log__2024-01-03T000000.txt", 60000, true},      {"notes.txt", 900000000, true}, // not ours
        {"log__2024-01-04T000000.bak", 900000000, true},                                  // not ours
    };
    for (const Aged& f : files) {
        QFile file(QStringLiteral("log/") + QLatin1String(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(now.addMSecs(-f.ageMs), QFileDevice::FileModificationTime));
    }
    // Gets the same "now" that the file times were computed from, so the one-millisecond boundary
    // does not depend on how long the test takes.
    Log::removeOldFiles(QStringLiteral("log"), now);
    for (const Aged& f : files) {
        EXPECT_EQ(QFileInfo::exists(QStringLiteral("log/") + QLatin1String(f.name)), f.kept) << f.name;
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("log/sub")).isDir());
}

} // namespace
