// The data plane of the Orvel manager: packet batches written on a library-like thread and read on the
// GUI thread, and the status port's health against the fake radar's data port.

#include "OrvMgrTestSupport.h"

#include "common/LogCapture.h"

#include "FakeOrvelDataPort.h"

#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrTrackDataInd.h"
#include "models/orvmgr/RadarOrvMgrCallbacks.h"

#include <atomic>
#include <thread>

namespace kelda::test {
namespace {

using OrvData = OrvMgrTest;

// Tracks written by a writer thread in batches, read by the GUI thread whenever it is told: every packet
// arrives once and in order while the reader keeps up; a reader that stops loses only what did not fit.
TEST_F(OrvData, BatchesReachTheReaderInOrderAndAreDroppedOnlyWhenItLags) {
    start();
    PktBuf<track_packet_t, 1000>& buf = m_mgr->m_model.trackBuf();
    const int32_t subId = 77;
    buf.reset(subId);
    ASSERT_EQ(buf.addReader(QStringLiteral("RadarView0")), 0);

    std::vector<uint64_t> seen;
    auto readAll = [&] {
        buf.read(0, [&](const track_packet_t& p) {
            seen.push_back(p.track_id);
            return true;
        });
    };
    std::atomic<bool> writing{true};
    uint64_t next = 0;
    auto write = [&](int batches, int perBatch, bool pause) {
        std::vector<std::string> packets;
        for (int b = 0; b < batches; ++b) {
            packets.clear();
            for (int i = 0; i < perBatch; ++i) {
                packets.push_back(fakeorvel::makePacket(TAVIK_TRACKS, next++, 0));
            }
            std::vector<const uint8_t*> ptrs;
            for (const std::string& p : packets) {
                ptrs.push_back(reinterpret_cast<const uint8_t*>(p.data()));
            }
            m_mgr->m_model.saveTrackPkts("RadarOrvMgr0", subId, ptrs.data(), ptrs.size());
            if (pause) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        writing = false;
    };

    // Keeping up: 2000 packets, more than the ring holds, all read once and in order.
    std::thread writer(write, 400, 5, true);
    size_t told = 0;
    while (writing || told < atView("RadarMgrTrackDataInd").size()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const size_t now = atView("RadarMgrTrackDataInd").size();
        if (now != told) {
            told = now;
            readAll();
        }
    }
    writer.join();
    settle(20);
    readAll();
    ASSERT_EQ(seen.size(), 2000u);
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], i + 1) << "packet " << i;
    }
    const auto ind = decoded<RadarMgrTrackDataInd>(atView("RadarMgrTrackDataInd").back());
    EXPECT_EQ(ind.getReaderId(), 0);
    EXPECT_EQ(ind.getSender(), q("RadarOrvMgr0"));

    // Lagging: the reader stops while 1500 more arrive; the ring keeps the oldest 999 unread.
    seen.clear();
    writing = true;
    std::thread lagging(write, 300, 5, false);
    lagging.join();
    readAll();
    ASSERT_EQ(seen.size(), 999u);
    EXPECT_EQ(seen.front(), 2001u);
    EXPECT_EQ(seen.back(), 2999u);

    // A batch of a closed subscription writes nothing.
    buf.reset(0);
    ASSERT_EQ(buf.addReader(QStringLiteral("RadarView0")), 0);
    seen.clear();
    write(1, 3, false);
    readAll();
    EXPECT_TRUE(seen.empty());
}

// A batch lost because the reader held the buffer past the writer's deadline is told by its own line
// only; the periodic line counts the packets lost inside batches, here those that did not fit.
TEST_F(OrvData, ABatchLostToTheLockIsToldOnceAndNotCountedAgain) {
    start();
    LogCapture log;
    uint64_t next = 1;
    auto lose = [&](auto& buf, auto save, int kind, int capacity, const char* word) {
        SCOPED_TRACE(word);
        buf.reset(77);
        ASSERT_EQ(buf.addReader(QStringLiteral("RadarView0")), 0);
        auto batch = [&](int count) {
            std::vector<std::string> packets;
            for (int i = 0; i < count; ++i) {
                packets.push_back(fakeorvel::makePacket(kind, next++, 0));
            }
            std::vector<const uint8_t*> ptrs;
            for (const std::string& p : packets) {
                ptrs.push_back(reinterpret_cast<const uint8_t*>(p.data()));
            }
            (m_mgr->m_model.*save)("RadarOrvMgr0", 77, ptrs.data(), ptrs.size());
        };
        buf.lock();
        std::thread writer(batch, 5);
        writer.join();
        buf.unlock();
        // The reader reads nothing, so the last three of these do not fit.
        batch(capacity + 2);
        const QString prefix = QStringLiteral("WARN : RadarOrvMgr0: Dropped ");
        EXPECT_EQ(log.lines().filter(prefix + QStringLiteral("5 %1 packets").arg(QLatin1String(word))),
                  (QStringList{prefix + QStringLiteral("5 %1 packets.").arg(QLatin1String(word))}));
        EXPECT_EQ(
            log.lines().filter(QStringLiteral("%1 packets in last").arg(QLatin1String(word))),
            (QStringList{prefix + QStringLiteral("3 %1 packets in last 5s.").arg(QLatin1String(word))}));
    };
    lose(m_mgr->m_model.trackBuf(), &RadarOrvMgrModel::saveTrackPkts, TAVIK_TRACKS, 1000, "track");
    lose(m_mgr->m_model.kinemBuf(), &RadarOrvMgrModel::saveKinemPkts, TAVIK_KINEMATICS, 200, "kinematics");
}

