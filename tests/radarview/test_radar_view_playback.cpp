/*
 * Checks how a radar view plays back a recording, with probes in place of the playback managers
 * and counting readers in place of their data buffers. A test sends a request as the GUI manager,
 * waits until the view forwards it to the slot's playback manager, answers under the forwarded
 * sequence number, and then checks the reply to the GUI and the slot's state. Answers are matched
 * by number and sender, so both must fit the forwarded request. Once a start has succeeded, data
 * indications make the view pull packets from the readers named in the start response.
 */
#include "RadarViewTestSupport.h"

#include "common/StalledPipe.h"
#include "common/Utilities.h"

#include "arlink/detection_packet.h"
#include "arlink/meas_packet.h"
#include "arlink/status_packet.h"
#include "arlink/track_packet.h"

#include "events/GuiRadarPlaybackClearTrackReq.h"
#include "events/GuiRadarPlaybackEndInd.h"
#include "events/GuiRadarPlaybackPauseReq.h"
#include "events/GuiRadarPlaybackPauseRsp.h"
#include "events/GuiRadarPlaybackSeekPktReq.h"
#include "events/GuiRadarPlaybackSeekPktRsp.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStartRsp.h"
#include "events/GuiRadarPlaybackStopReq.h"
#include "events/GuiRadarPlaybackStopRsp.h"
#include "events/GuiRadarPlaybackTimeInd.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrEndInd.h"
#include "events/PlaybackMgrPauseRsp.h"
#include "events/PlaybackMgrSeekPktReq.h"
#include "events/PlaybackMgrSeekPktRsp.h"
#include "events/PlaybackMgrStartReq.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/PlaybackMgrStopReq.h"
#include "events/PlaybackMgrStopRsp.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using namespace kelda;
using namespace kelda::test;

// The recordings begin here and end at START + 60000; the data indications in the tests lie in
// between.
const Timestamp START(19844, 36000000);

// Hands out `pending` default packets to whoever reads, and counts the reads.
template <typename T> class CountingReader : public IPktReader<T> {
public:
    // Ignores the requested amount and offers packets until none are left or the callback returns
    // false. All calls pass the same value-initialised packet, so tests can check how many packets
    // were taken but not their content.
    void read(uint32_t, const typename IPktReader<T>::ReadCallback& callback) override {
        ++m_reads;
        static const T packet{};
        for (; m_pending > 0; --m_pending) {
            if (!callback(packet)) {
                // Leaving by break skips the loop's own decrement, so the packet just refused is
                // counted here. With 3 pending and a refusal on the first, 2 remain.
                --m_pending;
                break;
            }
        }
    }
    int m_pending = 0;
    int m_reads = 0;
};

// Adds one probe per slot under the name the view expects of that slot's playback manager. The
// helpers send events as either side and look up what the probes and the GUI received.
class RadarViewPlayback : public RadarViewFixture {
protected:
    void SetUp() override {
        RadarViewFixture::SetUp();
        for (int i = 0; i < RadarViewsController::SLOTS; ++i) {
            m_playbackMgrs.push_back(std::make_unique<ProbeController>(
                instanceName(QStringLiteral("PlaybackMgr"), unsigned(i)), 1));
            m_playbackMgrs.back()->start();
        }
    }
    void TearDown() override {
        // The probes go before the base fixture is torn down, the reverse of the order in SetUp.
        m_playbackMgrs.clear();
        RadarViewFixture::TearDown();
    }

