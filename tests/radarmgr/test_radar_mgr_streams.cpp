// The data streams of a scanning radar: rings, readers and their indications, thinning, health, the
// recording rule and simulated packets.

#include "RadarMgrTest.h"

#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDataInd.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"

#include <arlink/arlink_reader.h>

namespace kelda::test {
namespace {

// isTrackTaken is asked once per waiting packet with the phase the poll began with, and the last
// answer becomes the phase of the next poll. One or two waiting are all taken, whatever the phase.
// With three and phase false, 0 and 2 are taken; the last answer is true, so the next poll takes
// only 1 and the alternation runs on across the polls.
TEST(TrackThinning, BeyondTwoWaitingEverySecondPacketIsTakenWithThePhaseCarriedOver) {
    struct Case {
        int waiting;
        bool phase;
        const char* firstPoll;  // taken packets, by index
        const char* secondPoll; // the same number waiting again
    };
    const Case cases[] = {
        {1, false, "0", "0"},   {2, false, "01", "01"}, {2, true, "01", "01"},   {3, false, "02", "1"},
        {4, false, "02", "02"}, {4, true, "13", "13"},  {5, false, "024", "13"}, {5, true, "13", "024"},
    };
    for (const Case& c : cases) {
        bool phase = c.phase;
        std::string polls[2];
        for (std::string& taken : polls) {
            // The starting phase is held for the whole poll while phase follows each answer. With
            // four waiting it ends where it began, so both polls take the same indexes; with five
            // it flips.
            const bool start = phase;
            for (int i = 0; i < c.waiting; ++i) {
                const bool take = RadarMgrModel::isTrackTaken(c.waiting, i, start);
                if (take) {
                    taken += std::to_string(i);
                }
                phase = take;
            }
        }
        EXPECT_EQ(polls[0], c.firstPoll) << c.waiting << " waiting, phase " << c.phase;
        EXPECT_EQ(polls[1], c.secondPoll) << c.waiting << " waiting, phase " << c.phase;
    }
}

// A recording needs the master switch and at least one stream. Every stream without the master
// gives none, nor does the master alone; each later row adds streams to the master, and rvmap or
// status by itself is enough.
TEST(RecordingRule, TheMasterSwitchAndOneStreamMakeARecording) {
    struct Case {
        bool master, track, detection, measurement, status, rvmap;
        bool wanted;
    };
    const Case cases[] = {
        {false, true, true, true, true, true, false},   {true, false, false, false, false, false, false},
        {true, true, false, false, false, false, true}, {true, false, false, false, false, true, true},
        {true, false, true, false, false, false, true}, {true, false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        DataRecordConfig rec;
        rec.masterRecord = c.master;
        rec.track = c.track;
        rec.detection = c.detection;
        rec.measurement = c.measurement;
        rec.status = c.status;
        rec.rvmap = c.rvmap;
        EXPECT_EQ(RadarMgrModel::isRecordingWanted(rec), c.wanted);
        EXPECT_EQ(RadarMgrModel::isKindRecorded(rec, c.track), c.master && c.track);
    }
}

// Shortens the manager's periods and wraps the exchanges the tests repeat. An enable reply hands
// over a reader and an id, and both are needed for every read.
class Streams : public RadarMgrTest {
protected:
    // The periods are set after the base SetUp, so nothing done there can replace them. The long
    // keepalive stays out of the way of these short tests, the detection poll of 5 fills a ring
    // quickly, and a health period of 250 lets a test sit through several checks.
    void SetUp() override {
        RadarMgrTest::SetUp();
        m_periods.keepalive = 60000;
        m_periods.trackPoll = 60;
        m_periods.detPoll = 5;
        m_periods.measPoll = 40;
        m_periods.statusPoll = 20;
        m_periods.health = 250;
    }

    // The inbox keeps its earlier events, so waiting for a count of 1 proves only the first
    // activation; a test with a second scan has to wait for 2 itself. A failed ASSERT here leaves
    // this helper only, and the test goes on.
    void scanning() {
        RadarMgrActivateReq req;
        sendFromGui(req);
        ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrActivateInd"), 1));
    }

    // The count is taken before sending, or a quick reply would pass for an old one. With one such
    // reply already held, the call waits for two and returns index 1. EXPECT is used since ASSERT
    // cannot stand in a function that returns a value.
    template <typename Req, typename Rsp> Rsp enable() {
        const QString name = Rsp().getName();
        const int before = m_guiInbox.count(name);
        Req req;
        sendFromGui(req);
        EXPECT_TRUE(m_guiInbox.waitCount(name, before + 1));
        return m_guiInbox.nth<Rsp>(name, before);
    }

    // The callback returns true to go on to the next packet, and reading moves the reader forward,
    // so a second call counts only newer packets. The id must be one that an enable granted: the
    // cast would turn -1 into 4294967295.
    template <typename Pkt>
    static int readAll(IPktReader<Pkt>* reader, int32_t id, std::vector<Pkt>* out = nullptr) {
        int n = 0;
        reader->read(static_cast<uint32_t>(id), [&](const Pkt& pkt) {
            ++n;
            if (out) {
                out->push_back(pkt);
            }
            return true;
        });
        return n;
    }
};

TEST_F(Streams, SimulatedTracksReachTheReaderWhichIsToldOncePerCatchUp) {
    Config::getInstance()->application.radarSim = true;
    addManager();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrConnectInd"), 1));
    scanning();
    const auto rsp = enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
    ASSERT_EQ(rsp.getStatus(), "SUCCESS");
    ASSERT_NE(rsp.getReader(), nullptr);
    EXPECT_EQ(rsp.getReaderId(), 0);
    EXPECT_EQ(rsp.getReaderOrv(), nullptr);

    const QString DATA = QStringLiteral("RadarMgrTrackDataInd");
    ASSERT_TRUE(m_guiInbox.waitCount(DATA, 1));
    // Nothing read yet: still the one indication, for the first packet, however many follow it.
    auto* ring = static_cast<RadarMgrModel::TrackBuf*>(rsp.getReader());
    // Counts the packets without reading them, since catching up would let another indication
    // through. The ring is its own lock and is held for the count, because packets are being
    // written meanwhile.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<RadarMgrModel::TrackBuf> lock(*ring);
        return ring->getCount() >= 5;
    }));
    ASSERT_TRUE(drainPostedEvents());
    EXPECT_EQ(m_guiInbox.count(DATA), 1);
    std::vector<arlink::track_packet_extended> packets;
    const int first = readAll(rsp.getReader(), rsp.getReaderId(), &packets);
    EXPECT_GE(first, 5);
    const arlink::track_packet_extended& p = packets.front();
    EXPECT_EQ(p.nTracks, 20u);
    EXPECT_EQ(p.tracks[0].id, 0u);
    EXPECT_EQ(p.tracks[19].id, 19u);
    EXPECT_EQ(p.tracks[0].r, 0.0f);
    EXPECT_EQ(p.tracks[0].start_time_ms, p.tracks[0].update_time_ms);
    // Caught up: the next packet brings one more indication.
    ASSERT_TRUE(m_guiInbox.waitCount(DATA, 2));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrTrackDataInd>(DATA, 1).getReaderId(), 0);
    EXPECT_EQ(m_guiInbox.nth<RadarMgrTrackDataInd>(DATA, 1).getSender(), "RadarMgr0");

    // Disable and enable again: a fresh ring and reader 0 once more.
    RadarMgrTrackDisableReq off(QStringLiteral("RadarMgr0"), 0, rsp.getReaderId());
    sendFromGui(off);
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrTrackDisableRsp"), 1));
    const auto again = enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
    EXPECT_EQ(again.getReaderId(), 0);
    EXPECT_EQ(readAll(again.getReader(), again.getReaderId()), 0);
}

