// The playback manager: starting on recordings of both families, playing them in recorded time on a
// controllable clock, decimation, pause, resume, seek and speed, a reader that never reads, failures and
// resets.

#include "events/PlaybackMgrPauseReq.h"
#include "events/PlaybackMgrPauseRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"
#include "events/PlaybackMgrResumeReq.h"
#include "events/PlaybackMgrResumeRsp.h"
#include "events/PlaybackMgrSeekPktReq.h"
#include "events/PlaybackMgrSeekPktRsp.h"
#include "events/PlaybackMgrSetSpeedReq.h"
#include "events/PlaybackMgrSetSpeedRsp.h"
#include "events/PlaybackMgrStopReq.h"
#include "events/PlaybackMgrStopRsp.h"
#include "playback/ManagerRig.h"

#include <cmath>

namespace {

using namespace kelda;
using namespace kelda::test;

// Each bit asks for one kind: 2 alone means tracks and 16 means kinematics. A Talvex recording has
// no kinematics, so bit 4 stays clear here: 0x2F is 63 without 16.
constexpr uint32_t ALL_TALVEX = 0x2F; // status, track, measurement, detection, range-velocity map
// Bits 0 to 4: kinematics takes part, and bit 5, the range-velocity map, is left out.
constexpr uint32_t ALL_BRENVO = 0x1F;

// Widening to 64 bits must come before the multiplication: in 32 bits the product of days and
// 86400000 wraps from day 50 on. Subtracting T0 leaves small offsets that compare directly with
// evenTimes(0, ...).
int64_t talvexTime(uint32_t days, uint32_t ms) {
    return int64_t{days} * 86400000 + ms - T0;
}

// A minute of a Talvex radar: tracks every 100 ms in files of 100, status every second, the others
// in between.
class PlaybackMgrTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share this recording and must not change its
    // files; the one that removes a file writes its own. Status, tracks and range-velocity maps
    // all span T0 to T0 + 60000, which fixes the start and end times expected below. The 601
    // tracks fill seven files, the last with a single record.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(writeTalvexRecording(s_dir->path(),
                                         {{PLAYBACK_STATUS, evenTimes(T0, 1000, 61), 0, 0},
                                          {PLAYBACK_TRACK, evenTimes(T0, 100, 601), 0, 100},
                                          {PLAYBACK_MEAS, evenTimes(T0 + 50, 500, 120), 0, 0},
                                          {PLAYBACK_DET, evenTimes(T0 + 20, 200, 300), 0, 0},
                                          {PLAYBACK_RVMAP, evenTimes(T0, 1000, 61), 0, 0}},
                                         &error))
            << error.toStdString();
    }
    // Deleting the QTemporaryDir also removes its folder from the disk, so no reader may still
    // need the files by then.
    static void TearDownTestSuite() { delete s_dir; }
    static QString folder() { return s_dir->path(); }

    // What the client read of tracks and status, as offsets from T0.
    struct Seen {
        std::vector<int64_t> tracks;
        std::vector<int64_t> status;
        size_t others = 0;
    };
    // Empties four rings through the reader ids of the start answer. The readers are used
    // unchecked, so the start must have succeeded on a Talvex recording. A start with mask 2 is
    // read this way too, which relies on buffers being handed over even for kinds that were not
    // asked for. Range-velocity maps are left unread.
    static void readAll(const PlaybackMgrStartRsp& rsp, Seen& seen) {
        rsp.getTrackReader()->read(static_cast<uint32_t>(rsp.getTrackReaderId()),
                                   [&](const arlink::track_packet_extended& p) {
                                       seen.tracks.push_back(talvexTime(p.sys_time_days, p.sys_time_ms));
                                       return true;
                                   });
        rsp.getStatusReader()->read(static_cast<uint32_t>(rsp.getStatusReaderId()),
                                    [&](const arlink::status_packet& p) {
                                        seen.status.push_back(talvexTime(p.sys_time_days, p.sys_time_ms));
                                        return true;
                                    });
        rsp.getMeasReader()->read(static_cast<uint32_t>(rsp.getMeasReaderId()),
                                  [&](const arlink::meas_packet&) {
                                      ++seen.others;
                                      return true;
                                  });
        rsp.getDetReader()->read(static_cast<uint32_t>(rsp.getDetReaderId()),
                                 [&](const arlink::detection_packet&) {
                                     ++seen.others;
                                     return true;
                                 });
    }

    static QTemporaryDir* s_dir;
};
QTemporaryDir* PlaybackMgrTest::s_dir = nullptr;