    ProbeModel& pbMgr(int slot) { return m_playbackMgrs.at(size_t(slot))->model(0); }
    template <typename T> T lastToPbMgr(int slot, const char* name) {
        const auto& received = pbMgr(slot).m_received;
        // Searches from the newest event back, so after a repeated request the latest one is
        // returned with its current number. ASSERT_ cannot be used in a function that returns a
        // value, hence ADD_FAILURE and a default T.
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->event.name() == QLatin1String(name)) {
                return Event::FromVariant<T>(it->event);
            }
        }
        ADD_FAILURE() << "no " << name;
        return T();
    }
    // Counts everything received since the test began, so a second request of the same name has to
    // be awaited with a count of 2.
    bool pbMgrGot(int slot, const char* name, int count = 1) {
        return waitFor([&] { return pbMgr(slot).receivedNames().count(QString::fromLatin1(name)) >= count; },
                       2000);
    }
    // A request of the GUI manager's playback tab, with its batch number.
    template <typename T> void guiRequest(T request, uint32_t seq) {
        EventBroker::getInstance().send(request, QStringLiteral("GuiMgr"), QStringLiteral("GuiMgr"), seq);
    }
    // An answer or indication from the slot's playback manager (or from someone posing as it).
    template <typename T> void fromPbMgr(int slot, T event, uint32_t seq, const QString& sender = QString()) {
        EventBroker::getInstance().send(
            event, QStringLiteral("GuiMgr"),
            sender.isEmpty() ? instanceName(QStringLiteral("PlaybackMgr"), unsigned(slot)) : sender, seq);
    }
    // The short settle after the wait gives surplus events time to arrive, so a caller's check for
    // an exact size also catches duplicates. A wait that runs out is not reported here; the caller
    // sees it in the size.
    template <typename T> std::vector<T> guiGot(const char* name, size_t count) {
        waitFor([&] { return guiEventsOf<T>(QString::fromLatin1(name)).size() >= count; });
        settle(10);
        return guiEventsOf<T>(QString::fromLatin1(name));
    }

    // Starts playback of slot 0 with arlink readers.
    void startSlot0() {
        guiRequest(GuiRadarPlaybackStartReq(0, QStringLiteral("/rec/KELDA-1/2024-05-01T100000"), 31, 1.0f),
                   40);
        ASSERT_TRUE(pbMgrGot(0, "PlaybackMgrStartReq"));
        const auto req = lastToPbMgr<PlaybackMgrStartReq>(0, "PlaybackMgrStartReq");
        // The numbers and pointers come in pairs, one per stream; the streams without a reader get
        // 0 and null. The order is that of the kinds in a data indication: 0 for status, 1 for
        // tracks, 2 for measurements.
        PlaybackMgrStartRsp rsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 1, &m_status, 2, &m_tracks, 3,
                                &m_meas, 4, &m_dets, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                nullptr, START, START + 60000);
        fromPbMgr(0, rsp, req.getSeq());
        ASSERT_TRUE(waitFor([&] { return inState(0, "playbackStarted"); }));
    }

    std::vector<std::unique_ptr<ProbeController>> m_playbackMgrs;
    // The start response carries plain pointers to these readers, so they live in the fixture and
    // outlast the playback.
    CountingReader<arlink::status_packet> m_status;
    CountingReader<arlink::track_packet_extended> m_tracks;
    CountingReader<arlink::meas_packet> m_meas;
    CountingReader<arlink::detection_packet> m_dets;
};

// With no playback running, a pause is refused for its state but a stop succeeds, since the slot
// is already where a stop would bring it. Neither request may reach the playback manager.
TEST_F(RadarViewPlayback, RequestsOutsidePlaybackAreAnsweredAtOnce) {
    guiRequest(GuiRadarPlaybackPauseReq(1), 7);
    guiRequest(GuiRadarPlaybackStopReq(1), 8);
    const auto pauses = guiGot<GuiRadarPlaybackPauseRsp>("GuiRadarPlaybackPauseRsp", 1);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].getSeq(), 7u);
    EXPECT_EQ(pauses[0].getStatus(), STATUS_FAIL);
    EXPECT_EQ(pauses[0].getReason(), REASON_STATE);
    EXPECT_EQ(pauses[0].getIndex(), 1);
    const auto stops = guiGot<GuiRadarPlaybackStopRsp>("GuiRadarPlaybackStopRsp", 1);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].getSeq(), 8u);
    EXPECT_EQ(stops[0].getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(pbMgr(1).m_received.empty());
}

