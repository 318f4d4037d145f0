// Context life cycle and the control port's connection outcomes, without a radar or against ports
// that refuse or never answer.

#include <gtest/gtest.h>

#include "TavikTestSupport.h"

using namespace tavik_test;
using Clock = std::chrono::steady_clock;

namespace {

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Whether a call waited for the loop is told by what the loop did, not by the time it took.
using test_limits::NO_HANG_MS;

} // namespace

TEST(TavikContext, CreateAndDestroyWithoutRadarNeitherHangNorWaitForAPort) {
    LogCapture log;
    auto start = Clock::now();
    tavik_context* ctx = newContext("RadarOrvMgr0");
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
    EXPECT_LT(msSince(start), NO_HANG_MS);
    // No port was connected, so none was asked to disconnect.
    EXPECT_FALSE(log.contains("disconnect triggered")) << log.text();
}

TEST(TavikContext, NameAndHostAreCutToTheirFields) {
    std::string name(200, 'n');
    std::string host = "127.000.000.001.extra.text.that.is.long";
    tavik_context* ctx = nullptr;
    ASSERT_EQ(tavik_create_context(&ctx, name.c_str(), host.c_str()), 0);
    EXPECT_EQ(std::string(tavik_get_context_name(ctx)), name.substr(0, 127));
    EXPECT_EQ(std::string(ctx->host), host.substr(0, 23));
    EXPECT_EQ(tavik_get_authorized_roles(ctx), 0);
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
}