// One rig serves the whole test: each refused start must leave the manager idle, or the next case
// would be refused for its state instead of its own fault.
TEST_F(PlaybackMgrTest, StartsOnlyWhatItCanPlayAndAnswersEveryRequestOnce) {
    LogCapture log;
    ManagerRig rig;
    QTemporaryDir empty;
    struct StartCase {
        const char* name;
        QString folder;
        uint32_t mask;
        float speed;
        // Picks the family the client expects: true for Brenvo, false for Talvex.
        bool orvel;
        const char* status;
        const char* reason;
    };
    // NaN needs a row of its own because every ordered comparison with it is false, so a plain
    // check for below 1 or above 1000 would let it pass. The ceiling itself is allowed: the speed
    // test further down accepts 1000.
    const std::vector<StartCase> cases = {
        {"no folder", QString(), 31, 1.0f, false, "FAIL", "FILE"},
        {"a missing folder", folder() + "/nowhere", 31, 1.0f, false, "FAIL", "FILE"},
        {"a folder without data files", empty.path(), 31, 1.0f, false, "FAIL", "FILE"},
        {"a speed below real time", folder(), 31, 0.5f, false, "FAIL", "PARAMETER"},
        {"a speed that is no number", folder(), 31, std::nanf(""), false, "FAIL", "PARAMETER"},
        {"an infinite speed", folder(), 31, INFINITY, false, "FAIL", "PARAMETER"},
        {"a speed beyond the ceiling", folder(), 31, 1000.5f, false, "FAIL", "PARAMETER"},
        {"only kinds the family lacks", folder(), 16, 1.0f, false, "FAIL", "FILE"},
        {"a Brenvo start on a Talvex recording", folder(), 31, 1.0f, true, "FAIL", "FILE"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaybackMgrStartRsp rsp = rig.start(c.folder, c.mask, c.speed, true, c.orvel);
        EXPECT_EQ(rsp.getStatus(), c.status);
        EXPECT_EQ(rsp.getReason(), c.reason);
        EXPECT_EQ(rsp.getOrigin(), "PlaybackMgr0");
        // A refused start must hand over no reader of either family, so a client cannot read from
        // a playback that does not exist.
        EXPECT_EQ(rsp.getTrackReader(), nullptr);
        EXPECT_EQ(rsp.getTrackReaderOrv(), nullptr);
        EXPECT_TRUE(rig.isIn("idle"));
    }
    // Both filters hold the exact path, so the other refused folders cannot add to the count: one
    // request gives one line. WARN is the level that main sets, so these lines get through.
    EXPECT_EQ(log.lines()
                  .filter("WARN : PlaybackMgrStartReq: failed to get start, end time in " + empty.path())
                  .size(),
              1);
    EXPECT_EQ(log.lines()
                  .filter("WARN : PlaybackMgrStartReq: folder " + folder() + "/nowhere does not exist")
                  .size(),
              1);

    // Requests of a playback while there is none.
    PlaybackMgrPauseReq pause;
    EXPECT_EQ(rig.request<PlaybackMgrPauseRsp>(pause).getReason(), REASON_STATE);
    PlaybackMgrStopReq stop;
    EXPECT_EQ(rig.request<PlaybackMgrStopRsp>(stop).getReason(), REASON_STATE);

    // Kinematics asked of a Talvex recording: no reader, and every buffer of the family handed over.
    const PlaybackMgrStartRsp ok = rig.start(folder() + "/", 63, 2.0f, true, false);
    ASSERT_EQ(ok.getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(ok.getStartTime(), Timestamp(T0));
    EXPECT_EQ(ok.getEndTime(), Timestamp(T0 + 60000));
    EXPECT_NE(ok.getStatusReader(), nullptr);
    EXPECT_NE(ok.getTrackReader(), nullptr);
    EXPECT_NE(ok.getMeasReader(), nullptr);
    EXPECT_NE(ok.getDetReader(), nullptr);
    EXPECT_NE(ok.getRvmapReader(), nullptr);
    EXPECT_EQ(ok.getKinemReaderOrv(), nullptr);
    EXPECT_EQ(ok.getStatusReaderOrv(), nullptr);
    EXPECT_EQ(ok.getTrackReaderId(), 0);
    // The state is polled for, not read straight after the answer, because the answer may arrive
    // before the manager has settled in it.
    ASSERT_TRUE(waitFor([&] { return rig.isIn("paused"); }));
    // A second start while one plays changes nothing.
    const PlaybackMgrStartRsp again = rig.start(folder(), 31, 1.0f, false, false);
    EXPECT_EQ(again.getReason(), REASON_STATE);
    EXPECT_TRUE(rig.isIn("paused"));
    EXPECT_EQ(rig.model().getSpeed(), 2.0f);
}

TEST_F(PlaybackMgrTest, EverySpeedPlaysTheMinuteInItsShareOfTimeAndPublishesEveryNthRecord) {
    struct SpeedCase {
        float speed;
        // The minute divided by what one tick plays, rounded up: at 16 times a tick covers 1600
        // ms, and 60000 / 1600 = 37.5 gives 38. The count for 1.99 matches steps of 190 ms (315.8,
        // so 316) and not of 199 ms, which would give 302.
        int ticks;            // to the end indication, 100 ms each
        // The whole part of the speed, so 1.5 and 1.99 still publish every record and 2.0 is the
        // first to skip.
        uint32_t trackPeriod; // every n-th track record is published
        uint32_t statusPeriod;
    };
    // Status records are published every ten times the whole speed, from real time on.
    const std::vector<SpeedCase> cases = {
        {1.0f, 600, 1, 10}, {1.5f, 400, 1, 10}, {1.99f, 316, 1, 10},  {2.0f, 300, 2, 20},
        {4.0f, 150, 4, 40}, {8.0f, 75, 8, 80},  {16.0f, 38, 16, 160},
    };
    // Offsets of every recorded record, from which the expected lists are thinned out below.
    const std::vector<int64_t> tracks = evenTimes(0, 100, 601);
    const std::vector<int64_t> status = evenTimes(0, 1000, 61);
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.speed);
        ManagerRig rig;
        const PlaybackMgrStartRsp rsp = rig.start(folder(), ALL_TALVEX, c.speed, false, false);
        ASSERT_EQ(rsp.getStatus(), STATUS_SUCCESS);
        ASSERT_TRUE(waitFor([&] { return rig.isIn("playing"); }));
        Seen seen;
        int ticks = 0;
        // The limit of 1000 ticks stops a playback that never reports its end; the slowest case
        // needs 600.
        while (rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd").empty() && ticks < 1000) {
            // The shortest case lasts 38 ticks, so every speed meets this jump of an hour. If
            // playing time came from the wall clock, the recording would end at once and the tick
            // count would be wrong.
            if (ticks == 10) {
                rig.m_clock.m_wall += 3600000; // the wall clock is set: playing goes on unmoved
            }
            rig.tick();
            ++ticks;
            // Reading after every tick keeps the rings from filling up, which would hold the
            // playback back and spoil the count of ticks.
            readAll(rsp, seen);
            // One tick must be enough for a first track at every speed: at 16 times it reaches
            // 1600 ms, and the 16th record lies at 1500 ms. The check also guards the call of
            // back() below.
            ASSERT_FALSE(seen.tracks.empty());
            // Nothing is published before its time.
            EXPECT_LE(seen.tracks.back() + T0, rig.model().getPlaybackTime().getTotalMs());
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_TRUE(rig.isIn("paused"));
        std::vector<int64_t> wantTracks, wantStatus;
        // Counting starts at the n-th record, not the first: at speed 2 the tracks are 100, 300
        // and so on up to 59900.
        for (size_t i = c.trackPeriod - 1; i < tracks.size(); i += c.trackPeriod) {
            wantTracks.push_back(tracks[i]);
        }
        // At speed 1 this gives 9000, 19000 and on to 59000. At 8 and 16 the period exceeds the 61
        // records, so no status at all is expected.
        for (size_t i = c.statusPeriod - 1; i < status.size(); i += c.statusPeriod) {
            wantStatus.push_back(status[i]);
        }
        EXPECT_EQ(seen.tracks, wantTracks);
        EXPECT_EQ(seen.status, wantStatus);
        const auto ends = rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].getEndTime(), Timestamp(T0 + 60000));
        EXPECT_EQ(ends[0].getSender(), "PlaybackMgr0");
    }
}