TEST_F(RadarViewPlayback, StartForwardsAndTwoStopsAreAnsweredInTurn) {
    // The Brenvo slot asks its manager for the Orvel family, started paused.
    guiRequest(GuiRadarPlaybackStartReq(2, QStringLiteral("/rec/x/Brenvo-7"), 31, 2.0f), 11);
    ASSERT_TRUE(pbMgrGot(2, "PlaybackMgrStartReq"));
    const auto brenvo = lastToPbMgr<PlaybackMgrStartReq>(2, "PlaybackMgrStartReq");
    EXPECT_EQ(brenvo.getFolder(), "/rec/x/Brenvo-7");
    EXPECT_EQ(brenvo.getKindMask(), 31u);
    EXPECT_EQ(brenvo.getSpeed(), 2.0f);
    EXPECT_TRUE(brenvo.getStartPaused());
    // The request does not name a family; the view derives it from the slot, so slot 2 gives true
    // here and slot 0 gives false below.
    EXPECT_TRUE(brenvo.getIsOrvel());

    guiRequest(GuiRadarPlaybackStartReq(0, QStringLiteral("/rec/KELDA-1/t"), 31, 1.0f), 40);
    ASSERT_TRUE(pbMgrGot(0, "PlaybackMgrStartReq"));
    const auto req = lastToPbMgr<PlaybackMgrStartReq>(0, "PlaybackMgrStartReq");
    EXPECT_FALSE(req.getIsOrvel());
    PlaybackMgrStartRsp ok(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 1, &m_status, 2, &m_tracks, 3, &m_meas,
                           4, &m_dets, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, START,
                           START + 60000);
    // Another number, or another manager, is not the answer.
    fromPbMgr(0, ok, req.getSeq() + 1);
    fromPbMgr(0, ok, req.getSeq(), QStringLiteral("PlaybackMgr1"));
    settle(30);
    EXPECT_TRUE(inState(0, "playbackStarting"));
    fromPbMgr(0, ok, req.getSeq());
    ASSERT_TRUE(waitFor([&] { return inState(0, "playbackStarted"); }));
    const auto started = guiGot<GuiRadarPlaybackStartRsp>("GuiRadarPlaybackStartRsp", 1);
    ASSERT_EQ(started.size(), 1u);
    // The reply carries the GUI's own number, 40, whatever number the request to the manager had.
    EXPECT_EQ(started[0].getSeq(), 40u);
    EXPECT_EQ(started[0].getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(started[0].getStartTime(), START);
    EXPECT_EQ(started[0].getEndTime(), START + 60000);

    // Seek is forwarded with the GUI's number and answered with the manager's status.
    guiRequest(GuiRadarPlaybackSeekPktReq(0, START + 5000), 41);
    ASSERT_TRUE(pbMgrGot(0, "PlaybackMgrSeekPktReq"));
    const auto seek = lastToPbMgr<PlaybackMgrSeekPktReq>(0, "PlaybackMgrSeekPktReq");
    EXPECT_EQ(seek.getSeq(), 41u);
    fromPbMgr(0, PlaybackMgrSeekPktRsp(STATUS_FAIL, REASON_PARAMETER), 41);
    const auto sought = guiGot<GuiRadarPlaybackSeekPktRsp>("GuiRadarPlaybackSeekPktRsp", 1);
    ASSERT_EQ(sought.size(), 1u);
    EXPECT_EQ(sought[0].getSeq(), 41u);
    EXPECT_EQ(sought[0].getReason(), REASON_PARAMETER);

    // Two stops: the first gets the manager's answer, the second "SUCCESS" once the slot is free.
    guiRequest(GuiRadarPlaybackStopReq(0), 50);
    guiRequest(GuiRadarPlaybackStopReq(0), 51);
    ASSERT_TRUE(pbMgrGot(0, "PlaybackMgrStopReq"));
    // Gives a premature answer time to show up: neither stop may be answered before the manager
    // has replied.
    settle(30);
    EXPECT_TRUE(guiEventsOf<GuiRadarPlaybackStopRsp>(QStringLiteral("GuiRadarPlaybackStopRsp")).empty());
    fromPbMgr(0, PlaybackMgrStopRsp(STATUS_FAIL, REASON_STATE),
              lastToPbMgr<PlaybackMgrStopReq>(0, "PlaybackMgrStopReq").getSeq());
    const auto stops = guiGot<GuiRadarPlaybackStopRsp>("GuiRadarPlaybackStopRsp", 2);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].getSeq(), 50u);
    EXPECT_EQ(stops[0].getStatus(), STATUS_FAIL);
    EXPECT_EQ(stops[1].getSeq(), 51u);
    EXPECT_EQ(stops[1].getStatus(), STATUS_SUCCESS);
    // The slot is free even though the manager reported a failure, and that failure goes only to
    // the first stop. The second was never forwarded, as the count of one shows.
    EXPECT_TRUE(inState(0, "disconnected"));
    EXPECT_EQ(pbMgr(0).receivedNames().count(QStringLiteral("PlaybackMgrStopReq")), 1);
}