TEST_F(Streams, AReaderThatDoesNotReadFillsTheRingToOneShortOfFullAndNoFurther) {
    Config::getInstance()->application.radarSim = true;
    addManager();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrConnectInd"), 1));
    scanning();
    const auto rsp = enable<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>();
    ASSERT_EQ(rsp.getStatus(), "SUCCESS");
    // The second message shows that polling went on after the ring was first found full. One place
    // stays free, so a reader finds at most RING_SIZE - 1 packets. As this one never caught up,
    // the first packet's indication stays the only one.
    ASSERT_TRUE(waitFor([] {
        return logLines().filter(QStringLiteral("RadarMgr0: pollDetPackets - buffer full")).size() >= 2;
    }));
    EXPECT_EQ(readAll(rsp.getReader(), rsp.getReaderId()), static_cast<int>(RadarMgrModel::RING_SIZE) - 1);
    EXPECT_EQ(m_guiInbox.count(QStringLiteral("RadarMgrDetDataInd")), 1);
}

TEST_F(Streams, RequestsOutsideTheirStatesAreAnsweredOnce) {
    auto& radar = connectedSlot();
    (void)radar;
    // Connected, not scanning: the scan's streams are refused, status works.
    EXPECT_EQ((enable<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>().getReason()), "STATE");
    EXPECT_EQ((enable<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>().getReason()), "STATE");
    EXPECT_EQ((enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>().getReason()), "STATE");
    // Recording status depends on the status stream, not on the scan: it is refused here and
    // accepted below once status is on. A second status enable is refused too, because the stream
    // already runs.
    EXPECT_EQ((enable<RadarMgrStatusRecEnableReq, RadarMgrStatusRecEnableRsp>().getReason()), "STATE");
    EXPECT_EQ((enable<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>().getStatus()), "SUCCESS");
    EXPECT_EQ((enable<RadarMgrStatusRecEnableReq, RadarMgrStatusRecEnableRsp>().getStatus()), "SUCCESS");
    EXPECT_EQ((enable<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>().getReason()), "STATE");
    // Leaves time for a surplus answer to arrive before counting: one for each stream asked once,
    // two for status, which was asked twice.
    settle(50);
    for (const char* name : {"RadarMgrDetEnableRsp", "RadarMgrMeasEnableRsp", "RadarMgrTrackEnableRsp"}) {
        EXPECT_EQ(m_guiInbox.count(QString::fromLatin1(name)), 1) << name;
    }
    EXPECT_EQ(m_guiInbox.count(QStringLiteral("RadarMgrStatusEnableRsp")), 2);
}

