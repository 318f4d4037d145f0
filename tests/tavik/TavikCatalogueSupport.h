#pragma once
// Pieces of the command-catalogue tests: a capture of what a reply handler hands its callback, for any
// record type, a context that takes replies directly with the roles a test gives it, and a
// comma-decimal locale.

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "TavikTestSupport.h"
#include "tavik_params.h"
#include "tavik_super_user_cmds.h"
#include "tavik_user_cmds.h"

namespace tavik_test {

template <typename Record> struct Captured {
    int calls = 0;
    int status = -1;
    int32_t id = 0;
    std::shared_ptr<Record> record; // a copy; null when the handler gave none
};

// The last call of a callback whose record is of type Record. Records are copied on the heap: some
// are megabytes large.
template <typename Record> class Capture {
public:
    static void callback(tavik_context*, int status, int32_t id, const Record* record) {
        std::lock_guard<std::mutex> lock(mutex());
        Captured<Record>& c = state();
        ++c.calls;
        c.status = status;
        c.id = id;
        c.record = record != nullptr ? std::make_shared<Record>(*record) : nullptr;
        changed().notify_all();
    }
    static void* userData() { return reinterpret_cast<void*>(&callback); }
    static Captured<Record> take() {
        std::lock_guard<std::mutex> lock(mutex());
        Captured<Record> out = state();
        state() = Captured<Record>();
        return out;
    }
    static bool waitCalls(int calls, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex());
        return changed().wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return state().calls >= calls; });
    }

private:
    static Captured<Record>& state() {
        static Captured<Record> c;
        return c;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& changed() {
        static std::condition_variable c;
        return c;
    }
};

// The last call of a status-only callback.
class StatusCapture {
public:
    struct Call {
        int calls = 0;
        int status = -1;
        int32_t id = 0;
    };
    static void callback(tavik_context*, int status, int32_t id) {
        std::lock_guard<std::mutex> lock(mutex());
        ++state().calls;
        state().status = status;
        state().id = id;
        changed().notify_all();
    }
    static void* userData() { return reinterpret_cast<void*>(&callback); }
    static Call take() {
        std::lock_guard<std::mutex> lock(mutex());
        Call out = state();
        state() = Call();
        return out;
    }
    static bool waitCalls(int calls, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex());
        return changed().wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return state().calls >= calls; });
    }

private:
    static Call& state() {
        static Call c;
        return c;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& changed() {
        static std::condition_variable c;
        return c;
    }
};

// A context that is never connected: replies are handed to the handlers directly, under the roles
// the test grants.
class DirectReplies : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(tavik_create_context(&m_ctx, "replies", "127.0.0.1"), 0); }
    void TearDown() override { tavik_destroy_context(m_ctx); }
    void grant(uint8_t roles) { m_ctx->authorized_roles = roles; }

    tavik_context* m_ctx = nullptr;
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
                setenv("LOCPATH", m_dir.path().c_str(), 1);
                setlocale(LC_ALL, "de_DE.UTF-8");
            }
        }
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

} // namespace tavik_test