TEST_F(RadarViewPlayback, AFailedStartLeavesTheSlotFreeAndASilentOneWaitsForAStop) {
    guiRequest(GuiRadarPlaybackStartReq(3, QStringLiteral("/rec/missing")), 60);
    ASSERT_TRUE(pbMgrGot(3, "PlaybackMgrStartReq"));
    fromPbMgr(3, PlaybackMgrStartRsp(STATUS_FAIL, REASON_FILE),
              lastToPbMgr<PlaybackMgrStartReq>(3, "PlaybackMgrStartReq").getSeq());
    auto starts = guiGot<GuiRadarPlaybackStartRsp>("GuiRadarPlaybackStartRsp", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].getSeq(), 60u);
    EXPECT_EQ(starts[0].getReason(), REASON_FILE);
    // A failed start has no recording to describe, so the time is a default Timestamp.
    EXPECT_EQ(starts[0].getStartTime(), Timestamp());
    ASSERT_TRUE(waitFor([&] { return inState(3, "disconnected"); }));

    // Nobody answers: the view has no time-out of its own (the GUI manager watches its requests); the slot
    // waits until a stop, which waits in turn for the manager's answer.
    setWatchdogs(3, SHORT_WATCHDOG_MS);
    guiRequest(GuiRadarPlaybackStartReq(3, QStringLiteral("/rec/slow")), 61);
    // The failed start above already counts as one, so the new request is the second.
    ASSERT_TRUE(pbMgrGot(3, "PlaybackMgrStartReq", 2));
    settle(3 * SHORT_WATCHDOG_MS);
    EXPECT_TRUE(inState(3, "playbackStarting"));
    // The one response is still that of the failed start; the unanswered one has produced nothing.
    EXPECT_EQ(guiEventsOf<GuiRadarPlaybackStartRsp>(QStringLiteral("GuiRadarPlaybackStartRsp")).size(), 1u);
    guiRequest(GuiRadarPlaybackStopReq(3), 62);
    ASSERT_TRUE(pbMgrGot(3, "PlaybackMgrStopReq"));
    settle(3 * SHORT_WATCHDOG_MS);
    EXPECT_TRUE(inState(3, "playbackStopping"));
    EXPECT_TRUE(guiEventsOf<GuiRadarPlaybackStopRsp>(QStringLiteral("GuiRadarPlaybackStopRsp")).empty());
    fromPbMgr(3, PlaybackMgrStopRsp(), lastToPbMgr<PlaybackMgrStopReq>(3, "PlaybackMgrStopReq").getSeq());
    ASSERT_TRUE(waitFor([&] { return inState(3, "disconnected"); }));
    const auto stops = guiGot<GuiRadarPlaybackStopRsp>("GuiRadarPlaybackStopRsp", 1);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].getSeq(), 62u);
    EXPECT_EQ(stops[0].getStatus(), STATUS_SUCCESS);
}

