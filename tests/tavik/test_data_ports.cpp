// Data ports end to end against the fake radar's data ports on loopback: subscription life cycle,
// delivery of every kind, damaged streams, bursts and closed connections.

#include <gtest/gtest.h>

#include "DataPortSupport.h"

using namespace tavik_test;
using fakeorvel::makeHeader;
using fakeorvel::makePacket;

using Clock = std::chrono::steady_clock;

class TavikDataPorts : public DataPortFixture {};

TEST_F(TavikDataPorts, EveryKindIsDeliveredWholeInOrderWithItsSubscriptionId) {
    int32_t id = 100;
    for (const KindApi& api : kindApis()) {
        subscribe(api.kind, id++);
    }
    std::map<int, std::vector<std::string>> sent;
    for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
        // Cookies are large: two do; the others a few more than fit one read.
        int count = k.bit == TAVIK_COOKIES ? 2 : 5;
        sent[k.bit] = splitPackets(fake(k.bit).sendPackets(1, count));
    }
    id = 100;
    for (const KindApi& api : kindApis()) {
        const size_t expected = sent[api.kind].size();
        ASSERT_TRUE(waitPackets(api.kind, expected)) << tavik_data_kind_name(api.kind);
        KindLog k = log(api.kind);
        EXPECT_EQ(k.packets, sent[api.kind]) << tavik_data_kind_name(api.kind);
        for (size_t i = 0; i < k.batchSizes.size(); ++i) {
            EXPECT_EQ(k.batchStatuses[i], 0);
            EXPECT_EQ(k.subscriptionIds[i], id);
            EXPECT_GE(k.batchSizes[i], 1u);
        }
        EXPECT_EQ(k.connectStatuses, std::vector<int>{0});
        ++id;
    }
}

TEST_F(TavikDataPorts, SplitWritesGarbageAndRefusedLengthsStillYieldThePackets) {
    LogCapture capture;
    subscribe(TAVIK_TRACKS);
    const std::string a = makePacket(TAVIK_TRACKS, 1, 1);
    const std::string b = makePacket(TAVIK_TRACKS, 2, 2);
    const std::string c = makePacket(TAVIK_TRACKS, 3, 3, 256);
    // Header of b split inside its length, body of a split in two, five garbage bytes before c,
    // and a header no track packet can have before all of it.
    std::string stream = makeHeader(TAVIK_TRACKS, 657) + a + b + "junk!" + c;
    const size_t bStart = 12 + a.size();
    ASSERT_TRUE(fake(TAVIK_TRACKS).send(stream, {12 + 300, bStart + 10, bStart + 200}, 20));
    ASSERT_TRUE(waitPackets(TAVIK_TRACKS, 3));
    EXPECT_EQ(log(TAVIK_TRACKS).packets, (std::vector<std::string>{a, b, c}));
    EXPECT_TRUE(capture.waitFor("packet length 657 outside 12 to 656 bytes"));
    EXPECT_TRUE(capture.contains("tcp://127.0.0.1:" + std::to_string(fake(TAVIK_TRACKS).port()) +
                                 " data desynchronization, offset of 5 bytes"));
}

TEST_F(TavikDataPorts, ABurstAboveTheQueueDropsTheOldestAndCountsThem) {
    LogCapture capture;
    subscribe(TAVIK_STATUS);
    const int burst = 40;
    std::vector<std::string> sent = splitPackets(fake(TAVIK_STATUS).sendPackets(0, burst));
    // The last packet shows up last: wait for it.
    ASSERT_TRUE(waitUntil(
        [&] {
            KindLog k = log(TAVIK_STATUS);
            return !k.packets.empty() && k.packets.back() == sent.back();
        },
        WAIT_MS));
    KindLog k = log(TAVIK_STATUS);
    for (uint64_t n : k.batchSizes) {
        EXPECT_LE(n, 10u);
    }
    // What arrived is in order and what did not was counted by the overflow warnings.
    size_t at = 0;
    for (const std::string& p : k.packets) {
        while (at < sent.size() && sent[at] != p) {
            ++at;
        }
        ASSERT_LT(at, sent.size()) << "a packet out of order or not sent";
        ++at;
    }
    int discarded = 0;
    for (const std::string& line : capture.lines("WARN ")) {
        size_t pos = line.find("Packet buffer overflow. Discarded ");
        if (pos != std::string::npos) {
            discarded += std::stoi(line.substr(pos + 34));
        }
    }
    EXPECT_EQ(k.packets.size() + static_cast<size_t>(discarded), sent.size());
}

TEST_F(TavikDataPorts, TheRadarClosingMidPacketReportsEofAndASubscriptionCanStartAgain) {
    LogCapture capture;
    subscribe(TAVIK_KINEMATICS);
    const std::string whole = makePacket(TAVIK_KINEMATICS, 1, 1);
    ASSERT_TRUE(fake(TAVIK_KINEMATICS).send(whole + whole.substr(0, 50)));
    ASSERT_TRUE(waitPackets(TAVIK_KINEMATICS, 1));
    fake(TAVIK_KINEMATICS).dropClient();
    ASSERT_TRUE(DataLog::instance().waitConnects(m_ctx, TAVIK_KINEMATICS, 2, WAIT_MS));
    EXPECT_EQ(log(TAVIK_KINEMATICS).connectStatuses, (std::vector<int>{0, TAVIK_STATUS_EOF}));
    EXPECT_TRUE(capture.waitFor("kinematics port (tcp://127.0.0.1:" +
                                std::to_string(fake(TAVIK_KINEMATICS).port()) + ") read failed with EOF"));
    tavik_port* port = tavik_data_port_of(m_ctx, TAVIK_KINEMATICS);
    ASSERT_TRUE(waitUntil([&] { return tavik_port_flags(port) == 0 && !port->connected; }, WAIT_MS));
    // The half packet went with the connection: the new one starts clean.
    subscribe(TAVIK_KINEMATICS, 8);
    const std::string next = makePacket(TAVIK_KINEMATICS, 2, 2);
    ASSERT_TRUE(fake(TAVIK_KINEMATICS).send(next));
    ASSERT_TRUE(waitPackets(TAVIK_KINEMATICS, 2));
    EXPECT_EQ(log(TAVIK_KINEMATICS).packets, (std::vector<std::string>{whole, next}));
    EXPECT_EQ(log(TAVIK_KINEMATICS).subscriptionIds.back(), 8);
}

