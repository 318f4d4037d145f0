#pragma once

#include <QFile>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class QDateTime;
class QString;

namespace kelda {

class Controller;
class Event;
class StatusEvent;

enum LogLevel : int32_t { DEBUG = 0, TRACE = 1, INFO = 2, WARN = 3, ERROR = 4, CRIT = 5 };

// The value is the bit number in the category mask.
enum LogCategory : uint32_t {
    GENERIC = 0,
    CONFIG = 1,
    SYSMGR = 2,
    RADAR = 3,
    PLAYBACK = 4,
    UI = 5,
    FILE = 6,
    PLATFORM = 7,
    DBG = 8,
};

extern const char* const LOG_LEVEL_ARRAY[6];
extern const char* const LOG_CATEGORY_ARRAY[9];

// The program's one text log: a file per run in "./log", written from several threads.
class Log {
public:
    static constexpr int LINE_BUFFER_SIZE = 1024;
    static constexpr qint64 MAX_AGE_MS = 691199999; // older than this is 8 days or more

    static Log& getInstance();

    void setLevel(int32_t level) { m_level.store(level, std::memory_order_relaxed); }
    void setMask(uint32_t mask) { m_mask.store(mask, std::memory_order_relaxed); }
    int32_t getLevel() const { return m_level.load(std::memory_order_relaxed); }
    uint32_t getMask() const { return m_mask.load(std::memory_order_relaxed); }

    bool isEnabled(int32_t level, uint32_t category) const;

    void print(int32_t level, uint32_t category, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    void printV(int32_t level, uint32_t category, const char* fmt, va_list args)
        __attribute__((format(printf, 4, 0)));

    // Trace lines of the data models: each event handled, each status event with its outcome, and each
    // change of the controller's active states. `index` -1 means the writer is its controller's only model.
    void logEvent(int32_t level, uint32_t category, const QString& name, const Event& e, int32_t index = -1);
    void logStatusEvent(int32_t level, uint32_t category, const QString& name, const StatusEvent& e,
                        int32_t index = -1);
    void logState(int32_t level, uint32_t category, const QString& name, Controller* ctrl,
                  int32_t index = -1);

    void openFile();
    void closeFile();
    bool isFileOpen() const;

    // Removes the program's own log files in `folder` that are 8 days old or older at `now`.
    static void removeOldFiles(const QString& folder, const QDateTime& now);

    static void appendFormatted(char* pBuf, size_t bufLen, size_t* pStrLen, const char* fmt, ...)
        __attribute__((format(printf, 4, 5)));
    static void appendFormattedV(char* pBuf, size_t bufLen, size_t* pStrLen, const char* fmt, va_list args)
        __attribute__((format(printf, 4, 0)));

private:
    Log();
    void write(const char* bytes, size_t count);

    std::unique_ptr<QFile> m_logFile;
    std::atomic<int32_t> m_level{DEBUG};
    std::atomic<uint32_t> m_mask{0xFFFFFFFFu};
    mutable std::mutex m_mutex;
};

} // namespace kelda
