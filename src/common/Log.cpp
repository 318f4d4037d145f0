/*
 * Filters, formats and writes log lines. print() and the trace helpers all end in printV(), which
 * checks level and category, builds the line in a stack buffer and hands it to write(). Level and
 * mask are atomics read without a lock; m_mutex guards the file alone, so formatting runs outside
 * it. The constructor clears out old files but opens none: lines written before openFile() or
 * after closeFile() are dropped without an error.
 */
#include "common/Log.h"

#include "controllers/Controller.h"
#include "events/StatusEvent.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace kelda {

// Indexed by LogLevel and padded to five characters so that the text after the level lines up.
const char* const LOG_LEVEL_ARRAY[6] = {"DEBUG", "TRACE", "INFO ", "WARN ", "ERROR", "CRIT "};
const char* const LOG_CATEGORY_ARRAY[9] = {"GENERIC", "CONFIG", "SYSMGR",   "RADAR", "PLAYBACK",
                                           "UI",      "FILE",   "PLATFORM", "DBG"};

namespace {
const char* const LOG_FOLDER = "./log";

// "hh:mm:ss.zzz" local time, formatted on the stack: a suppressed or dropped line costs no allocation.
void timeOfDay(char (&out)[16]) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    snprintf(out, sizeof out, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
             static_cast<int>(tv.tv_usec / 1000));
}
} // namespace

Log& Log::getInstance() {
    // Never destroyed: lines may still be written while static objects are torn down.
    static Log* instance = new Log();
    return *instance;
}

Log::Log() {
    // Runs inside the initialisation of getInstance()'s static, so nothing called from here may
    // log: that would re-enter the unfinished initialisation.
    removeOldFiles(QString::fromLatin1(LOG_FOLDER), QDateTime::currentDateTime());
}

void Log::removeOldFiles(const QString& folder, const QDateTime& now) {
    // Only our own files: the folder may hold anything else an operator put there.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("log_*.txt")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        const QDateTime modified = info.lastModified();
        const qint64 age = modified.isValid() ? modified.msecsTo(now) : 0;
        // The limit is one millisecond short of 8 days (8 * 86400000 = 691200000), so a file of
        // exactly 8 days goes. One without a valid modification time has age 0 and stays.
        if (age > MAX_AGE_MS) {
            QFile::remove(info.absoluteFilePath());
        }
    }
}

bool Log::isEnabled(int32_t level, uint32_t category) const {
    // ERROR and CRIT pass whatever the level and mask say.
    if (level > WARN) {
        return true;
    }
    // With mask 0x5, SYSMGR (2) gives 0x5 >> 2 = 1 and passes, RADAR (3) gives 0 and is dropped.
    // The remainder keeps the shift below the width of the mask, where it is defined.
    return level >= getLevel() && ((getMask() >> (category % 32u)) & 1u) != 0;
}

void Log::appendFormatted(char* pBuf, size_t bufLen, size_t* pStrLen, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    appendFormattedV(pBuf, bufLen, pStrLen, fmt, args);
    va_end(args);
}

// Appends at *pStrLen and moves it on by what fitted, so that calls can be chained on one buffer.
// The caller's va_list is used up afterwards.
void Log::appendFormattedV(char* pBuf, size_t bufLen, size_t* pStrLen, const char* fmt, va_list args) {
    if (bufLen == 0 || *pStrLen + 1 >= bufLen) {
        return;
    }
    // vsnprintf returns the length the text wanted, not what fitted: with bufLen 10 and *pStrLen
    // 7, room is 3, a five-character text stores two and the length becomes 9. The next call then
    // returns at once.
    const size_t room = bufLen - *pStrLen;
    const int written = vsnprintf(pBuf + *pStrLen, room, fmt, args);
    if (written < 0) {
        pBuf[*pStrLen] = '\0';
        return;
    }
    *pStrLen += std::min(static_cast<size_t>(written), room - 1);
}

void Log::print(int32_t level, uint32_t category, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    printV(level, category, fmt, args);
    va_end(args);
}

