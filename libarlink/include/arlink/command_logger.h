#pragma once

#include "arlink/arlink_export.h"
#include "arlink/password_scrubber.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace arlink {

// The command log of one connection: every command sent, every reply, the library's own actions
// and the caller's notes, one time-stamped entry each. The file is created with the first entry,
// so a connection that logs nothing leaves no file. Entries come from the command thread and the
// caller's thread; each is written and flushed whole under one lock.
class ARLINK_API command_logger {
public:
    // The file is "command_log_[YYYY-MM-DDTHHMMSS].txt" in the folder, named after the local time now.
    explicit command_logger(const std::filesystem::path& folder);
    ~command_logger();
    command_logger(const command_logger&) = delete;
    command_logger& operator=(const command_logger&) = delete;

    // Switches the entries with a source word on or off; a disabled logger never touches the file.
    void set_enabled(bool enabled);
    bool get_enabled() const { return m_enabled.load(); }
    // The passwords that never reach the file; entries made from now on hide them as "****".
    void set_passwords(std::vector<std::string> passwords);

    // Opens the file on first use; throws "Could not open log file: <path>" or "Log unexpectedly closed!".
    void check_stream();
    void push(const std::string& source, const std::string& message);
    // An entry without source word, written also while disabled.
    void push(const std::string& message);

    void kelda(const std::string& text);   // a reply of the radar
    void user(const std::string& text);    // a command sent to the radar
    void arlink(const std::string& text);  // the library's actions and the caller's notes
    void general(const std::string& text); // any other text

    const std::filesystem::path& path() const { return m_path; }

private:
    void checkStreamLocked();
    void write(const char* source, const std::string& message);

    const std::filesystem::path m_path;
    std::ofstream m_stream;
    std::atomic<bool> m_enabled{true};
    bool m_opened = false;
    password_scrubber m_scrubber;
    std::mutex m_lock;
};

// "[hh:mm:ss:" in local time, then the milliseconds within the second without leading zeros, then "]".
ARLINK_API std::string format_log_timestamp(std::chrono::system_clock::time_point when);

} // namespace arlink
