/*
 * Takes the GUI manager through playback of recorded radar data, with the tests playing the radar
 * views and the configuration manager. A start request goes to each slot that has a folder; once
 * they are answered, playback is paused, and from there play, pause, seek and speed run as batches
 * that end when the slots have answered. Going live or failing to start stops the slots and loads
 * the live configuration again. Answers count only with the number of their request, so the tests
 * decode requests first and copy the number into the response. The model's state, the recorded
 * requests and the signals to the view are compared after each step.
 */
#include "GuiMgrHarness.h"

#include "events/ConfigMgrLoadInd.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/GuiPlaybackSetOffset.h"
#include "events/GuiRadarPlaybackClearTrackReq.h"
#include "events/GuiRadarPlaybackEndInd.h"
#include "events/GuiRadarPlaybackPauseReq.h"
#include "events/GuiRadarPlaybackPauseRsp.h"
#include "events/GuiRadarPlaybackResumeReq.h"
#include "events/GuiRadarPlaybackResumeRsp.h"
#include "events/GuiRadarPlaybackSeekPktReq.h"
#include "events/GuiRadarPlaybackSeekPktRsp.h"
#include "events/GuiRadarPlaybackSetSpeedReq.h"
#include "events/GuiRadarPlaybackSetSpeedRsp.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStartRsp.h"
#include "events/GuiRadarPlaybackStopReq.h"
#include "events/GuiRadarPlaybackStopRsp.h"
#include "events/GuiRadarPlaybackTimeInd.h"

namespace kelda::test {

// Puts a playback choice in place as the settings window's playback page would.
class PlaybackAccess {
public:
    // Writes the model's members directly, and has to be called before PlaybackConfigAvailable is
    // raised, as that event starts the slots from them. The folders are listed by slot, and an
    // empty one leaves its slot out.
    static void choose(GuiMgrModel& model, const QString& config, const QStringList& folders) {
        model.m_playbackConfig = config;
        model.m_playbackRadarInfoPath = QStringLiteral("/rec/RadarInfo_2024-05-01T100000.json");
        model.m_playbackRadarFolders = folders;
    }
};

} // namespace kelda::test

namespace {

using namespace kelda;
using namespace kelda::test;

// Day 19844 counted from 1970-01-01, and 36000000 ms, which is 10 hours, into that day. The
// recorded times in the tests are this value plus milliseconds.
const Timestamp T10_00(19844, 36000000); // 2024-05-01 10:00:00
constexpr int64_t MIN = 60000;

TEST(GuiMgrPlaybackArithmetic, PositionsJumpsSliderAndSpeedStayWithinTheRecording) {
    // One row feeds three separate calculations over the same duration: offset plus jump, slider
    // permil to offset, and offset to slider position. The results do not build on each other.
    struct Case {
        const char* name;
        int64_t offset;
        int64_t duration;
        int64_t jump;
        int32_t permil;
        int64_t afterJump;
        int64_t fromSlider;
        double sliderPos;
    };
    const int64_t hour = 3600000;
    // Worked through: 4000 - 10000 is below 0 and gives 0, 380000 + 30000 is past the end and
    // gives 390000, and 380000 of 390000 is 974.35 permil, shown as 974. Adding INT64_MAX to an
    // offset of 100 hours would overflow, so the jump has to be limited without forming that sum.
    const std::vector<Case> cases = {
        {"jump back past the start", 4000, 390000, -10000, 0, 0, 0, 10.0},
        {"jump forward past the end", 380000, 390000, 30000, 1000, 390000, 390000, 974.0},
        {"half way through an hour", 0, hour, 0, 500, 0, 1800000, 0.0},
        {"zero duration divides by nothing", 0, 0, 30000, 500, 0, 0, 0.0},
        {"offset beyond the duration shows the end", 5000, 4000, 0, 1000, 4000, 4000, 1000.0},
        {"slider outside its range", 0, hour, 0, 1500, 0, hour, 0.0},
        {"long recording keeps 64 bits", 100 * hour, 1000 * hour, INT64_MAX, -5, 1000 * hour, 0, 100.0},
        // offset x 1000 passes 64 bits: the slider still shows the exact permil, rounded down.
        {"longest span, half way", INT64_MAX / 2, INT64_MAX, 0, 0, INT64_MAX / 2, 0, 499.0},
        {"longest span, last millisecond", INT64_MAX - 1, INT64_MAX, 0, 0, INT64_MAX - 1, 0, 999.0},
        {"longest span, its end", INT64_MAX, INT64_MAX, 0, 0, INT64_MAX, 0, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuiPlaybackSetOffset::offsetAfterJump(c.offset, c.jump, c.duration), c.afterJump);
        EXPECT_EQ(GuiPlaybackSetOffset::offsetFromSlider(c.permil, c.duration), c.fromSlider);
        EXPECT_DOUBLE_EQ(GuiMgrModel::playbackSliderPermil(c.offset, c.duration), c.sliderPos);
    }
    // Hours appear only when there are any, and then the minutes have two digits: 390000 ms is
    // 6:30, while 3723000 ms is 1:02:03.
    EXPECT_EQ(Timestamp::durationString(1800000), "30:00");
    EXPECT_EQ(Timestamp::durationString(390000), "6:30");
    EXPECT_EQ(Timestamp::durationString(3723000), "1:02:03");
    QList<uint32_t> speeds;
    // Six rounds are one more than there are speeds, so the list also shows the step from 16 back
    // to 1.
    for (uint32_t s = 1, i = 0; i < 6; ++i, s = GuiMgrModel::nextPlaybackSpeed(s)) {
        speeds << s;
    }
    EXPECT_EQ(speeds, (QList<uint32_t>{1, 2, 4, 8, 16, 1}));
}

class PlaybackTest : public ::testing::Test {
protected:
    // The views' answers come long before the wait for them runs out, however loaded the machine.
    PlaybackTest() { h.model().setPlaybackTimes(10000, 5); }

