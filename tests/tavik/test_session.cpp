// Session set-up on every control connection: the identity with its API version check, then the
// session id, and only then the ready callback.

#include <gtest/gtest.h>

#include "TavikTestSupport.h"

using namespace tavik_test;

namespace {

// One radar version and the outcome it must give. Level and snippet go together: with an empty
// level the test demands that no version line is logged at all, and the snippet is not looked at.
struct VersionCase {
    const char* radar;
    const char* level;   // level of the version message, empty for none
    const char* snippet; // part of that message
    int status;          // connect callback status
};

} // namespace

// Runs one full connection per table row against a client that reports itself as 7.9.0. A
// different major number refuses the radar, while a different minor or patch number is only
// logged. The parts compare as numbers: 7.10.0 counts as ahead because 10 > 9, although as text
// "7.10" would sort before "7.9".
TEST(TavikSession, ApiVersionDecidesWhetherTheConnectionProceeds) {
    const VersionCase cases[] = {
        {"7.9.0", "", "", 0},
        {"7.9.4", "DEBUG", "API patch mismatch. Libtavik: 7.9.0 --- Radar FW: 7.9.4", 0},
        {"7.8.9", "WARN ",
         "Radar's API version is behind the Libtavik client's version:\nLibtavik: 7.9.0 --- Radar FW: 7.8.9",
         0},
        {"7.10.0", "INFO ",
         "Radar's API version is ahead of the Libtavik client's version:\nLibtavik: 7.9.0 --- Radar FW: "
         "7.10.0",
         0},
        {"8.0.0", "ERROR",
         "Incompatible API versions for Libtavik: 7.9.0 --- Radar FW 8.0.0. Disconnecting.\nLibtavik upgrade "
         "required.",
         TAVIK_STATUS_INCOMPATIBLE_API},
        {"6.12.3", "ERROR",
         "Incompatible API versions for Libtavik: 7.9.0 --- Radar FW 6.12.3. Disconnecting.\nRadar upgrade "
         "required.",
         TAVIK_STATUS_INCOMPATIBLE_API},
        // Only the three leading numbers count; a missing one is 0.
        {"7.9.0-rc1", "", "", 0},
        {"7.9.0 ", "", "", 0},
        {"7.9.0\r\nERROR fake line", "", "", 0},
        {"7.9.3-beta", "DEBUG", "API patch mismatch. Libtavik: 7.9.0 --- Radar FW: 7.9.3-beta", 0},
        {"7.9", "", "", 0},
        {"7.8", "WARN ", "Radar's API version is behind the Libtavik client's version", 0},
        {"", "ERROR",
         "Incompatible API versions for Libtavik: 7.9.0 --- Radar FW . Disconnecting.\nRadar upgrade "
         "required.",
         TAVIK_STATUS_INCOMPATIBLE_API},
        // Compared as unsigned numbers, a negative major is far ahead.
        {"-7.9.0", "ERROR", "Radar FW -7.9.0. Disconnecting.\nLibtavik upgrade required.",
         TAVIK_STATUS_INCOMPATIBLE_API},
        // The radar's text reaches the log escaped.
        {"8.0.0\r\nERROR fake line", "ERROR", "Radar FW 8.0.0\\r\\nERROR fake line. Disconnecting.",
         TAVIK_STATUS_INCOMPATIBLE_API},
    };
    // Each case gets its own radar and context, so the recorded methods and statuses belong to
    // that case alone.
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.radar);
        LogCapture log;
        fakeorvel::Options options;
        options.apiVersion = c.radar;
        fakeorvel::FakeOrvelRadar radar(options);
        ASSERT_TRUE(radar.start());
        tavik_context* ctx = newContext("RadarOrvMgr1");
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(tavik_connect_control_port(ctx, radar.port(), ConnectLog::callback), 0);
        ASSERT_TRUE(ConnectLog::instance().waitCount(ctx, 1, WAIT_MS));
        // Comparing the whole list also catches a second callback that has already arrived, not
        // just a wrong status.
        EXPECT_EQ(ConnectLog::instance().statuses(ctx), std::vector<int>{c.status});
        // A refused radar never gets asked for its session.
        std::vector<std::string> expected = {"get_idn"};
        if (c.status == 0) {
            expected.push_back("get_session_id");
        }
        // That no further request comes cannot be waited for as a condition, so a fixed pause
        // gives an unwanted one time to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(radar.methods(), expected);
        std::string text = log.text();
        bool anyVersionLine =
            text.find("API version") != std::string::npos || text.find("API patch") != std::string::npos;
        if (c.level[0] == '\0') {
            EXPECT_FALSE(anyVersionLine) << text;
        } else {
            bool found = false;
            for (const std::string& line : log.lines(c.level)) {
                // Multi-line messages: the snippet starts on the level's line and continues.
                size_t at = text.find(line);
                // The search runs on from the line into the whole text, because a snippet with a
                // line break in it can never be found within a single line.
                found = found || text.find(c.snippet, at) != std::string::npos;
            }
            EXPECT_TRUE(found) << text;
        }
        if (c.status != 0) {
            // The connect callback may come before the port has finished closing, so the closed
            // state is polled for instead of read once.
            EXPECT_TRUE(
                waitUntil([&] { return controlFlags(ctx) == 0 && !ctx->control.port.connected; }, WAIT_MS));
        }
        EXPECT_EQ(tavik_destroy_context(ctx), 0);
        // Statuses are looked up by context pointer, and a later context may get the same address,
        // so entries left here could be counted for the next case.
        ConnectLog::instance().forget(ctx);
    }
}