TEST_F(Streams, ASilentTrackStreamIsReportedLostAtEveryCheckAndRecoveredOnce) {
    auto& radar = connectedSlot();
    scanning();
    const auto rsp = enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
    ASSERT_EQ(rsp.getStatus(), "SUCCESS") << rsp.getReason().toStdString();
    const QString LOST = QStringLiteral("RadarMgrDataLostInd");
    // No track stream has been started on the fake radar yet, so the health check repeats its
    // report with the error flag set. Waiting for two shows that the loss is not told just once.
    ASSERT_TRUE(m_guiInbox.waitCount(LOST, 2));
    for (int i = 0; i < 2; ++i) {
        const auto ind = m_guiInbox.nth<RadarMgrDataLostInd>(LOST, i);
        EXPECT_EQ(ind.getDataPort(), 1);
        EXPECT_TRUE(ind.getError());
    }
    radar.data(arlink_fake::data_kind::track).start_stream(50);
    ASSERT_TRUE(waitFor([&] {
        // Recovery is the same event with the error flag off. More loss reports may come before
        // it, so the newest is looked at instead of a fixed index.
        const int n = m_guiInbox.count(LOST);
        return n > 2 && !m_guiInbox.nth<RadarMgrDataLostInd>(LOST, n - 1).getError();
    }));
    // The count must then hold over three health periods, 750 in all, while the stream runs:
    // unlike the loss, the recovery is not repeated.
    const int recovered = m_guiInbox.count(LOST);
    settle(3 * m_periods.health);
    EXPECT_EQ(m_guiInbox.count(LOST), recovered);
    EXPECT_GT(readAll(rsp.getReader(), rsp.getReaderId()), 0);
}