TEST_F(RadarViewPlayback, TheRecordedRadarInformationSetsTheVelocityScaleAndZoneOption) {
    QTemporaryDir dir;
    std::array<std::shared_ptr<RadarInfo>, RadarInfo::NUM_SLOTS> infos;
    infos[1] = std::make_shared<RadarInfo>(false);
    infos[1]->m_dV = 0.125f;
    infos[1]->m_nVelocities = 77;
    // Firmware from before hard zone masks: the recorded radar had none, unlike the default.
    infos[1]->m_hpsVersion = QStringLiteral("16.6.A.0.0");
    ASSERT_TRUE(RadarInfo::saveRadarInfoFile(infos, dir.path(), QStringLiteral("_2024-05-01T100000")));
    // Makes sure that the option starts out true, so that the change to false below can only come
    // from the recorded version.
    ASSERT_TRUE(view(1).getZoneHardOption());
    QSignalSpy dv(&view(1), &GuiMgrRadarModel::dvChanged);
    QSignalSpy nVel(&view(1), &GuiMgrRadarModel::nVelChanged);
    QSignalSpy zone(&view(1), &GuiMgrRadarModel::zoneHardOptionChanged);
    guiRequest(GuiRadarPlaybackStartReq(1, QStringLiteral("/rec/a"), 31, 1.0f,
                                        dir.path() + QStringLiteral("/RadarInfo_2024-05-01T100000.json")),
               70);
    ASSERT_TRUE(pbMgrGot(1, "PlaybackMgrStartReq"));
    // Checked without a wait of its own: the recorded values have to be out by the time the
    // manager has the start request.
    ASSERT_FALSE(dv.isEmpty());
    // 0.125 is a power of two, so it survives both the float and the file without rounding and can
    // be compared as a double.
    EXPECT_DOUBLE_EQ(dv.last()[0].toDouble(), 0.125);
    EXPECT_EQ(nVel.last()[0].toInt(), 77);
    ASSERT_FALSE(zone.isEmpty());
    EXPECT_FALSE(zone.last()[0].toBool());
}

// The file is read on the GUI thread at the start: a pipe in its place or a file far too large is
// refused at once, and the playback goes on with the defaults.
TEST_F(RadarViewPlayback, APipeOrAFarTooLargeRadarInformationFileLeavesTheDefaults) {
    QTemporaryDir dir;
    std::array<std::shared_ptr<RadarInfo>, RadarInfo::NUM_SLOTS> infos;
    infos[3] = std::make_shared<RadarInfo>(false);
    infos[3]->m_dV = 0.125f;
    infos[3]->m_nVelocities = 77;
    ASSERT_TRUE(RadarInfo::saveRadarInfoFile(infos, dir.path(), QStringLiteral("_2024-05-01T100000")));
    const QString huge = dir.path() + QStringLiteral("/RadarInfo_2024-05-01T100000.json");
    {
        // Valid content behind blank padding: taken if it were read at all.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // JSON allows blanks after the document, so the content stays valid. The padding alone is
        // as long as the limit, so the whole file is over it.
        ASSERT_EQ(file.write(QByteArray(Utilities::MAX_FILE_BYTES, ' ')), Utilities::MAX_FILE_BYTES);
    }
    const QString pipe = dir.path() + QStringLiteral("/RadarInfo_pipe.json");
    const StalledPipe stalled(pipe);
    ASSERT_TRUE(stalled.made());
    // Each case has its own slot, so one cannot hide the result of the other. The large file goes
    // to slot 3, the entry that was filled in, so its values would really apply if they were read.
    const struct {
        const char* name;
        int slot;
        QString path;
    } rows[] = {{"named pipe", 1, pipe}, {"far too large", 3, huge}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QSignalSpy dv(&view(row.slot), &GuiMgrRadarModel::dvChanged);
        QSignalSpy nVel(&view(row.slot), &GuiMgrRadarModel::nVelChanged);
        guiRequest(GuiRadarPlaybackStartReq(row.slot, QStringLiteral("/rec/a"), 31, 1.0f, row.path), 80);
        ASSERT_TRUE(pbMgrGot(row.slot, "PlaybackMgrStartReq"));
        ASSERT_TRUE(waitFor([&] { return !dv.isEmpty(); }));
        // Shows that the start did not hang on the pipe, which would otherwise block the GUI
        // thread.
        EXPECT_FALSE(stalled.rescued()) << "the start waited on the pipe";
        // These are the defaults; 0.125 and 77 would mean that the file had been read.
        EXPECT_FLOAT_EQ(float(dv.last()[0].toDouble()), 0.908617f);
        EXPECT_EQ(nVel.last()[0].toInt(), 32);
        EXPECT_TRUE(inState(row.slot, "playbackStarting"));
    }
}