TEST(TavikContext, TwoContextsRunTheirOwnLoops) {
    fakeorvel::FakeOrvelRadar radarA, radarB;
    ASSERT_TRUE(radarA.start());
    ASSERT_TRUE(radarB.start());
    tavik_context* a = newContext("A");
    tavik_context* b = newContext("B");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_EQ(tavik_connect_control_port(a, radarA.port(), ConnectLog::callback), 0);
    ASSERT_EQ(tavik_connect_control_port(b, radarB.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(a, 1, WAIT_MS));
    ASSERT_TRUE(ConnectLog::instance().waitCount(b, 1, WAIT_MS));
    EXPECT_EQ(ConnectLog::instance().statuses(a), std::vector<int>{0});
    EXPECT_EQ(ConnectLog::instance().statuses(b), std::vector<int>{0});
    // Destroying one leaves the other working.
    EXPECT_EQ(tavik_destroy_context(a), 0);
    ASSERT_EQ(tavik_cmd_reset_radar_params(b, 9, Outcomes::onStatus), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(1, WAIT_MS));
    EXPECT_EQ(Outcomes::instance().list()[0].id, 9);
    EXPECT_EQ(tavik_destroy_context(b), 0);
}

TEST(TavikContext, DisconnectingAnIdlePortReturnsAtOnce) {
    LogCapture log;
    tavik_context* ctx = newContext("idle");
    ASSERT_NE(ctx, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(tavik_disconnect_control_port(ctx), 0);
    EXPECT_LT(msSince(start), NO_HANG_MS);
    // At once: the request never went to the loop, whose tick the call would have waited for.
    EXPECT_FALSE(log.contains("disconnect triggered")) << log.text();
    EXPECT_EQ(controlFlags(ctx), 0u);
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
}

TEST(TavikContext, RefusedConnectReportsItsStatusAndTheWordReturnsToIdle) {
    LogCapture log;
    uint16_t port = fakeorvel::refusedPort();
    tavik_context* ctx = newContext("refused");
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(tavik_connect_control_port(ctx, port, ConnectLog::callback), 0);
    EXPECT_EQ(tavik_connect_control_port(ctx, port, ConnectLog::callback), -1);
    ASSERT_TRUE(ConnectLog::instance().waitCount(ctx, 1, WAIT_MS));
    EXPECT_EQ(ConnectLog::instance().statuses(ctx), std::vector<int>{TAVIK_STATUS_ECONNREFUSED});
    EXPECT_TRUE(waitUntil([&] { return controlFlags(ctx) == 0; }, WAIT_MS));
    EXPECT_TRUE(log.contains("refused: control port (tcp://127.0.0.1:" + std::to_string(port) +
                             ") connect failed with ECONNREFUSED"));
    // The ring went with the connection.
    EXPECT_EQ(tavik_cmd_reset_radar_params(ctx, 1, nullptr), -1);
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
}

TEST(TavikContext, HostThatIsNotAnAddressFailsTheConnect) {
    tavik_context* ctx = newContext("named", "radar.example");
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(tavik_connect_control_port(ctx, 29978, ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(ctx, 1, WAIT_MS));
    EXPECT_EQ(ConnectLog::instance().statuses(ctx), std::vector<int>{TAVIK_STATUS_UNKNOWN});
    EXPECT_TRUE(waitUntil([&] { return controlFlags(ctx) == 0; }, WAIT_MS));
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
}

TEST(TavikContext, HangingConnectEndsWithTheEventTimeout) {
    LogCapture log;
    fakeorvel::HangingPort hanging;
    tavik_context* ctx = newContext("hanging");
    ASSERT_NE(ctx, nullptr);
    auto start = Clock::now();
    ASSERT_EQ(tavik_connect_control_port(ctx, hanging.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(ctx, 1, WAIT_MS));
    long long elapsed = msSince(start);
    EXPECT_EQ(ConnectLog::instance().statuses(ctx), std::vector<int>{TAVIK_STATUS_EVENT_TIMEOUT});
    // Never before the 2 s event time-out; after it, by as long as a loaded machine keeps the loop.
    EXPECT_GE(elapsed, 1900);
    EXPECT_LT(elapsed, 2000 + NO_HANG_MS);
    EXPECT_TRUE(waitUntil([&] { return controlFlags(ctx) == 0; }, WAIT_MS));
    EXPECT_TRUE(log.contains("hanging: control port (tcp://127.0.0.1:" + std::to_string(hanging.port()) +
                             ") Event timeout, disconnecting."));
    // A new attempt is taken once the port is idle again.
    EXPECT_EQ(tavik_connect_control_port(ctx, hanging.port(), ConnectLog::callback), 0);
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
}

TEST(TavikContext, DisconnectAndDestroyCancelAPendingConnect) {
    fakeorvel::HangingPort hanging;
    tavik_context* ctx = newContext("pending");
    ASSERT_NE(ctx, nullptr);

    // Cancelled while the TCP connect is under way. A connect that went on would end only by its 2 s
    // event time-out, which is reported; a cancelled one is never reported, however long it took.
    ASSERT_EQ(tavik_connect_control_port(ctx, hanging.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(waitUntil([&] { return (controlFlags(ctx) & PORT_BUSY) != 0; }, WAIT_MS));
    auto start = Clock::now();
    EXPECT_EQ(tavik_disconnect_control_port(ctx), 0);
    EXPECT_LT(msSince(start), NO_HANG_MS);
    EXPECT_EQ(controlFlags(ctx), 0u);
    EXPECT_TRUE(ConnectLog::instance().statuses(ctx).empty());

    // Cancelled before the tick has started the connect: the request is simply dropped.
    ASSERT_EQ(tavik_connect_control_port(ctx, hanging.port(), ConnectLog::callback), 0);
    EXPECT_EQ(tavik_disconnect_control_port(ctx), 0);
    EXPECT_EQ(controlFlags(ctx), 0u);

    // Destroyed while connecting: every handle closes and the call returns without waiting the
    // connect out.
    ASSERT_EQ(tavik_connect_control_port(ctx, hanging.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(waitUntil([&] { return (controlFlags(ctx) & PORT_BUSY) != 0; }, WAIT_MS));
    start = Clock::now();
    EXPECT_EQ(tavik_destroy_context(ctx), 0);
    EXPECT_LT(msSince(start), NO_HANG_MS);
    // A requested disconnection is not reported, nor an event time-out: the connect was cut short.
    EXPECT_TRUE(ConnectLog::instance().statuses(ctx).empty());
}
