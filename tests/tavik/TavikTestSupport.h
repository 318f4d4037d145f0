/*
 * Lets a test drive the library against a radar running in the same process and wait for what
 * comes back. RadarFixture starts the radar, then makes the context; connectReady joins the two.
 * The library reports through plain function pointers, so ConnectLog and Outcomes are process-wide
 * singletons: callbacks append to them under a mutex, and tests wait on their condition variables.
 * Because that state outlives a test, SetUp clears the outcomes, and a context's connect statuses
 * are dropped when it is created and after it is destroyed.
 */
#pragma once
// Shared pieces of the tavik tests: temporary folders, a log capture, callback recorders and a
// fixture that connects a context to the fake radar.

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FakeOrvelRadar.h"
#include "common/WaitLimits.h"
#include "tavik.h"
#include "tavik_internal.h"
#include "tavik_user_cmds.h"

namespace tavik_test {

using test_limits::WAIT_MS;

// Polls every 5 ms. The condition is tested before the deadline, so it runs at least once even
// with a timeout of 0, and once more after a sleep that overran the deadline.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tavik-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array. If it
        // fails the path stays empty, and the destructor then removes nothing.
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~TempDir() {
        if (!m_path.empty()) {
            std::string cmd = "rm -rf '" + m_path + "'";
            (void)!system(cmd.c_str());
        }
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a caller cannot tell it from an
    // empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every library log line at every level, in a file of its own.
class LogCapture {
public:
    // m_dir is declared before m_path and so exists when the path is built from it. At the end the
    // destructor body detaches the log before the members go, and the folder with the file in it
    // is deleted last.
    LogCapture() : m_path(m_dir.file("tavik.log")) {
        m_slot = tavik_add_log_file(m_path.c_str(), TAVIK_LOG_TRACE);
    }
    ~LogCapture() {
        if (m_slot >= 0) {
            tavik_remove_log_file(m_slot);
        }
    }
    std::string text() const { return readFile(m_path); }
    bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }
    // Reads the whole file again at each poll, so lines written after the call began are found
    // too.
    bool waitFor(const std::string& needle, int timeoutMs = 3000) const {
        return waitUntil([&] { return contains(needle); }, timeoutMs);
    }
    // Lines with the given level name, e.g. "WARN ".
    std::vector<std::string> lines(const std::string& level) const {
        std::vector<std::string> out;
        std::istringstream in(text());
        std::string line;
        while (std::getline(in, line)) {
            // The level name is expected at column 20 of a log line. The length test comes first
            // because compare throws when its start lies beyond the end of the string.
            if (line.size() > 20 && line.compare(20, level.size(), level) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

private:
    TempDir m_dir;
    std::string m_path;
    int m_slot = -1;
};

// Statuses that connect callbacks received, per context.
class ConnectLog {
public:
    static ConnectLog& instance() {
        static ConnectLog log;
        return log;
    }
    static void callback(tavik_context* ctx, int status) { instance().push(ctx, status); }
    void push(tavik_context* ctx, int status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses[ctx].push_back(status);
        m_changed.notify_all();
    }
    // Returns a copy, so the caller can read it without the lock. An unknown context gets an empty
    // list.
    std::vector<int> statuses(tavik_context* ctx) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses[ctx];
    }
    // The count is the total since the last forget, not the number still to come: after one
    // connection, the next status is awaited with 2. Statuses that arrived before the call count
    // as well.
    bool waitCount(tavik_context* ctx, size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_statuses[ctx].size() >= count; });
    }
    void forget(tavik_context* ctx) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.erase(ctx);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<tavik_context*, std::vector<int>> m_statuses;
};

// Outcomes handed to command callbacks, in arrival order; records are copied.
struct Outcome {
    std::string kind;
    int status = -1;
    int32_t id = 0;
    // False when the callback got a null record; the record members below then keep their zero
    // values.
    bool hasRecord = false;
    radar_idn_t idn{};
    session_id_t session{};
    role_list_t roles{};
    tavik_gps_data gps{};
    tavik_imu_data imu{};
};

class Outcomes {
public:
    static Outcomes& instance() {
        static Outcomes o;
        return o;
    }
    void push(const Outcome& o) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_list.push_back(o);
        m_changed.notify_all();
    }
    std::vector<Outcome> list() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_list;
    }
    // Counts everything since the last clear, of whatever kind.
    bool waitCount(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_list.size() >= count; });
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_list.clear();
    }

    static void onStatus(tavik_context*, int status, int32_t id) {
        instance().push(make("status", status, id));
    }
    static void onIdn(tavik_context*, int status, int32_t id, const radar_idn_t* r) {
        pushRecord("idn", status, id, r, &Outcome::idn);
    }
    static void onSession(tavik_context*, int status, int32_t id, const session_id_t* r) {
        pushRecord("session", status, id, r, &Outcome::session);
    }
    static void onRoles(tavik_context*, int status, int32_t id, const role_list_t* r) {
        pushRecord("roles", status, id, r, &Outcome::roles);
    }
    static void onGps(tavik_context*, int status, int32_t id, const tavik_gps_data* r) {
        pushRecord("gps", status, id, r, &Outcome::gps);
    }
    static void onImu(tavik_context*, int status, int32_t id, const tavik_imu_data* r) {
        pushRecord("imu", status, id, r, &Outcome::imu);
    }