// The steps build on each other: each expected time follows from the position the step before left
// behind, so inserting or moving a tick shifts all later numbers.
TEST_F(PlaybackMgrTest, PauseResumeSeekAndSpeedMoveTheClockAsTheClientSays) {
    ManagerRig rig;
    const PlaybackMgrStartRsp rsp = rig.start(folder(), ALL_TALVEX, 1.0f, true, false);
    ASSERT_EQ(rsp.getStatus(), STATUS_SUCCESS);
    ASSERT_TRUE(waitFor([&] { return rig.isIn("paused"); }));
    Seen seen;
    // A resume carries two times, the recorded time to go on from and the current wall time, which
    // is taken from the rig's clock so that both agree.
    auto resume = [&](int64_t offset) {
        PlaybackMgrResumeReq req(QString(), 0, Timestamp(T0 + offset), Timestamp(rig.m_clock.wallMs()));
        return rig.request<PlaybackMgrResumeRsp>(req);
    };
    auto seek = [&](int64_t offset) {
        PlaybackMgrSeekPktReq req(QString(), 0, Timestamp(T0 + offset));
        return rig.request<PlaybackMgrSeekPktRsp>(req);
    };
    auto playedTo = [&] { return rig.model().getPlaybackTime().getTotalMs() - T0; };

    rig.tick(); // paused: no clock runs
    EXPECT_EQ(playedTo(), 0);

    // Offset 30000 is record 300, the first of the fourth file, so this seek also has to change
    // files. The record at the target is played as well, hence two tracks after a single tick.
    EXPECT_EQ(seek(30000).getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(resume(30000).getStatus(), STATUS_SUCCESS);
    rig.tick();
    EXPECT_EQ(playedTo(), 30100);
    readAll(rsp, seen);
    EXPECT_EQ(seen.tracks, (std::vector<int64_t>{30000, 30100}));

    // A resume while playing is answered and moves nothing; neither does setting the wall clock.
    EXPECT_EQ(resume(0).getStatus(), STATUS_SUCCESS);
    rig.m_clock.m_wall -= 7200000;
    rig.tick();
    EXPECT_EQ(playedTo(), 30200);
    // Takes the track of 30200 out of the ring, so that the read after the next resume holds only
    // what was published since.
    readAll(rsp, seen);

    PlaybackMgrPauseReq pause;
    EXPECT_EQ(rig.request<PlaybackMgrPauseRsp>(pause).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(rig.isIn("paused"));
    // A long step while paused: if the pause merely hid the time, the resume would jump five
    // seconds ahead.
    rig.tick(5000);
    EXPECT_EQ(playedTo(), 30200);

    // Within the tolerance of 1100 ms at speed 1 a seek moves nothing: reading goes on where it was.
    EXPECT_EQ(seek(31300).getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(playedTo(), 30200);
    EXPECT_EQ(resume(30200).getStatus(), STATUS_SUCCESS);
    rig.tick();
    seen = {};
    readAll(rsp, seen);
    EXPECT_EQ(seen.tracks, (std::vector<int64_t>{30300}));
    // One millisecond further is a real seek, and it leaves the playback paused.
    EXPECT_EQ(seek(30300 + 1101).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(waitFor([&] { return rig.isIn("paused"); }));
    EXPECT_EQ(playedTo(), 31401);
    EXPECT_EQ(resume(31401).getStatus(), STATUS_SUCCESS);
    rig.tick();
    seen = {};
    readAll(rsp, seen);
    EXPECT_EQ(seen.tracks, (std::vector<int64_t>{31400, 31500}));

    PlaybackMgrSetSpeedReq faster(QString(), 0, 4.0f);
    EXPECT_EQ(rig.request<PlaybackMgrSetSpeedRsp>(faster).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(rig.isIn("paused"));
    // The speed change left the playback paused, so it needs a resume before the next tick can
    // move it.
    EXPECT_EQ(resume(31501).getStatus(), STATUS_SUCCESS);
    rig.tick();
    // The re-anchoring keeps whole milliseconds of system time: 31501 ms at four times is 7875.25 ms.
    EXPECT_EQ(playedTo(), 31900);

    // A target after the end is the end: the first tick ends the playback, and so does the first
    // after every resume from there.
    EXPECT_EQ(seek(99999).getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(playedTo(), 60000);
    // The count grows by one per round, so each resume at the end brings exactly one more end
    // indication and falls back to paused.
    for (size_t ends = 1; ends <= 2; ++ends) {
        EXPECT_EQ(resume(60000).getStatus(), STATUS_SUCCESS);
        rig.tick();
        EXPECT_EQ(rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd").size(), ends);
        EXPECT_TRUE(rig.isIn("paused"));
    }
    PlaybackMgrStopReq stop;
    EXPECT_EQ(rig.request<PlaybackMgrStopRsp>(stop).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(waitFor([&] { return rig.isIn("idle"); }));
    // The first stop has ended the playback, so a second one finds nothing to stop and is refused.
    PlaybackMgrStopReq late;
    EXPECT_EQ(rig.request<PlaybackMgrStopRsp>(late).getReason(), REASON_STATE);
}

// A speed change, valid or not, first pauses; an invalid one is answered FAIL and fails the playback,
// which then serves nothing but a stop, and keeps the speed it had.
TEST_F(PlaybackMgrTest, AnInvalidSpeedFailsThePlaybackUntilStoppedAndAValidOnePauses) {
    LogCapture log;
    ManagerRig rig;
    struct SpeedCase {
        float speed;
        bool fromPaused;
        bool valid;
    };
    // The limits 1 and 1000 are valid themselves, with 0.999 and 1000.5 just outside. 2147483648
    // is 2 to the power of 31, one more than a signed 32-bit integer holds, so it must be refused
    // before any conversion to one.
    const std::vector<SpeedCase> cases = {
        {0.5f, false, false},          {0.0f, true, false},     {-1.0f, false, false},
        {std::nanf(""), false, false}, {INFINITY, true, false}, {1000.5f, false, false},
        {2147483648.0f, false, false}, {0.999f, true, false},   {1.0f, false, true},
        {1000.0f, false, true},        {3.0f, true, true},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.speed);
        // The rig is reused for every case, so messages of earlier cases have to go before the
        // indications are counted.
        rig.forget();
        // The log capture spans all cases and is not emptied, so the count before the request is
        // the base for the check of one new line.
        const int warned = log.lines().filter("PlaybackMgrSetSpeedReq: invalid speed").size();
        // Speed 2 occurs in no row, so a kept speed can be told from one that was taken over.
        ASSERT_EQ(rig.start(folder(), ALL_TALVEX, 2.0f, c.fromPaused, false).getStatus(), STATUS_SUCCESS);
        ASSERT_TRUE(waitFor([&] { return rig.isIn(c.fromPaused ? "paused" : "playing"); }));
        PlaybackMgrSetSpeedReq req(QString(), 0, c.speed);
        const PlaybackMgrSetSpeedRsp rsp = rig.request<PlaybackMgrSetSpeedRsp>(req);
        // An error indication is a message of its own beside the answer. Synchronising first makes
        // the empty list of a valid case mean that none was sent, not that it is still on its way.
        rig.sync();
        const auto errors = rig.received<PlaybackMgrErrorInd>("PlaybackMgrErrorInd");
        if (c.valid) {
            EXPECT_EQ(rsp.getStatus(), STATUS_SUCCESS);
            EXPECT_TRUE(rig.isIn("paused"));
            EXPECT_EQ(rig.model().getSpeed(), c.speed);
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_EQ(rsp.getStatus(), STATUS_FAIL);
            EXPECT_EQ(rsp.getReason(), REASON_PARAMETER);
            EXPECT_EQ(rsp.getOrigin(), "PlaybackMgr0");
            EXPECT_TRUE(rig.isIn("playbackFailed"));
            EXPECT_EQ(rig.model().getSpeed(), 2.0f);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].getMessage(), "Error in setting playback speed.");
            EXPECT_EQ(log.lines().filter("WARN : PlaybackMgrSetSpeedReq: invalid speed").size(), warned + 1);
            // No tick runs, and every request but a stop is refused.
            rig.tick();
            // No tick ran before the request either, so a single data indication would prove that
            // the failed playback still reads.
            EXPECT_TRUE(rig.received<PlaybackMgrDataInd>("PlaybackMgrDataInd").empty());
            PlaybackMgrSetSpeedReq again(QString(), 0, 4.0f);
            EXPECT_EQ(rig.request<PlaybackMgrSetSpeedRsp>(again).getReason(), REASON_STATE);
            PlaybackMgrResumeReq resume(QString(), 0, Timestamp(T0), Timestamp(rig.m_clock.wallMs()));
            EXPECT_EQ(rig.request<PlaybackMgrResumeRsp>(resume).getReason(), REASON_STATE);
        }
        PlaybackMgrStopReq stop;
        // A stop is the way out of the failed state, and the next case can only start from idle.
        EXPECT_EQ(rig.request<PlaybackMgrStopRsp>(stop).getStatus(), STATUS_SUCCESS);
        ASSERT_TRUE(waitFor([&] { return rig.isIn("idle"); }));
    }
}

// Nothing may be dropped for a slow client: the record that finds the ring full waits and is tried
// again on later ticks.
TEST_F(PlaybackMgrTest, AClientThatNeverReadsHoldsThePlaybackBackUntilItCatchesUp) {
    LogCapture log;
    ManagerRig rig;
    const PlaybackMgrStartRsp rsp = rig.start(folder(), 2, 1.0f, false, false);
    ASSERT_EQ(rsp.getStatus(), STATUS_SUCCESS);
    ASSERT_TRUE(waitFor([&] { return rig.isIn("playing"); }));
    // 700 ticks are 70 s, ten more than the recording lasts, so the missing end below comes from
    // the full ring and not from too little time.
    for (int i = 0; i < 700; ++i) {
        rig.tick();
    }
    // Told once, when the first record came; 199 published, then the ring is full.
    auto dataInds = rig.received<PlaybackMgrDataInd>("PlaybackMgrDataInd");
    ASSERT_EQ(dataInds.size(), 1u);
    EXPECT_EQ(dataInds[0].getDataType(), PLAYBACK_TRACK);
    EXPECT_EQ(dataInds[0].getReceiver(), "RadarView0");
    EXPECT_TRUE(rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd").empty());
    // The track at 19900 ms is the first without room. It falls due on tick 199, and from there to
    // tick 700 each of about 500 ticks warns again.
    EXPECT_GE(log.lines().filter("WARN : PlaybackMgr0: readTrackPkt - buffer full").size(), 500);

    Seen seen;
    // Each read frees the ring and the tick after it fills it again: 199 + 199 + 199 + 4 makes
    // 601, so four rounds are enough and the others must add nothing.
    for (int i = 0; i < 10; ++i) {
        readAll(rsp, seen);
        rig.tick();
    }
    EXPECT_EQ(seen.tracks, evenTimes(0, 100, 601));
    EXPECT_EQ(rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd").size(), 1u);
}

TEST_F(PlaybackMgrTest, AReadFailureEndsInTheFailedStateUntilStopped) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(writeTalvexRecording(dir.path(), {{PLAYBACK_TRACK, evenTimes(T0, 100, 20), 0, 10}}, &error));
    ManagerRig rig;
    ASSERT_EQ(rig.start(dir.path(), 2, 1.0f, false, false).getStatus(), STATUS_SUCCESS);
    // The second file goes away while the first plays.
    ASSERT_TRUE(QFile::remove(talvexFile(dir.path(), PLAYBACK_TRACK, 2)));
    for (int i = 0; i < 12; ++i) {
        rig.tick();
    }
    const auto errors = rig.received<PlaybackMgrErrorInd>("PlaybackMgrErrorInd");
    // Once only, although ticks go on after the failure. Damage inside a file is different: there
    // the reader just ends the kind.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].getMessage(), "Error in reading packet.");
    EXPECT_TRUE(rig.isIn("playbackFailed"));
    PlaybackMgrSeekPktReq seek(QString(), 0, Timestamp(T0));
    EXPECT_EQ(rig.request<PlaybackMgrSeekPktRsp>(seek).getReason(), REASON_STATE);
    PlaybackMgrStopReq stop;
    EXPECT_EQ(rig.request<PlaybackMgrStopRsp>(stop).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(waitFor([&] { return rig.isIn("idle"); }));
}

TEST_F(PlaybackMgrTest, AResetAbandonsThePlaybackSilentlyAndEveryResetIsAnswered) {
    ManagerRig rig;
    ASSERT_EQ(rig.start(folder(), ALL_TALVEX, 1.0f, false, false).getStatus(), STATUS_SUCCESS);
    rig.tick();
    // Two resets in a row: the second meets a manager already resetting or reset and must still
    // get its answer.
    PlaybackMgrResetReq first, second;
    EXPECT_EQ(rig.request<PlaybackMgrResetRsp>(first).getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(rig.request<PlaybackMgrResetRsp>(second).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(waitFor([&] { return rig.isIn("reset"); }));
    // The client asked for a reset, not a stop, so an answer to a stop would match no request of
    // its own.
    EXPECT_TRUE(rig.received<PlaybackMgrStopRsp>("PlaybackMgrStopRsp").empty());
    // The reset state is not idle: a start is refused there.
    EXPECT_EQ(rig.start(folder(), ALL_TALVEX, 1.0f, false, false).getReason(), REASON_STATE);
}

TEST(PlaybackMgrBrenvo, ABrenvoRecordingPlaysEveryKindAndWarnsOfAFullTrackRingOncePerFiveSeconds) {
    QTemporaryDir dir;
    // 1200 tracks in 12 s: more than the ring of 1000 holds.
    ASSERT_TRUE(writeRecording(Family::Brenvo, dir.path(),
                               {{PLAYBACK_STATUS, evenTimes(T0, 1000, 13), 0, 0},
                                {PLAYBACK_TRACK, evenTimes(T0, 10, 1201), 0, 600},
                                {PLAYBACK_MEAS, evenTimes(T0, 500, 25), 0, 0},
                                {PLAYBACK_DET, evenTimes(T0, 500, 25), 0, 0},
                                {PLAYBACK_KINEM, evenTimes(T0, 100, 121), 0, 0}}));
    LogCapture log;
    ManagerRig rig;
    const PlaybackMgrStartRsp rsp = rig.start(dir.path(), ALL_BRENVO, 1.0f, false, true);
    ASSERT_EQ(rsp.getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(rsp.getTrackReader(), nullptr);
    ASSERT_NE(rsp.getKinemReaderOrv(), nullptr);
    // Stopping at 19.9 s matters: a third warning would be due at 20 s.
    for (int i = 0; i < 199; ++i) { // 19.9 s of playing time
        rig.tick();
    }
    const QStringList warnings =
        log.lines().filter("WARN : PlaybackMgr0: readOrvTrackPkt - buffer full in last 5s");
    EXPECT_EQ(warnings.size(), 2); // full from 10 s on: at 10 s and 15 s, none in the first 5 s
    std::vector<int> perKind(5);
    for (const auto& ind : rig.received<PlaybackMgrDataInd>("PlaybackMgrDataInd")) {
        // at() throws for a kind outside 0 to 4, so an unexpected kind fails the test instead of
        // writing past the vector.
        ++perKind.at(static_cast<size_t>(ind.getDataType()));
    }
    EXPECT_EQ(perKind, (std::vector<int>{1, 1, 1, 1, 1}));

    int tracks = 0;
    rsp.getTrackReaderOrv()->read(static_cast<uint32_t>(rsp.getTrackReaderId()),
                                  [&](const track_packet_t& p) {
                                      // The running count doubles as the expected position, so a
                                      // lost, repeated or swapped track shows up at once.
                                      EXPECT_EQ(p.time_ns / 1000000, T0 + 10 * tracks);
                                      ++tracks;
                                      return true;
                                  });
    EXPECT_EQ(tracks, 999);
    int kinematics = 0;
    rsp.getKinemReaderOrv()->read(static_cast<uint32_t>(rsp.getKinemReaderId()),
                                  [&](const kinematics_packet_t&) {
                                      ++kinematics;
                                      return true;
                                  });
    // All 121 arrived up to 12 s although the track ring was full from 10 s on: a full ring holds
    // back only its own kind.
    EXPECT_EQ(kinematics, 121);
    EXPECT_TRUE(rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd").empty());
    // The other 202 tracks fit into the emptied ring, so the end must come within these ticks, and
    // only once.
    for (int i = 0; i < 3; ++i) {
        rsp.getTrackReaderOrv()->read(static_cast<uint32_t>(rsp.getTrackReaderId()),
                                      [&](const track_packet_t&) { return true; });
        rig.tick();
    }
    EXPECT_EQ(rig.received<PlaybackMgrEndInd>("PlaybackMgrEndInd").size(), 1u);
}

} // namespace