TEST_F(RadarViewPlayback, DataIsReadWhileTheSlotIsTickedAndSkippedOtherwise) {
    startSlot0();
    m_tracks.m_pending = 2;
    fromPbMgr(0, PlaybackMgrDataInd(QStringLiteral("GuiMgr"), START + 1000, 1, 2), 0);
    const auto times = guiGot<GuiRadarPlaybackTimeInd>("GuiRadarPlaybackTimeInd", 1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0].getPlaybackTime(), START + 1000);
    // A single read call has to empty both pending packets, so the callback must have accepted the
    // first one.
    EXPECT_EQ(m_tracks.m_reads, 1);
    EXPECT_EQ(m_tracks.m_pending, 0);

    // Unticked: the reader is drained without showing, and the view follows the time all the same.
    view(0).m_playbackBoxTicked = false;
    // Skipped data still has to be taken out of the reader, so the wait is for the pending count
    // to reach zero, not for anything on display.
    m_meas.m_pending = 3;
    fromPbMgr(0, PlaybackMgrDataInd(QStringLiteral("GuiMgr"), START + 2000, 2, 3), 0);
    ASSERT_TRUE(waitFor([&] { return m_meas.m_pending == 0; }));
    EXPECT_EQ(view(0).m_playbackTime, START + 2000);

    // A recorded status packet gives the toolbar line while ticked, nothing while not.
    QSignalSpy statusTexts(&view(0), &GuiMgrRadarModel::statusData);
    m_status.m_pending = 1;
    fromPbMgr(0, PlaybackMgrDataInd(QStringLiteral("GuiMgr"), START + 2500, 0, 1), 0);
    // The drained reader shows that the indication was handled, which gives the check for no
    // status text its meaning.
    ASSERT_TRUE(waitFor([&] { return m_status.m_pending == 0; }));
    EXPECT_TRUE(statusTexts.isEmpty());
    view(0).m_playbackBoxTicked = true;
    m_status.m_pending = 1;
    fromPbMgr(0, PlaybackMgrDataInd(QStringLiteral("GuiMgr"), START + 2600, 0, 1), 0);
    ASSERT_TRUE(waitFor([&] { return !statusTexts.isEmpty(); }));
    EXPECT_EQ(m_status.m_pending, 0);

    // Unknown data kinds are only logged; the end is passed on.
    fromPbMgr(0, PlaybackMgrDataInd(QStringLiteral("GuiMgr"), START + 3000, 9, 0), 0);
    fromPbMgr(0, PlaybackMgrEndInd(QStringLiteral("GuiMgr"), START + 60000), 0);
    const auto ends = guiGot<GuiRadarPlaybackEndInd>("GuiRadarPlaybackEndInd", 1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].getEndTime(), START + 60000);
    // Reaching the end does not stop the playback: the slot stays in "playbackStarted" until
    // someone asks for a stop.
    EXPECT_TRUE(inState(0, "playbackStarted"));
}

} // namespace