// Every read callback says so at DEBUG, whatever its status; a failed read is a connection error of
// its kind.
TEST_F(OrvData, EachReadCallbackIsLoggedAndAFailedReadIsAConnectionError) {
    start();
    LogCapture log;
    tavik_context* ctx = nullptr;
    ASSERT_EQ(tavik_create_context(&ctx, "RadarOrvMgr0", radarHost(0).c_str()), 0);
    using Callback = void (*)(tavik_context*, int, int32_t, const uint8_t* const*, uint64_t);
    const struct {
        Callback callback;
        const char* word;
        const char* event;
    } rows[] = {{OrvCallbacks::trackReadCallback, "track", "TrackConnError"},
                {OrvCallbacks::detReadCallback, "det", "DetConnError"},
                {OrvCallbacks::measReadCallback, "meas", "MeasConnError"},
                {OrvCallbacks::kinemReadCallback, "kinematics", "KinemConnError"},
                {OrvCallbacks::statusReadCallback, "status", "StatusConnError"}};
    const uint8_t* none[1] = {nullptr};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        const QString word = QLatin1String(row.word);
        row.callback(ctx, 0, 0, none, 0);
        row.callback(ctx, 5, 0, none, 0);
        ASSERT_TRUE(waitFor([&] { return atMgr(row.event).size() == 1; }));
        EXPECT_EQ(log.lines().filter(QStringLiteral(": %1 read callback ").arg(word)),
                  (QStringList{QStringLiteral("DEBUG: RadarOrvMgr0: %1 read callback 0").arg(word),
                               QStringLiteral("DEBUG: RadarOrvMgr0: %1 read callback 5").arg(word)}));
        EXPECT_EQ(log.lines().filter(QStringLiteral("%1 tavik read error").arg(word)),
                  (QStringList{QStringLiteral("WARN : RadarOrvMgr0: %1 tavik read error").arg(word)}));
    }
    tavik_destroy_context(ctx);
}

// The status stream goes silent and comes back: a loss at every health tick, then one recovery.
TEST_F(OrvData, SilentStatusIsReportedLostThenBackOnce) {
    auto periods = quickPeriods();
    // Many packets to a tick, so that a stream held up by a loaded machine is not taken for a silent one.
    periods.health = 400;
    m_mgr->m_model.setPeriods(periods);
    fakeorvel::FakeDataPort port(TAVIK_STATUS, radarHost(0), 29979);
    std::string error;
    ASSERT_TRUE(port.start(&error)) << error;
    startRadar();
    connect();
    request(RadarMgrStatusEnableReq());
    const auto rsp = viewEvent<RadarMgrStatusEnableRsp>("RadarMgrStatusEnableRsp");
    ASSERT_EQ(rsp.getStatus(), q("SUCCESS"));
    ASSERT_EQ(rsp.getReaderOrv(), &m_mgr->m_model.statusBuf());
    ASSERT_TRUE(port.waitForConnections(1, WAIT_MS));

    auto indications = [&](size_t from) {
        std::vector<RadarMgrDataLostInd> all;
        const auto raw = atView("RadarMgrDataLostInd");
        for (size_t i = from; i < raw.size(); ++i) {
            all.push_back(decoded<RadarMgrDataLostInd>(raw[i]));
        }
        return all;
    };
    port.startStream(100);
    ASSERT_TRUE(waitFor([&] { return !atView("RadarMgrStatusDataInd").empty(); }));
    settle(2 * periods.health);
    // A machine that holds the stream up for a whole tick may be told of a loss here, but the flowing
    // stream always ends it.
    ASSERT_TRUE(waitFor([&] {
        const auto so = indications(0);
        return so.empty() || !so.back().getError();
    }));
    const size_t streaming = atView("RadarMgrDataLostInd").size();

    port.stopStream();
    ASSERT_TRUE(waitFor([&] { return indications(streaming).size() >= 2; }));
    for (const auto& lost : indications(streaming)) {
        EXPECT_EQ(lost.getDataPort(), 0);
        EXPECT_TRUE(lost.getError());
    }
    port.startStream(100);
    auto backs = [&] {
        size_t n = 0;
        for (const auto& lost : indications(streaming)) {
            n += lost.getError() ? 0 : 1;
        }
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return backs() == 1; }));
    settle(2 * periods.health);
    EXPECT_EQ(backs(), 1u);
    EXPECT_FALSE(indications(streaming).back().getError());
    port.stopStream();
}

// A kind whose recording stopped because its file could not be written is named to the operator; its
// port goes on delivering, so no loss is reported.
TEST_F(OrvData, ARecordingThatStopsIsShownToTheOperator) {
    start();
    tavik_context* ctx = nullptr;
    ASSERT_EQ(tavik_create_context(&ctx, "RadarOrvMgr0", radarHost(0).c_str()), 0);
    OrvCallbacks::trackConnectCallback(ctx, TAVIK_STATUS_RECORDING_FAILED);
    OrvCallbacks::beamsConnectCallback(ctx, TAVIK_STATUS_RECORDING_FAILED);
    ASSERT_TRUE(waitFor([&] { return received(m_gui, "GuiMgrDialogReq").size() == 2; }));
    const auto dialogs = received(m_gui, "GuiMgrDialogReq");
    EXPECT_EQ(Event::FromVariant<GuiMgrDialogReq>(dialogs[0].event).getMessage(),
              q("Radar 1: recording of track data stopped, its file could not be written."));
    EXPECT_EQ(Event::FromVariant<GuiMgrDialogReq>(dialogs[1].event).getMessage(),
              q("Radar 1: recording of beam data stopped, its file could not be written."));
    EXPECT_EQ(Event::FromVariant<GuiMgrDialogReq>(dialogs[0].event).getTitle(), q("Radar Error"));
    EXPECT_TRUE(atMgr("TrackConnError").empty());
    tavik_destroy_context(ctx);
}

} // namespace
} // namespace kelda::test
