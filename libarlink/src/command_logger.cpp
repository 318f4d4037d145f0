/*
 * Writes timestamped entries to one log file whose name is fixed at construction but which is
 * opened by the first write or stream check. Entries with a source label pass the enabled flag
 * first; those without one are written regardless. Both end in one write routine that masks
 * passwords under the lock guarding the stream and the scrubber.
 */
#include "arlink/command_logger.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

namespace arlink {

namespace fs = std::filesystem;

namespace {

std::tm localTime(std::time_t seconds) {
    // The reentrant call fills this local struct, so threads do not overwrite each other's result.
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

fs::path logFilePath(const fs::path& folder) {
    std::error_code error;
    // Made absolute at once, so a later change of working directory does not move the log; on an
    // error the folder is used as given.
    fs::path absolute = fs::absolute(folder, error);
    if (error) {
        absolute = folder;
    }
    const std::tm now = localTime(std::time(nullptr));
    char name[64];
    std::snprintf(name, sizeof name, "command_log_[%04d-%02d-%02dT%02d%02d%02d].txt", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return absolute / name;
}

std::string get_timestamp() {
    return format_log_timestamp(std::chrono::system_clock::now());
}

} // namespace

std::string format_log_timestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch()).count();
    // Floor division, so an instant before the epoch still has 0 to 999 milliseconds.
    long long seconds = sinceEpoch / 1000;
    long long millis = sinceEpoch % 1000;
    // For -1 ms the division gives 0 seconds and -1 ms, which becomes -1 seconds and 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    const std::tm local = localTime(static_cast<std::time_t>(seconds));
    char text[48];
    std::snprintf(text, sizeof text, "[%02d:%02d:%02d:%lld]", local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    return text;
}

command_logger::command_logger(const fs::path& folder) : m_path(logFilePath(folder)) {}

command_logger::~command_logger() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stream.is_open()) {
        m_stream.close();
    }
}

void command_logger::set_enabled(bool enabled) {
    m_enabled.store(enabled);
}

void command_logger::set_passwords(std::vector<std::string> passwords) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_scrubber.set_passwords(std::move(passwords));
}

void command_logger::check_stream() {
    std::lock_guard<std::mutex> lock(m_lock);
    checkStreamLocked();
}

// The caller must hold m_lock. A failed open leaves m_opened false, so the next write tries again,
// whereas a stream closed after a successful open is reported and not reopened.
void command_logger::checkStreamLocked() {
    if (!m_opened) {
        m_stream.open(m_path, std::ios::out | std::ios::app);
        if (!m_stream.is_open()) {
            throw std::runtime_error("Could not open log file: " + m_path.string());
        }
        m_opened = true;
    }
    if (!m_stream.is_open()) {
        throw std::runtime_error("Log unexpectedly closed!");
    }
}

void command_logger::write(const char* source, const std::string& message) {
    std::lock_guard<std::mutex> lock(m_lock);
    checkStreamLocked();
    // Whatever the source, a password never reaches the file: radars echo commands, and callers'
    // notes may quote them.
    m_stream << get_timestamp();
    if (source != nullptr) {
        m_stream << ' ' << source;
    }
    m_stream << ":\n" << m_scrubber.mask(message) << '\n';
    // Flushed per entry, so the latest ones do not linger in the stream's buffer if the process
    // ends abruptly.
    m_stream.flush();
}

void command_logger::push(const std::string& source, const std::string& message) {
    if (!m_enabled.load()) {
        return;
    }
    write(source.c_str(), message);
}

void command_logger::push(const std::string& message) {
    write(nullptr, message);
}

void command_logger::kelda(const std::string& text) {
    push("KELDA", text);
}

void command_logger::user(const std::string& text) {
    std::string scrubbed;
    {
        // The inner scope releases the lock before push, because write takes the same
        // non-recursive mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_lock);
        scrubbed = m_scrubber.scrub(text);
    }
    push("ARLINK", scrubbed);
}

void command_logger::arlink(const std::string& text) {
    push("ARLINK API", text);
}

void command_logger::general(const std::string& text) {
    push("INFO", text);
}

} // namespace arlink