private:
    // The slot is a pointer to the Outcome member that takes the copy. Record is deduced from both
    // arguments, so pairing a record with the wrong member does not compile.
    template <typename Record>
    static void pushRecord(const char* kind, int status, int32_t id, const Record* r, Record Outcome::*slot) {
        Outcome o = make(kind, status, id);
        if (r) {
            o.hasRecord = true;
            o.*slot = *r;
        }
        instance().push(o);
    }
    static Outcome make(const char* kind, int status, int32_t id) {
        Outcome o;
        o.kind = kind;
        o.status = status;
        o.id = id;
        return o;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Outcome> m_list;
};

// Switches numbers to a decimal comma for the object's life, building the locale when the system
// has none installed. ok() is false when it cannot be had.
class CommaLocale {
public:
    CommaLocale() {
        if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            std::string cmd =
                "localedef -i de_DE -f UTF-8 '" + m_dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
            if (system(cmd.c_str()) == 0) {
                // LOCPATH makes the C library look for locales in the temporary folder, so the
                // second setlocale can find the one just built.
                setenv("LOCPATH", m_dir.path().c_str(), 1);
                setlocale(LC_ALL, "de_DE.UTF-8");
            }
        }
        // Judges by the decimal point in force, whichever of the two setlocale calls brought it
        // about.
        m_ok = localeconv()->decimal_point[0] == ',';
    }
    ~CommaLocale() {
        setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool ok() const { return m_ok; }

private:
    TempDir m_dir;
    bool m_ok = false;
};

// A new context whose address may be that of an earlier one: its old callback record goes.
inline tavik_context* newContext(const char* name, const char* host = "127.0.0.1") {
    tavik_context* ctx = nullptr;
    if (tavik_create_context(&ctx, name, host) != 0) {
        return nullptr;
    }
    // Without this, statuses left under a reused address would satisfy waitCount before the new
    // context had reported anything.
    ConnectLog::instance().forget(ctx);
    return ctx;
}

inline uint32_t controlFlags(tavik_context* ctx) {
    return tavik_port_flags(&ctx->control.port);
}

// How many commands the control port's ring holds now, read under the ring's lock.
inline uint64_t storedCommands(tavik_context* ctx) {
    // The value is copied while the lock is held; it may be out of date as soon as the lock is
    // released.
    uv_mutex_lock(&ctx->control.ring_lock);
    const uint64_t stored = ctx->control.port.queue.stored;
    uv_mutex_unlock(&ctx->control.ring_lock);
    return stored;
}

// A context connected to an in-process fake radar on an ephemeral loopback port.
class RadarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Outcomes::instance().clear();
        std::string error;
        ASSERT_TRUE(m_radar.start(&error)) << error;
        m_ctx = newContext("RadarOrvMgr0");
        ASSERT_NE(m_ctx, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed an assertion, so the context may still be null. It
        // is destroyed while the radar still runs, and its statuses are forgotten afterwards so
        // that one reported during the destruction goes too.
        if (m_ctx != nullptr) {
            EXPECT_EQ(tavik_destroy_context(m_ctx), 0);
            ConnectLog::instance().forget(m_ctx);
        }
        m_radar.stop();
    }
    // Connects and waits until the session is set up (callback status 0).
    void connectReady() {
        // A failed assertion here leaves this helper, not the calling test. The status checked is
        // the first one recorded for the context, so a context that has reported before is judged
        // by that earlier status.
        ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
        ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 1, WAIT_MS));
        ASSERT_EQ(ConnectLog::instance().statuses(m_ctx).at(0), 0);
    }
    std::vector<int> connectStatuses() { return ConnectLog::instance().statuses(m_ctx); }

    fakeorvel::FakeOrvelRadar m_radar;
    tavik_context* m_ctx = nullptr;
};

} // namespace tavik_test