TEST(TavikSession, TheWholeSessionIdIsKept) {
    fakeorvel::FakeOrvelRadar radar;
    ASSERT_TRUE(radar.start());
    tavik_context* ctx = newContext("RadarOrvMgr2");
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(tavik_connect_control_port(ctx, radar.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(ctx, 1, WAIT_MS));
    // Pins the length of the fake's id, so that a match below proves all 64 characters were kept
    // and not just a short id.
    ASSERT_EQ(radar.currentSessionId().size(), 64u);
    uv_mutex_lock(&ctx->session_lock);
    std::string kept = ctx->session_id;
    uv_mutex_unlock(&ctx->session_lock);
    EXPECT_EQ(kept, radar.currentSessionId());
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
}

// A suite of its own, since GoogleTest does not allow TEST and TEST_F to share one suite name.
class SessionFailures : public RadarFixture {};

// The identity step succeeds here and the second request fails, so the error has to be set before
// connecting.
TEST_F(SessionFailures, ErrorReplyToGetSessionIdClosesWithStatusTwo) {
    LogCapture log;
    m_radar.setError("get_session_id", -5, "no session\tnow");
    ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 1, WAIT_MS));
    EXPECT_EQ(connectStatuses(), std::vector<int>{TAVIK_STATUS_STARTUP_FAILED});
    // The radar sent a real tab; the log must show it as a backslash and a t.
    EXPECT_TRUE(log.contains("'get_session_id' caused 'no session\\tnow' (-5)"));
    EXPECT_TRUE(log.contains("RadarOrvMgr0: control port (tcp://127.0.0.1:" + std::to_string(m_radar.port()) +
                             ") 'get_session_id' upon connect failed with ERROR_REPLY"));
    EXPECT_TRUE(waitUntil([&] { return controlFlags(m_ctx) == 0; }, WAIT_MS));
    // Only EXPECT checks may stand between lock and unlock: a failing ASSERT would return with the
    // mutex still held.
    uv_mutex_lock(&m_ctx->session_lock);
    EXPECT_EQ(m_ctx->session_id[0], '\0');
    EXPECT_FALSE(m_ctx->session_ready);
    uv_mutex_unlock(&m_ctx->session_lock);
}

TEST_F(SessionFailures, UnreadableIdentityClosesWithStatusTwo) {
    LogCapture log;
    fakeorvel::Fault garbage;
    garbage.method = "get_idn";
    garbage.nonJson = true;
    m_radar.addFault(garbage);
    ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 1, WAIT_MS));
    EXPECT_EQ(connectStatuses(), std::vector<int>{TAVIK_STATUS_STARTUP_FAILED});
    EXPECT_TRUE(log.contains("'get_idn' upon connect failed with TIMEOUT_OR_NOT_JSON"));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // A single entry shows that the unreadable reply led neither to a repeated get_idn nor to a
    // session request.
    EXPECT_EQ(m_radar.methods(), std::vector<std::string>{"get_idn"});
}