TEST_F(TavikDataPorts, SubscribingTwiceIsRefusedAndUnsubscribingAnIdlePortReturnsAtOnce) {
    subscribe(TAVIK_MEASUREMENTS);
    const KindApi& api = kindApi(TAVIK_MEASUREMENTS);
    EXPECT_EQ(api.subscribe(m_ctx, fake(TAVIK_MEASUREMENTS).port(), 1, api.onConnect, api.onBatch), -1);
    EXPECT_EQ(unsubscribePatiently(tavik_unsubscribe_measurements, m_ctx), 0);
    tavik_port* port = tavik_data_port_of(m_ctx, TAVIK_MEASUREMENTS);
    EXPECT_FALSE(port->connected);
    EXPECT_EQ(tavik_port_flags(port), 0u);
    EXPECT_EQ(port->queue.slots, nullptr);
    // An unsubscribe is not a failure: the connect callback heard only the connection.
    EXPECT_EQ(log(TAVIK_MEASUREMENTS).connectStatuses, std::vector<int>{0});
    // A port that has to be disconnected is polled at least one tick; an idle one is not waited for:
    // its disconnection never goes to the loop, and the call does not block.
    LogCapture capture;
    auto start = Clock::now();
    EXPECT_EQ(tavik_unsubscribe_beams(m_ctx), 0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 5000);
    EXPECT_FALSE(capture.contains("disconnect triggered")) << capture.text();
    // A silent port delivers nothing.
    subscribe(TAVIK_BEAMS);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(log(TAVIK_BEAMS).batchSizes.empty());
}

TEST_F(TavikDataPorts, ARefusedConnectionReportsItsStatusAndLeavesThePortFree) {
    uint16_t refused = fakeorvel::refusedPort();
    const KindApi& api = kindApi(TAVIK_DETECTIONS);
    ASSERT_EQ(api.subscribe(m_ctx, refused, 3, api.onConnect, api.onBatch), 0);
    ASSERT_TRUE(DataLog::instance().waitConnects(m_ctx, TAVIK_DETECTIONS, 1, WAIT_MS));
    EXPECT_EQ(log(TAVIK_DETECTIONS).connectStatuses, std::vector<int>{TAVIK_STATUS_ECONNREFUSED});
    tavik_port* port = tavik_data_port_of(m_ctx, TAVIK_DETECTIONS);
    ASSERT_TRUE(waitUntil([&] { return tavik_port_flags(port) == 0; }, WAIT_MS));
    subscribe(TAVIK_DETECTIONS);
}

TEST_F(TavikDataPorts, APacketCallbackIsOptional) {
    subscribe(TAVIK_COOKIES, 1, false);
    ASSERT_TRUE(fake(TAVIK_COOKIES).send(makePacket(TAVIK_COOKIES, 1, 1, 5000)));
    // Nothing to look at but that the port stays up and its queue drains.
    tavik_port* port = tavik_data_port_of(m_ctx, TAVIK_COOKIES);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(port->connected);
    EXPECT_EQ(unsubscribePatiently(tavik_unsubscribe_cookies, m_ctx), 0);
}

TEST(TavikDataPortMemory, FourIdleContextsWithEveryPortSubscribedStaySmall) {
    std::vector<std::unique_ptr<fakeorvel::FakeDataPort>> ports;
    std::vector<tavik_context*> contexts;
    long before = residentKb();
    for (int c = 0; c < 4; ++c) {
        tavik_context* ctx = newContext(("RadarOrvMgr" + std::to_string(c)).c_str(),
                                        ("127.0.0." + std::to_string(2 + c)).c_str());
        ASSERT_NE(ctx, nullptr);
        DataLog::instance().forget(ctx);
        contexts.push_back(ctx);
        for (const KindApi& api : kindApis()) {
            ports.push_back(
                std::make_unique<fakeorvel::FakeDataPort>(api.kind, "127.0.0." + std::to_string(2 + c)));
            ASSERT_TRUE(ports.back()->start());
            ASSERT_EQ(api.subscribe(ctx, ports.back()->port(), 1, api.onConnect, api.onBatch), 0);
        }
    }
    for (tavik_context* ctx : contexts) {
        for (const KindApi& api : kindApis()) {
            ASSERT_TRUE(DataLog::instance().waitConnects(ctx, api.kind, 1, WAIT_MS));
            EXPECT_EQ(DataLog::instance().get(ctx, api.kind).connectStatuses.at(0), 0);
        }
    }
    long grown = residentKb() - before;
    RecordProperty("resident_kb_four_idle_contexts", std::to_string(grown));
    std::cout << "Resident memory of four idle contexts with all seven ports subscribed: " << grown
              << " kB\n";
    EXPECT_LT(grown, 64 * 1024);
    for (tavik_context* ctx : contexts) {
        EXPECT_EQ(tavik_destroy_context(ctx), 0);
        DataLog::instance().forget(ctx);
    }
}
