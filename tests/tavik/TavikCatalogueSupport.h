#pragma once
// Pieces of the command-catalogue tests: a capture of what a reply handler hands its callback, for any
// record type, and a context that takes replies directly with the roles a test gives it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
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

// The last call of one callback, kept per State type, so that a test can wait for it from the loop
// thread and take it.
template <typename State> class LastCall {
public:
    static State take() {
        std::lock_guard<std::mutex> lock(mutex());
        State out = state();
        state() = State();
        return out;
    }
    static bool waitCalls(int calls, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex());
        return changed().wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return state().calls >= calls; });
    }

protected:
    template <typename Update> static void store(Update update) {
        std::lock_guard<std::mutex> lock(mutex());
        State& s = state();
        ++s.calls;
        update(s);
        changed().notify_all();
    }

private:
    static State& state() {
        static State s;
        return s;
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

// The last call of a callback whose record is of type Record. Records are copied on the heap: some
// are megabytes large.
template <typename Record> class Capture : public LastCall<Captured<Record>> {
public:
    static void callback(tavik_context*, int status, int32_t id, const Record* record) {
        LastCall<Captured<Record>>::store([&](Captured<Record>& c) {
            c.status = status;
            c.id = id;
            c.record = record != nullptr ? std::make_shared<Record>(*record) : nullptr;
        });
    }
    static void* userData() { return reinterpret_cast<void*>(&callback); }
};

struct StatusCall {
    int calls = 0;
    int status = -1;
    int32_t id = 0;
};

// The last call of a status-only callback.
class StatusCapture : public LastCall<StatusCall> {
public:
    using Call = StatusCall;
    static void callback(tavik_context*, int status, int32_t id) {
        store([&](StatusCall& c) {
            c.status = status;
            c.id = id;
        });
    }
    static void* userData() { return reinterpret_cast<void*>(&callback); }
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

} // namespace tavik_test