TEST_F(Streams, AChannelTheLibraryClosedAfterAnErrorIsOpenedAgain) {
    auto& radar = connectedSlot();
    auto& port = radar.data(arlink_fake::data_kind::measurement);
    port.start_stream(50);
    scanning();
    const auto rsp = enable<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>();
    ASSERT_EQ(rsp.getStatus(), "SUCCESS");
    // The connection must have been made before it is dropped. connections() counts all of them so
    // far, not those open now, so 2 further down means that the manager connected a second time.
    ASSERT_TRUE(port.wait_client(std::chrono::milliseconds(0), 1) ||
                waitFor([&] { return port.connections() >= 1; }));
    // The radar drops the data connection: the library gives the channel up.
    port.inject(arlink_fake::data_fault::close);
    const QString LOST = QStringLiteral("RadarMgrDataLostInd");
    ASSERT_TRUE(waitFor([&] { return port.connections() >= 2; })) << "the channel was not opened again";
    // A drop gives at least two reports, the loss and later the recovery, so the newest must have
    // its error flag off. Port 2 is the measurement channel, as 1 is tracks and 3 detections.
    ASSERT_TRUE(waitFor([&] {
        const int n = m_guiInbox.count(LOST);
        return n >= 2 && !m_guiInbox.nth<RadarMgrDataLostInd>(LOST, n - 1).getError();
    }));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrDataLostInd>(LOST, 0).getDataPort(), 2);
}

// A track disable handed to the chart in the same step as the enable it follows (as deferred requests
// are raised again) waits for the enabling to end and is answered after it, in its own class.
TEST_F(Streams, ATrackDisableArrivingWhileTracksAreBeingEnabledIsAnsweredAfterTheEnable) {
    Config::getInstance()->application.radarSim = true;
    RadarMgr& mgr = addManager();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrConnectInd"), 1));
    scanning();
    RadarMgrTrackEnableReq on;
    // The reader id is needed before any reply has named one; 0 fits because the first reader of a
    // fresh ring gets 0.
    RadarMgrTrackDisableReq off(QStringLiteral("RadarMgr0"), 0, 0);
    // These requests go straight to the chart instead of through sendFromGui, so their addressing
    // is filled in here. Each takes its own sequence number, by which the disable's reply is
    // matched to its request below.
    for (Event* req : {static_cast<Event*>(&on), static_cast<Event*>(&off)}) {
        req->setSender(QStringLiteral("GuiMgr"));
        req->setReceiver(QStringLiteral("RadarMgr0"));
        req->setSeq(++m_guiSeq);
    }
    mgr.raise(on, false);
    mgr.raise(off, false);
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrTrackDisableRsp"), 1));
    // The pattern also matches RadarMgrTrackDataInd, so the exact list proves both the order of
    // the two answers and that no track packet had been announced by then.
    const QStringList answers =
        m_guiInbox.names().filter(QRegularExpression(QStringLiteral("^RadarMgrTrack")));
    EXPECT_EQ(answers, (QStringList{QStringLiteral("RadarMgrTrackEnableRsp"),
                                    QStringLiteral("RadarMgrTrackDisableRsp")}));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrTrackEnableRsp>(QStringLiteral("RadarMgrTrackEnableRsp"), 0).getStatus(),
              "SUCCESS");
    const auto disabled =
        m_guiInbox.nth<RadarMgrTrackDisableRsp>(QStringLiteral("RadarMgrTrackDisableRsp"), 0);
    EXPECT_EQ(disabled.getStatus(), "SUCCESS");
    EXPECT_EQ(disabled.getSeq(), off.getSeq());
    // The stream is off again: a new enable is served.
    EXPECT_EQ((enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>().getStatus()), "SUCCESS");
}