void Log::printV(int32_t level, uint32_t category, const char* fmt, va_list args) {
    if (!isEnabled(level, category)) {
        return;
    }
    const char* levelName = (level >= DEBUG && level <= CRIT) ? LOG_LEVEL_ARRAY[level] : "?????";
    char time[16];
    timeOfDay(time);
    char line[LINE_BUFFER_SIZE];
    size_t length = 0;
    appendFormatted(line, sizeof line, &length, "%s:%s: ", time, levelName);
    appendFormattedV(line, sizeof line, &length, fmt, args);
    if (length != 0) {
        write(line, length);
    }
}

void Log::write(const char* bytes, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_logFile) {
        return;
    }
    // The newline goes in separately, so a line cut to the buffer size still ends; one lock covers
    // both writes so that lines of different threads do not mix.
    m_logFile->write(bytes, static_cast<qint64>(count));
    m_logFile->write("\n", 1);
    // Flushed per line so that an abrupt end such as _exit does not lose the last lines in QFile's
    // buffer.
    m_logFile->flush();
}

void Log::logEvent(int32_t level, uint32_t category, const QString& name, const Event& e, int32_t index) {
    // Tested here as well as in printV(), so that a filtered line does not pay for the conversions
    // below.
    if (!isEnabled(level, category)) {
        return;
    }
    // Named locals, because the constData() pointers must stay valid until print() has returned.
    const QByteArray writer = name.toLocal8Bit();
    const QByteArray event = e.getName().toLocal8Bit();
    const QByteArray sender = e.getSender().toLocal8Bit();
    const int seq = static_cast<int>(e.getSeq());
    if (index == -1) {
        print(level, category, "%s: %s from %s (seq=%d)", writer.constData(), event.constData(),
              sender.constData(), seq);
    } else {
        print(level, category, "%s[%d]: %s from %s (seq=%d)", writer.constData(), index, event.constData(),
              sender.constData(), seq);
    }
}

void Log::logStatusEvent(int32_t level, uint32_t category, const QString& name, const StatusEvent& e,
                         int32_t index) {
    if (!isEnabled(level, category)) {
        return;
    }
    const QByteArray writer = name.toLocal8Bit();
    const QByteArray event = e.getName().toLocal8Bit();
    const QByteArray sender = e.getSender().toLocal8Bit();
    const QByteArray status = e.getStatus().toLocal8Bit();
    const QByteArray reason = e.getReason().toLocal8Bit();
    const QByteArray origin = e.getOrigin().toLocal8Bit();
    const int seq = static_cast<int>(e.getSeq());
    if (index == -1) {
        print(level, category, "%s: %s from %s (seq=%d) status=%s, reason=%s origin=%s", writer.constData(),
              event.constData(), sender.constData(), seq, status.constData(), reason.constData(),
              origin.constData());
    } else {
        print(level, category, "%s[%d]: %s from %s (seq=%d) status=%s, reason=%s origin=%s",
              writer.constData(), index, event.constData(), sender.constData(), seq, status.constData(),
              reason.constData(), origin.constData());
    }
}

void Log::logState(int32_t level, uint32_t category, const QString& name, Controller* ctrl, int32_t index) {
    // Asked even when the line is filtered out, so that the next line compares with the real last state.
    const QString states = ctrl->activeStatesIfChanged();
    if (states.isEmpty()) {
        return;
    }
    const QByteArray writer = name.toLocal8Bit();
    const QByteArray text = states.toLocal8Bit();
    if (index == -1) {
        print(level, category, "%s: state=[%s]", writer.constData(), text.constData());
    } else {
        print(level, category, "%s[%d]: state=[%s]", writer.constData(), index, text.constData());
    }
}

void Log::openFile() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("_yyyy-MM-ddThhmmss"));
    QDir().mkpath(QString::fromLatin1(LOG_FOLDER));
    const QString name =
        QString::fromLatin1(LOG_FOLDER) + QStringLiteral("/log_") + stamp + QStringLiteral(".txt");

    std::lock_guard<std::mutex> lock(m_mutex);
    // The previous file is closed even if the new one then fails to open; lines are dropped until
    // a later openFile() succeeds.
    if (m_logFile) {
        m_logFile->close();
        m_logFile.reset();
    }
    // Append: two runs started within the same second share a name and must not erase each other.
    auto file = std::make_unique<QFile>(name);
    if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_logFile = std::move(file);
    }
}

void Log::closeFile() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_logFile) {
        m_logFile->close();
        m_logFile.reset();
    }
}

bool Log::isFileOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logFile != nullptr;
}

} // namespace kelda