    // The requests of one name raised for the radar views since the last call of `fresh`.
    template <typename T> std::vector<T> fresh(const char* name) {
        std::vector<T> out;
        // The cursor of a name not asked for before starts at 0, because the map creates the
        // missing entry with that value. Each name has its own, so reading one kind of request
        // skips none of another.
        for (size_t i = m_cursor[name]; i < h.m_views.m_received.size(); ++i) {
            if (h.m_views.m_received[i].event.name() == QLatin1String(name)) {
                out.push_back(decoded<T>(h.m_views.m_received[i]));
            }
        }
        // Moved to the end of all recorded events, even if none matched, so that the next call
        // begins with what arrives from now on.
        m_cursor[name] = h.m_views.m_received.size();
        return out;
    }

    // Answers every new request of one kind as the radar views would.
    template <typename Req, typename Rsp>
    std::vector<Req> answer(const char* name, const char* status = STATUS_SUCCESS,
                            const char* reason = REASON_NONE) {
        // The requests are decoded into values before the first answer is delivered. An answer can
        // make the model raise further requests, which stay for the next call and do not disturb
        // this loop.
        const std::vector<Req> requests = fresh<Req>(name);
        for (const Req& req : requests) {
            Rsp rsp(req.getSeq(), status, reason, req.getIndex());
            h.deliver(rsp);
        }
        return requests;
    }

    // The start is given in minutes and the end in milliseconds, both counted from 10:00:00. The
    // arguments 1 and 6 * MIN + 30000 mean 10:01:00 to 10:06:30.
    void startRsp(const GuiRadarPlaybackStartReq& req, int64_t startMin, int64_t endMs) {
        GuiRadarPlaybackStartRsp rsp(req.getSeq(), STATUS_SUCCESS, REASON_NONE, req.getIndex(),
                                     T10_00 + startMin * MIN, T10_00 + endMs);
        h.deliver(rsp);
    }