// Disabling tracks closes the detection channel on purpose: the health check reports the detections
// lost but leaves the channel closed, while a channel the library closed on its own is opened again
// (the next test).
TEST_F(Streams, DetectionsClosedWithTheTracksStayClosed) {
    auto& radar = connectedSlot();
    auto& detections = radar.data(arlink_fake::data_kind::detection);
    detections.start_stream(50);
    radar.data(arlink_fake::data_kind::track).start_stream(50);
    scanning();
    const auto track = enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
    const auto det = enable<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>();
    ASSERT_EQ(track.getStatus(), "SUCCESS");
    ASSERT_EQ(det.getStatus(), "SUCCESS");
    // Detections must have flowed before the tracks are disabled, or the later loss could be that
    // of a stream that never started.
    ASSERT_TRUE(waitFor([&] { return readAll(det.getReader(), det.getReaderId()) > 0; }));
    RadarMgrTrackDisableReq off(QStringLiteral("RadarMgr0"), 0, track.getReaderId());
    sendFromGui(off);
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrTrackDisableRsp"), 1));
    ASSERT_TRUE(detections.wait_client_gone(std::chrono::milliseconds(2000)));

    const QString LOST = QStringLiteral("RadarMgrDataLostInd");
    auto detLost = [&] {
        int n = 0;
        for (int i = 0; i < m_guiInbox.count(LOST); ++i) {
            const auto ind = m_guiInbox.nth<RadarMgrDataLostInd>(LOST, i);
            n += ind.getDataPort() == 3 && ind.getError() ? 1 : 0;
        }
        return n;
    };
    // Two loss reports mean that the health check has run at least twice since the close, each
    // time with the chance to open the channel again. One connection in total and no reopening in
    // the log show that it did not.
    ASSERT_TRUE(waitFor([&] { return detLost() >= 2; }));
    EXPECT_EQ(detections.connections(), 1u);
    EXPECT_TRUE(logLines().filter(QStringLiteral("was closed, reopened")).isEmpty());
}