    // Playback of slots 0 (10:00:00 to 10:05:00) and 2 (10:01:00 to 10:06:30), paused at the start.
    void enterReady() {
        // Leaves the start requests consumed, so a test's next call of fresh does not see them.
        // The two spans together run from 10:00:00 to 10:06:30, a duration of 390000 ms that the
        // tests below count on.
        h.start();
        h.raise("PlaybackControlClicked");
        ASSERT_TRUE(h.active("playbackConfigWaiting"));
        PlaybackAccess::choose(h.model(), QStringLiteral("/rec/RadarConfig_2024-05-01T100000.json"),
                               {"/d/run1/KELDA-00042/2024-05-01T101500", "", "/d/run1/KELDA-7/x", ""});
        h.raise("PlaybackConfigAvailable");
        ASSERT_TRUE(h.active("playbackInit"));
        const auto starts = fresh<GuiRadarPlaybackStartReq>("GuiRadarPlaybackStartReq");
        // A failed ASSERT returns from this helper only. It guards the two index accesses that
        // follow, not the rest of the calling test.
        ASSERT_EQ(starts.size(), 2u);
        startRsp(starts[0], 0, 5 * MIN);
        startRsp(starts[1], 1, 6 * MIN + 30000);
        ASSERT_TRUE(h.active("playbackPaused"));
    }

    QStringList dialogs() const {
        QStringList out;
        // Each entry joins the first two arguments of the signal, title and text, with a colon.
        for (const QVariantList& args : h.m_signals.of("displayDialog")) {
            out << args[0].toString() + ": " + args[1].toString();
        }
        return out;
    }

    GuiMgrHarness h;
    // For each request name, the place in the views' recorded events where fresh goes on reading.
    std::map<std::string, size_t> m_cursor;
};

TEST_F(PlaybackTest, StartCombinesTheSlotsSpansIgnoresLateAnswersAndShowsTheControls) {
    h.start();
    h.raise("PlaybackControlClicked");
    // Entering playback switches off the aim assist and the zone section before a recording is
    // even chosen.
    EXPECT_EQ(h.m_signals.count("disableAimAssist"), 1);
    EXPECT_FALSE(h.raised("GuiZoneDisable").empty());
    PlaybackAccess::choose(h.model(), QStringLiteral("/rec/RadarConfig_2024-05-01T100000.json"),
                           {"/a/KELDA-1/t0", "", "/a/KELDA-2/t0", ""});
    h.raise("PlaybackConfigAvailable");
    const auto starts = fresh<GuiRadarPlaybackStartReq>("GuiRadarPlaybackStartReq");
    // Four folders with two left empty give two requests, and the second one is for slot 2, not
    // slot 1.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].getIndex(), 2);
    EXPECT_EQ(starts[1].getFolder(), "/a/KELDA-2/t0");
    EXPECT_EQ(starts[1].getKindMask(), 31u);
    EXPECT_EQ(starts[1].getSpeed(), 1.0f);
    EXPECT_EQ(starts[1].getRadarInfoPath(), "/rec/RadarInfo_2024-05-01T100000.json");

    // An answer carrying another batch's number finishes nothing.
    GuiRadarPlaybackStartRsp late(starts[0].getSeq() + 100, STATUS_SUCCESS, REASON_NONE, 0, T10_00,
                                  T10_00 + 5 * MIN);
    h.deliver(late);
    startRsp(starts[0], 0, 5 * MIN);
    // One slot has answered and one has not, so the start must still be waiting.
    EXPECT_TRUE(h.active("playbackInit"));
    // Cleared just before the last answer, so that the end time and the status texts below are
    // those sent on completion.
    h.m_signals.clear();
    startRsp(starts[1], 1, 6 * MIN + 30000);
    ASSERT_TRUE(h.active("playbackPaused"));

    // Runs from the earliest start, 10:00:00 in slot 0, to the latest end, 10:06:30 in slot 2.
    // Neither slot alone lasts that long.
    EXPECT_EQ(h.model().playbackDuration(), 390000);
    EXPECT_EQ(h.m_signals.of("setPlaybackEndTime"), (QList<QVariantList>{{"6:30"}}));
    EXPECT_EQ(h.m_signals.of("setPlaybackCurrentTime").last()[0], "0:00");
    EXPECT_EQ(h.m_signals.of("setPlaybackSpeed").last()[0], 1);
    const QVariantList enable = h.m_signals.of("enablePlaybackControls").first();
    EXPECT_EQ(enable[0].toStringList(), (QStringList{"/a/KELDA-1/t0", "", "/a/KELDA-2/t0", ""}));
    // The flags follow the folders: true where a slot has one.
    EXPECT_EQ(enable[1].value<QList<bool>>(), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(h.m_signals.of("toolbarRadarStatusTextOn"), (QList<QVariantList>{{0, true}, {2, true}}));
    EXPECT_EQ(h.m_signals.count("playbackShowPlay"), 1);
    EXPECT_FALSE(h.raised("GuiToolbarCurrTimeDisableReq").empty());
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(PlaybackTest, PlayAfterASliderMoveSendsOneSeekThenOneResumeAndFollowsThePlayedTime) {
    // A fixed clock makes the system time in the resume requests a value that can be compared
    // exactly.
    h.model().setClock([] { return int64_t(1714557600000); });
    enterReady();
    // While paused a new position is only shown.
    h.model().sendGuiPlaybackSliderMoved(500.7f);
    settle();
    EXPECT_EQ(h.model().playbackOffset(), 195000);
    EXPECT_EQ(h.m_signals.of("setPlaybackCurrentTime").last()[0], "3:15");
    EXPECT_DOUBLE_EQ(h.m_signals.of("setPlaybackSliderPos").last()[0].toDouble(), 500.0);
    EXPECT_TRUE(fresh<GuiRadarPlaybackSeekPktReq>("GuiRadarPlaybackSeekPktReq").empty());

    h.m_signals.clear();
    h.raise("GuiPlaybackResumeClicked");
    EXPECT_EQ(h.m_signals.count("playbackShowPause"), 1); // at once
    // The button changes at once but the seek request comes a little later, hence a wait here and
    // none above.
    ASSERT_TRUE(waitFor([&] { return !h.raised("GuiRadarPlaybackSeekPktReq").empty(); }));
    EXPECT_EQ(h.m_signals.count("disablePlaybackSlider"), 1);
    const auto seeks =
        answer<GuiRadarPlaybackSeekPktReq, GuiRadarPlaybackSeekPktRsp>("GuiRadarPlaybackSeekPktReq");
    ASSERT_EQ(seeks.size(), 2u);
    // Requests carry recorded time and not an offset: 10:00:00 plus 195000 ms is 10:03:15. The
    // resume requests name the same time.
    EXPECT_EQ(seeks[0].getPosition(), T10_00 + 195000);
    const auto resumes =
        answer<GuiRadarPlaybackResumeReq, GuiRadarPlaybackResumeRsp>("GuiRadarPlaybackResumeReq");
    ASSERT_EQ(resumes.size(), 2u);
    EXPECT_EQ(resumes[1].getPlaybackTime(), T10_00 + 195000);
    EXPECT_EQ(resumes[1].getSysTime().getTotalMs(), 1714557600000);
    ASSERT_TRUE(h.active("playbackRunning"));
    // Gives a repeated seek or resume time to show up before the two checks that there is none.
    settle();
    EXPECT_TRUE(fresh<GuiRadarPlaybackSeekPktReq>("GuiRadarPlaybackSeekPktReq").empty());
    EXPECT_TRUE(fresh<GuiRadarPlaybackResumeReq>("GuiRadarPlaybackResumeReq").empty());
    EXPECT_EQ(h.m_signals.count("enablePlaybackSlider"), 2);

    // Played time moves the position; a time past the end shows the end.
    GuiRadarPlaybackTimeInd played(2, T10_00 + 200000);
    h.deliver(played);
    EXPECT_EQ(h.model().playbackOffset(), 200000);
    // Ten minutes lie beyond the 6:30 of the recording, so the position stops at 390000 and the
    // slider at 1000.
    GuiRadarPlaybackTimeInd beyond(2, T10_00 + 10 * MIN);
    h.deliver(beyond);
    EXPECT_EQ(h.model().playbackOffset(), 390000);
    EXPECT_EQ(h.m_signals.of("setPlaybackSliderPos").last()[0].toDouble(), 1000.0);

    // Fast forward while running: each speed change is re-anchored by a resume; from 16x back to 1x the
    // position moves on a second (within the recording).
    GuiRadarPlaybackTimeInd back(2, T10_00 + 100000);
    // The position stood at the end, where the extra second would be cut off. From 100000 it can
    // be seen as 101000 after the last speed change.
    h.deliver(back);
    for (uint32_t expected : {2u, 4u, 8u, 16u, 1u}) {
        h.raise("GuiPlaybackFastFwdClicked");
        // Both batches of a round, speed and then resume, are answered before the next click, so
        // the chart is back in playbackRunning each time.
        const auto speeds =
            answer<GuiRadarPlaybackSetSpeedReq, GuiRadarPlaybackSetSpeedRsp>("GuiRadarPlaybackSetSpeedReq");
        ASSERT_EQ(speeds.size(), 2u);
        EXPECT_EQ(speeds[0].getSpeed(), float(expected));
        const auto resumed =
            answer<GuiRadarPlaybackResumeReq, GuiRadarPlaybackResumeRsp>("GuiRadarPlaybackResumeReq");
        EXPECT_EQ(resumed.size(), 2u);
        ASSERT_TRUE(h.active("playbackRunning"));
    }
    EXPECT_EQ(h.model().playbackOffset(), 101000);
    EXPECT_EQ(h.m_signals.of("setPlaybackSpeed").last()[0], 1);
}

TEST_F(PlaybackTest, TheLastSlotsEndRewindsAndWithRepeatPlaysAgainFromTheStart) {
    enterReady();
    h.raise("GuiPlaybackRepeatChanged");
    EXPECT_EQ(h.m_signals.of("setRepeatBtn").last()[0], true);
    h.raise("GuiPlaybackResumeClicked");
    ASSERT_TRUE(waitFor([&] { return !h.raised("GuiRadarPlaybackSeekPktReq").empty(); }));
    answer<GuiRadarPlaybackSeekPktReq, GuiRadarPlaybackSeekPktRsp>("GuiRadarPlaybackSeekPktReq");
    answer<GuiRadarPlaybackResumeReq, GuiRadarPlaybackResumeRsp>("GuiRadarPlaybackResumeReq");
    ASSERT_TRUE(h.active("playbackRunning"));
    GuiRadarPlaybackTimeInd played(0, T10_00 + 4 * MIN);
    h.deliver(played);

    // Slot 0 ends first: nothing happens.
    GuiRadarPlaybackEndInd early(0, T10_00 + 5 * MIN);
    h.deliver(early);
    EXPECT_TRUE(fresh<GuiRadarPlaybackPauseReq>("GuiRadarPlaybackPauseReq").empty());
    EXPECT_EQ(h.model().playbackOffset(), 4 * MIN);

    // Called for its effect on the cursor alone: clear requests raised up to now are passed over,
    // and the two counted below belong to the rewind.
    fresh<GuiRadarPlaybackClearTrackReq>("GuiRadarPlaybackClearTrackReq");
    GuiRadarPlaybackEndInd last(2, T10_00 + 6 * MIN + 30000);
    h.deliver(last);
    // The rewind to 0 shows before the pause requests have been answered.
    EXPECT_EQ(h.model().playbackOffset(), 0);
    const auto pauses =
        answer<GuiRadarPlaybackPauseReq, GuiRadarPlaybackPauseRsp>("GuiRadarPlaybackPauseReq");
    EXPECT_EQ(pauses.size(), 2u);
    // Cleared once per slot after the pause, then played again from the beginning.
    EXPECT_EQ(fresh<GuiRadarPlaybackClearTrackReq>("GuiRadarPlaybackClearTrackReq").size(), 2u);
    // The harness counts the seeks since the start: two for the first play and two for the repeat.
    ASSERT_TRUE(waitFor([&] { return h.raised("GuiRadarPlaybackSeekPktReq").size() == 4; }));
    const auto seeks =
        answer<GuiRadarPlaybackSeekPktReq, GuiRadarPlaybackSeekPktRsp>("GuiRadarPlaybackSeekPktReq");
    EXPECT_EQ(seeks[0].getPosition(), T10_00);
    answer<GuiRadarPlaybackResumeReq, GuiRadarPlaybackResumeRsp>("GuiRadarPlaybackResumeReq");
    EXPECT_TRUE(h.active("playbackRunning"));

    // Unticking a slot clears its tracks once; its playback goes on.
    h.model().sendGuiPlaybackRadarClicked(2, false);
    // The second click changes nothing and slot 7 is not one of the four, so together the three
    // calls must raise a single clear request.
    h.model().sendGuiPlaybackRadarClicked(2, false);
    h.model().sendGuiPlaybackRadarClicked(7, false);
    settle();
    const auto clears = fresh<GuiRadarPlaybackClearTrackReq>("GuiRadarPlaybackClearTrackReq");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].getIndex(), 2);
    EXPECT_FALSE(h.model().isPlaybackRadarSelected(2));
    EXPECT_TRUE(h.model().isPlaybackRadarSelected(0));
    EXPECT_TRUE(h.active("playbackRunning"));
}

TEST_F(PlaybackTest, LiveDuringABatchStopsEverySlotAndReloadsTheLiveConfiguration) {
    // Read before playback begins, so that the comparison below uses the path that was in force
    // when live was left.
    const QString live = Config::getInstance()->application.radarConfigPath;
    enterReady();
    h.m_signals.clear();
    h.raise("GuiPlaybackPauseClicked");
    ASSERT_TRUE(h.active("playbackOpWait"));
    // These requests are taken but left unanswered, which keeps the chart in playbackOpWait for
    // the two clicks that follow.
    ASSERT_EQ(fresh<GuiRadarPlaybackPauseReq>("GuiRadarPlaybackPauseReq").size(), 2u);
    h.raise("GuiPlaybackResumeClicked"); // deferred behind the pause
    h.raise("LiveControlClicked");
    ASSERT_TRUE(h.active("playbackStopping"));
    const auto stops = answer<GuiRadarPlaybackStopReq, GuiRadarPlaybackStopRsp>("GuiRadarPlaybackStopReq");
    // The stop goes to all four slots, also to 1 and 3, which were not playing. The live
    // configuration is requested only once they have answered.
    EXPECT_EQ(stops.size(), 4u);
    ASSERT_TRUE(h.active("playbackLoadLive"));
    // The abandoned batch's play click went nowhere.
    EXPECT_TRUE(fresh<GuiRadarPlaybackResumeReq>("GuiRadarPlaybackResumeReq").empty());
    const auto loads = h.sentTo(h.m_config, "ConfigMgrLoadReq");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(decoded<ConfigMgrLoadReq>(*loads[0]).getFilePath(), live);
    EXPECT_TRUE(decoded<ConfigMgrLoadReq>(*loads[0]).getSourcePath().isEmpty());

    ConfigMgrLoadInd loaded;
    // The indication that a configuration was loaded is enough to finish going live; no response
    // to the load request is delivered here. The zone section and the aim assist, switched off on
    // entry, are then switched on again.
    h.deliver(loaded, QStringLiteral("ConfigMgr"));
    EXPECT_TRUE(h.active("playbackDisabled"));
    EXPECT_FALSE(h.raised("GuiDisplayTabRefresh").empty());
    EXPECT_FALSE(h.raised("GuiZoneEnable").empty());
    EXPECT_EQ(h.m_signals.count("enableAimAssist"), 1);
    EXPECT_EQ(h.m_signals.count("disablePlaybackControls"), 1);
    EXPECT_EQ(h.m_signals.of("toolbarRadarStatusTextOn"), (QList<QVariantList>{{0, false}, {2, false}}));
}

TEST(GuiMgrPlayback, AFailedOrSilentStartStopsTheSlotsAndRecoversTheLiveConfiguration) {
    // Each case gets a harness of its own, since every run starts from live and the silent case
    // needs a different wait.
    struct Case {
        const char* name;
        const char* status; // null: nobody answers
        const char* reason;
        const char* dialog;
    };
    // With the file reason the text names just the last two parts of the folder, so
    // "D:/data/run1/" is left out. The state reason gives the same opening without a folder, and
    // silence gives a message of its own.
    const std::vector<Case> cases = {
        {"file", STATUS_FAIL, REASON_FILE,
         "Playback Error: Playback failed to start.  Check data .bin files in folder:\n"
         "KELDA-00042/2024-05-01T101500"},
        {"state", STATUS_FAIL, REASON_STATE, "Playback Error: Playback failed to start."},
        {"silent", nullptr, nullptr, "Playback Error: Playback initialization timeout."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiMgrHarness g;
        // Short only where nobody answers: elsewhere the answer must come first whatever the machine.
        g.model().setPlaybackTimes(c.status != nullptr ? 10000 : 300, 5);
        g.start();
        g.raise("PlaybackControlClicked");
        PlaybackAccess::choose(g.model(), QStringLiteral("/rec/RadarConfig_2024-05-01T100000.json"),
                               {"D:/data/run1/KELDA-00042/2024-05-01T101500", "", "", ""});
        g.raise("PlaybackConfigAvailable");
        const auto starts = g.raised("GuiRadarPlaybackStartReq");
        ASSERT_EQ(starts.size(), 1u);
        if (c.status != nullptr) {
            // A failed start carries no recorded times, so the response is built without the start
            // and end.
            GuiRadarPlaybackStartRsp rsp(decoded<GuiRadarPlaybackStartReq>(*starts[0]).getSeq(), c.status,
                                         c.reason, 0);
            g.deliver(rsp);
        }
        // Waited for, because in the silent case the chart gets here only when the 300 ms have run
        // out.
        ASSERT_TRUE(waitFor([&] { return g.active("playbackStopping"); }));
        // Decoded before any answer: what an answer makes the chart raise moves the recorded events.
        std::vector<GuiRadarPlaybackStopReq> stops;
        for (const auto* r : g.raised("GuiRadarPlaybackStopReq")) {
            stops.push_back(decoded<GuiRadarPlaybackStopReq>(*r));
        }
        for (const auto& req : stops) {
            GuiRadarPlaybackStopRsp rsp(req.getSeq(), STATUS_SUCCESS, REASON_NONE, req.getIndex());
            g.deliver(rsp);
        }
        ASSERT_TRUE(g.active("playbackErrorRecover"));
        ASSERT_EQ(g.sentTo(g.m_config, "ConfigMgrLoadReq").size(), 1u);
        ConfigMgrLoadInd loaded;
        g.deliver(loaded, QStringLiteral("ConfigMgr"));
        // Unlike going live, a failed start ends where a recording can be chosen again. The
        // earlier choice is emptied, in the model and in the view's fields.
        EXPECT_TRUE(g.active("playbackConfigWaiting"));
        EXPECT_TRUE(g.model().playbackConfig().isEmpty());
        EXPECT_EQ(g.model().playbackRadarFolders(), (QStringList{"", "", "", ""}));
        EXPECT_EQ(g.m_signals.count("clearPlaybackFields"), 1);
        // The dialog may come after the change of state, so it is waited for and not read straight
        // away.
        ASSERT_TRUE(waitFor([&] { return g.m_signals.count("displayDialog") > 0; }));
        const QVariantList dialog = g.m_signals.of("displayDialog").first();
        EXPECT_EQ(dialog[0].toString() + ": " + dialog[1].toString(), c.dialog);
        EXPECT_EQ(dialog[2].toInt(), 0x40400);
    }
}

TEST_F(PlaybackTest, AFailedReloadOfTheLiveConfigurationIsToldAndLiveTriesAgain) {
    enterReady();
    h.raise("LiveControlClicked");
    answer<GuiRadarPlaybackStopReq, GuiRadarPlaybackStopRsp>("GuiRadarPlaybackStopReq");
    ASSERT_TRUE(h.active("playbackLoadLive"));
    const auto loads = h.sentTo(h.m_config, "ConfigMgrLoadReq");
    ASSERT_EQ(loads.size(), 1u);
    // Read before any answer, which may record further events beside it.
    const uint32_t loadSeq = decoded<ConfigMgrLoadReq>(*loads[0]).getSeq();

    // Another request's failure is not this one's.
    ConfigMgrLoadRsp other(STATUS_FAIL, REASON_CONFIG, QStringLiteral("ConfigMgr"));
    // The number one higher makes this a failure of some other load, which must leave the chart
    // waiting for its own.
    other.setSeq(loadSeq + 1);
    h.deliver(other, QStringLiteral("ConfigMgr"));
    EXPECT_TRUE(h.active("playbackLoadLive"));

    ConfigMgrLoadRsp failed(STATUS_FAIL, REASON_CONFIG, QStringLiteral("ConfigMgr"));
    failed.setSeq(loadSeq);
    h.deliver(failed, QStringLiteral("ConfigMgr"));
    // The load has failed, but the slots are already stopped, so this state accepts the live
    // button again.
    EXPECT_TRUE(h.active("playbackConfigWaiting"));
    ASSERT_TRUE(waitFor([&] { return h.m_signals.count("displayDialog") > 0; }));
    EXPECT_TRUE(h.m_signals.of("displayDialog")
                    .last()[1]
                    .toString()
                    .startsWith("The live radar configuration could not be reloaded"));

    // This time the chart goes straight to the load, with no stop requests to answer first. The
    // count of two below covers both attempts.
    h.raise("LiveControlClicked");
    ASSERT_TRUE(h.active("playbackLoadLive"));
    EXPECT_EQ(h.sentTo(h.m_config, "ConfigMgrLoadReq").size(), 2u);
    ConfigMgrLoadInd loaded;
    h.deliver(loaded, QStringLiteral("ConfigMgr"));
    EXPECT_TRUE(h.active("playbackDisabled"));
}

// Closing the console during playback resets the GUI manager: the live configuration is loaded back and
// the reset answered only once the load is; a refused load fails the reset, and the next reset, from
// error, loads it again.
TEST_F(PlaybackTest, AResetDuringPlaybackLoadsTheLiveConfigurationBeforeItAnswers) {
    const QString live = Config::getInstance()->application.radarConfigPath;
    enterReady();
    // Looks the answers up anew on each call, so that a later call also sees those that came in
    // between.
    auto resetAnswers = [&] { return h.sentTo(h.m_sys, "GuiMgrResetRsp"); };
    // The order of the rows matters: the refused load leaves the model in error, and the second
    // reset has to work from there.
    const struct {
        const char* status;
        const char* reason;
        const char* origin;
        const char* state;
    } rows[] = {{STATUS_FAIL, REASON_FILE, "ConfigMgr", "error"},
                {STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, "reset"}};
    // Counts the finished rounds. It is at once the number of loads and answers so far and the
    // index of the next one, which is why the waits are for a size above n.
    size_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        GuiMgrResetReq reset;
        h.m_sys.send(reset, QStringLiteral("GuiMgr"), quint32(0));
        ASSERT_TRUE(waitFor([&] { return h.sentTo(h.m_config, "ConfigMgrLoadReq").size() > n; }));
        // Decoded into a value before anything is answered, as its number is needed for both
        // responses below.
        const auto load = decoded<ConfigMgrLoadReq>(*h.sentTo(h.m_config, "ConfigMgrLoadReq")[n]);
        EXPECT_EQ(load.getFilePath(), live);
        EXPECT_TRUE(load.getSourcePath().isEmpty());
        EXPECT_TRUE(h.active("resetWait"));
        EXPECT_EQ(resetAnswers().size(), n) << "answered before the load";

        ConfigMgrLoadRsp other(STATUS_FAIL, REASON_CONFIG, QStringLiteral("ConfigMgr"));
        // A response with a foreign number must not end the reset, even though it reports a
        // failure.
        other.setSeq(load.getSeq() + 1);
        h.deliver(other, QStringLiteral("ConfigMgr"));
        EXPECT_TRUE(h.active("resetWait")) << "another request's answer";

        ConfigMgrLoadRsp loaded(QString::fromLatin1(row.status), QString::fromLatin1(row.reason),
                                QString::fromLatin1(row.origin));
        loaded.setSeq(load.getSeq());
        h.deliver(loaded, QStringLiteral("ConfigMgr"));
        ASSERT_TRUE(waitFor([&] { return resetAnswers().size() > n; }));
        const auto answer = decoded<GuiMgrResetRsp>(*resetAnswers()[n]);
        EXPECT_EQ(answer.getSeq(), reset.getSeq());
        // Status, reason and origin of the load's response are handed on unchanged in the answer
        // to the reset, for the refused load as well as for the successful one.
        EXPECT_EQ(answer.getStatus(), row.status);
        EXPECT_EQ(answer.getReason(), row.reason);
        EXPECT_EQ(answer.getOrigin(), row.origin);
        EXPECT_TRUE(h.active(row.state));
        ++n;
    }
    // Back in reset nothing is loaded again.
    EXPECT_EQ(h.resetReq().getStatus(), STATUS_SUCCESS);
    // n is 2 here, one load for each round, so the additional reset has requested none.
    EXPECT_EQ(h.sentTo(h.m_config, "ConfigMgrLoadReq").size(), n);
}

} // namespace