// The whole road: connected, programmed, scanning, four streams to their readers and into a new
// recording folder that the library's reader reads back, then stopped.
TEST_F(Streams, FourStreamsReachTheirReadersAndTheRecordingReadsBack) {
    Config& config = *Config::getInstance();
    config.dataRecordEnable.masterRecord = true;
    config.dataRecordEnable.track = config.dataRecordEnable.detection = true;
    config.dataRecordEnable.measurement = config.dataRecordEnable.status = true;
    auto& radar = connectedSlot();
    // All four streams run before any of them is enabled, so that no health check finds one
    // silent; the count of zero loss reports at the end depends on it.
    for (auto kind : {arlink_fake::data_kind::status, arlink_fake::data_kind::track,
                      arlink_fake::data_kind::detection, arlink_fake::data_kind::measurement}) {
        radar.data(kind).start_stream(40);
    }
    const auto status = enable<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>();
    enable<RadarMgrStatusRecEnableReq, RadarMgrStatusRecEnableRsp>();
    scanning();
    const auto track = enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
    const auto det = enable<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>();
    const auto meas = enable<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>();
    for (const StatusEvent* rsp :
         {static_cast<const StatusEvent*>(&status), static_cast<const StatusEvent*>(&track),
          static_cast<const StatusEvent*>(&det), static_cast<const StatusEvent*>(&meas)}) {
        ASSERT_EQ(rsp->getStatus(), "SUCCESS")
            << rsp->getName().toStdString() << " " << rsp->getReason().toStdString();
    }
    // Each read takes only what is new, so the counts add up over the repeated tries until every
    // reader has had more than 3 packets.
    int got[4] = {};
    ASSERT_TRUE(waitFor([&] {
        got[0] += readAll(status.getReader(), status.getReaderId());
        got[1] += readAll(track.getReader(), track.getReaderId());
        got[2] += readAll(det.getReader(), det.getReaderId());
        got[3] += readAll(meas.getReader(), meas.getReaderId());
        return got[0] > 3 && got[1] > 3 && got[2] > 3 && got[3] > 3;
    })) << got[0]
        << " " << got[1] << " " << got[2] << " " << got[3];
    RadarMgrDeactivateReq stop;
    sendFromGui(stop);
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrDeactivateInd"), 1));

    QStringList scans = QDir(config.dataRecordEnable.recordingFolder + QStringLiteral("/KELDA-001234"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    scans.removeAll(QStringLiteral("log_files"));
    // Status recorded from its request on into the connection's folder; the scan opened the newest.
    ASSERT_FALSE(scans.isEmpty());
    // The folder names sort by age, so the last one belongs to the scan. The log folder had to be
    // taken out first, or it could end up last.
    scans.sort();
    arlink::arlink_reader reader(
        (config.dataRecordEnable.recordingFolder + QStringLiteral("/KELDA-001234/") + scans.back())
            .toStdString());
    for (auto kind :
         {arlink::KELDA_STATUS, arlink::KELDA_TRACK, arlink::KELDA_DETECTION, arlink::KELDA_MEAS}) {
        int packets = 0;
        // The limit ends the loop even if get_data does not bring the reader to its end; a kind
        // without packets leaves 0 and fails below.
        while (!reader.isEmpty(kind) && packets < 100000) {
            reader.get_data(kind);
            ++packets;
        }
        EXPECT_GT(packets, 0) << "kind " << kind;
    }
    EXPECT_EQ(m_guiInbox.count(QStringLiteral("RadarMgrDataLostInd")), 0);
}

// Chunk files that cannot be written reach the operator as one dialog per recording naming the
// radar, however many of them fail; the next recording is reported again.
TEST_F(Streams, AnUnwritableRecordingIsReportedOncePerRecordingNamingTheRadar) {
    Config& config = *Config::getInstance();
    config.dataRecordEnable.masterRecord = true;
    config.dataRecordEnable.track = config.dataRecordEnable.status = true;
    auto& radar = connectedSlot();
    radar.data(arlink_fake::data_kind::status).start_stream(20);
    radar.data(arlink_fake::data_kind::track).start_stream(20);
    const QString root = config.dataRecordEnable.recordingFolder + QStringLiteral("/KELDA-001234");
    // Collects the recording dialogs of the whole test, so the total is 1 after the first scan and
    // 2 after the second. Other dialogs are passed over by their title.
    auto recordingErrors = [&] {
        std::vector<GuiMgrDialogReq> found;
        const QString name = QStringLiteral("GuiMgrDialogReq");
        for (int i = 0; i < m_guiInbox.count(name); ++i) {
            const auto dialog = m_guiInbox.nth<GuiMgrDialogReq>(name, i);
            if (dialog.getTitle() == QStringLiteral("Recording Error")) {
                found.push_back(dialog);
            }
        }
        return found;
    };
    for (int scan = 1; scan <= 2; ++scan) {
        // A running status stream refuses a second enable with STATE, so success in the second
        // pass also shows that the stop had ended it.
        ASSERT_EQ((enable<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>().getStatus()), "SUCCESS");
        ASSERT_EQ((enable<RadarMgrStatusRecEnableReq, RadarMgrStatusRecEnableRsp>().getStatus()), "SUCCESS");
        RadarMgrActivateReq start;
        sendFromGui(start);
        ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrActivateInd"), scan));
        QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        folders.removeAll(QStringLiteral("log_files"));
        ASSERT_FALSE(folders.isEmpty());
        // Folders in the places of the scan's first chunk files make their writes fail.
        const QString folder = root + QLatin1Char('/') + folders.back();
        // mkpath returns false where a plain file already has that name, so these checks also show
        // that the first chunks are not yet written. Tracks are enabled only afterwards, so their
        // first chunk meets the folder.
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("tracks/track_1.bin")));
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("status_logs/systat_1.bin")));
        const auto track = enable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
        ASSERT_EQ(track.getStatus(), "SUCCESS");
        ASSERT_TRUE(waitFor([&] { return readAll(track.getReader(), track.getReaderId()) > 0; }));
        RadarMgrDeactivateReq stop;
        sendFromGui(stop);
        ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrDeactivateInd"), scan));

        // Waits for this scan's dialog, then leaves four health periods, 1000 in all, for surplus
        // ones. Track and status chunks are both blocked, yet the total may grow by one only.
        ASSERT_TRUE(waitFor([&] { return static_cast<int>(recordingErrors().size()) >= scan; }));
        settle(4 * m_periods.health);
        const auto errors = recordingErrors();
        ASSERT_EQ(static_cast<int>(errors.size()), scan);
        const QString message = errors.back().getMessage();
        // The operator's numbering starts at 1, so RadarMgr0 is Radar 1. The folder name ties the
        // newest dialog to this scan and not to the one before.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Radar 1: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(folders.back())) << message.toStdString();
        EXPECT_EQ(errors.back().getButtonFlag(), GuiMgrDialogReq::BUTTONS_OK);
    }
}

} // namespace
} // namespace kelda::test
