/*
 * Exercises four radar view slots against a simulated radar manager: what a view raises, requests
 * or shows when the configuration, the operator's switches or the radar's data change. A typical
 * test sends a GUI event, waits until the resulting request has reached the slot's manager,
 * answers it, and then checks the view's members, its signals or the events received. The order
 * matters, since an answer belongs to a request that has already been made. Where nothing is
 * expected, there is no event to wait for, so a test lets the system settle and then compares
 * exactly. The live configuration is one shared object, changed in place, and an update carries a
 * copy of its former contents.
 */
#include "RadarViewTestSupport.h"

#include "common/LogCapture.h"

#include "events/ConfigMgrUpdateInd.h"
#include "events/FilterRadarSelectChangedInd.h"
#include "events/GuiGetGpsDataReq.h"
#include "events/GuiImuStartCollectReq.h"
#include "events/GuiImuStopCollectReq.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiStartReq.h"
#include "events/GuiStopReq.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrStatusEnableRsp.h"

#include "tavik.h"
#include <arlink/status_packet.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace kelda;
using namespace kelda::test;

namespace {

using View = GuiMgrRadarModel;

const QString PROGRAM_REQ = QStringLiteral("RadarMgrProgramReq");
const QString STATUS_ENABLE_REQ = QStringLiteral("RadarMgrStatusEnableReq");
const QStringList DISPLAY_EVENTS = {"GuiTrackTrailSecUpdated", "GuiClassDeclarationThresholdUpdated",
                                    "GuiClassSelectionMaskUpdated"};

// A reader with one packet not read yet, handed out by the next drain.
template <typename T> class OnePacketReader : public IPktReader<T> {
public:
    // The packet is zeroed as raw bytes, so fields a test does not set have a defined value. This
    // suits plain data structures only.
    OnePacketReader() { std::memset(&m_packet, 0, sizeof m_packet); }
    void read(uint32_t, const typename IPktReader<T>::ReadCallback& callback) override {
        // The flag is cleared before the callback runs, so a read made from inside the callback
        // finds nothing, and neither does a second drain. A test that needs another packet has to
        // build a new reader or set the flag again.
        if (m_unread) {
            m_unread = false;
            callback(m_packet);
        }
    }
    T m_packet;
    bool m_unread = true;
};

class RadarViewConfigTest : public RadarViewFixture {
protected:
    // Changes the live configuration and announces the change as the configuration manager does.
    void updateConfig(const std::function<void(Config&)>& change) {
        // The indication carries the old configuration, so the copy must be taken before the
        // change is applied. Copied afterwards, it would equal the live one and there would be no
        // difference left to report. The live object itself is modified and keeps the change for
        // later calls.
        auto before = std::make_shared<Config>(*Config::getInstance());
        change(*Config::getInstance());
        sendGui(ConfigMgrUpdateInd(before));
    }

    // The events the views raised for their own charts about `slot`, in order.
    QStringList viewEvents(int slot) {
        // Works on the events received so far, so a caller that wants one change alone must clear
        // them first. An event counts when its payload is one of the four listed indications and
        // names this slot; the result holds the event names, duplicates included.
        QStringList out;
        for (const auto& r : m_views->gui().m_received) {
            const QVariant v = r.event.data().toMap().value(QLatin1String(EVENT_DATA_KEY));
            if (guiIndication<View::GuiZoneMaskUpdated, View::GuiRadarFovSettingsUpdated,
                              View::RadarSettingsUpdated, View::RadarChannelUpdated>(v) == slot) {
                out << r.event.name();
            }
        }
        return out;
    }

    // Lists the command group of each program request this slot's manager has received, in order
    // of arrival. Repeats are kept, so a request sent twice shows up as a longer list.
    QList<int32_t> programGroups(int slot) {
        QList<int32_t> groups;
        for (const auto& r : manager(mgrName(slot)).model(0).m_received) {
            if (r.event.name() == PROGRAM_REQ) {
                groups << Event::FromVariant<RadarMgrProgramReq>(r.event).getCmdGroup();
            }
        }
        return groups;
    }

    // The group travels in the reply, so the caller states which step it answers, such as 15 first
    // and then 0 in a two-step sequence.
    void answerProgram(int slot, const QString& status, int32_t group) {
        answer(slot, PROGRAM_REQ, RadarMgrProgramRsp(status, REASON_NONE, UNSPECIFIED, group));
    }

    // Title and buttons are checked on the way while the texts are collected, so these checks also
    // run on each poll when this is called inside a wait.
    QStringList dialogs() {
        QStringList out;
        for (const GuiMgrDialogReq& d : guiEventsOf<GuiMgrDialogReq>(QStringLiteral("GuiMgrDialogReq"))) {
            EXPECT_EQ(d.getTitle(), QStringLiteral("Radar Error"));
            EXPECT_EQ(d.getButtonFlag(), 0x40400);
            out << d.getMessage();
        }
        return out;
    }

    // Takes a connected slot to scanning: the activation request must have arrived before it can
    // be answered, and the activation indication follows the answer. Both state regions are
    // awaited, as one may get there before the other. ASSERT_TRUE returns from this helper alone,
    // which is why it returns void and why a caller continues after a failure here.
    void startScanning(int slot) {
        sendGui(GuiStartReq(slot));
        ASSERT_TRUE(waitFor([&] { return requests(slot).contains(QStringLiteral("RadarMgrActivateReq")); }));
        answer(slot, QStringLiteral("RadarMgrActivateReq"), RadarMgrActivateRsp(STATUS_SUCCESS));
        indicate(slot, RadarMgrActivateInd());
        ASSERT_TRUE(waitFor([&] { return inState(slot, "scanning") && inState(slot, "started"); }));
    }
};

// Changes one thing at a time and checks both sides: the view of the changed slot raises the
// listed events in that order, and the other views raise none for theirs.
TEST_F(RadarViewConfigTest, AConfigurationUpdateRaisesWhatChangedForEachSlot) {
    struct Case {
        const char* name;
        std::function<void(Config&)> change;
        int slot;
        QStringList raised; // by the view of `slot`; the other views raise nothing for their slots
        int displayEvents;  // named display events taken by the GUI manager's chart
    };
    // The cases run on one live configuration that is not reset, so their changes add up. Each is
    // still judged alone, because the old copy is taken anew for each update. The two latitude
    // cases bracket the tolerance: a step of 4e-6 raises nothing, a step of 1e-4 does. One changed
    // display setting is expected to give 4 events and two settings 8, which fits one per setting
    // for each of the four slots.
    const Case cases[] = {
        {"label of slot 2",
         [](Config& c) { c.radars[2].general.label = QStringLiteral("North"); },
         2,
         {"GuiRadarFovSettingsUpdated"},
         0},
        {"operation mode of slot 0",
         [](Config& c) { c.radars[0].general.operationMode = 3; },
         0,
         {"GuiRadarFovSettingsUpdated", "RadarSettingsUpdated"},
         0},
        {"latitude of slot 0 within the tolerance",
         [](Config& c) { c.radars[0].physical.latitude += 4e-6f; },
         0,
         {},
         0},
        {"latitude of slot 0 beyond the tolerance",
         [](Config& c) { c.radars[0].physical.latitude += 1e-4f; },
         0,
         {"GuiRadarFovSettingsUpdated"},
         0},
        {"range of slot 1",
         [](Config& c) { c.radars[1].fov.maxRangeMeter += 10; },
         1,
         {"GuiRadarFovSettingsUpdated", "RadarSettingsUpdated"},
         0},
        {"zone mask added to slot 3",
         [](Config& c) { c.radars[3].zoneMasks.append(ZoneMaskConfig()); },
         3,
         {"GuiZoneMaskUpdated"},
         0},
        {"channel of slot 1",
         [](Config& c) { c.radars[1].channel.freqChannel = 7; },
         1,
         {"RadarChannelUpdated"},
         0},
        {"track tail", [](Config& c) { c.display.trackTailSec += 10; }, 0, {}, 4},
        {"class threshold and mask",
         [](Config& c) {
             c.display.classifier.classDeclarationThreshold += 1;
             // Flipping the lowest bit changes the mask whatever it was before, just as adding 1
             // changes the threshold, so both settings are certain to differ from the old copy.
             c.display.classifier.classSelectionMask ^= 1u;
         },
         0,
         {},
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the case with empty records; events left from the case before would otherwise
        // spoil the exact comparisons below.
        clearRequests();
        updateConfig(c.change);
        // Every view takes the indication: the raises awaited come, and after them nothing else.
        ASSERT_TRUE(waitFor([&] {
            // At least as many events are awaited, not exactly as many, so a surplus does not end
            // in a timeout but shows up in the comparisons below. A case that expects nothing
            // passes this wait at once and relies on the settling that follows.
            return viewEvents(c.slot).size() >= c.raised.size() &&
                   namedGuiEvents(DISPLAY_EVENTS).size() >= c.displayEvents;
        }));
        settle(40);
        ASSERT_TRUE(drainPostedEvents());
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(viewEvents(slot), slot == c.slot ? c.raised : QStringList()) << slot;
        }
        EXPECT_EQ(namedGuiEvents(DISPLAY_EVENTS).size(), c.displayEvents);
    }
}

TEST_F(RadarViewConfigTest, DisplaySettingsAreReloadedOnlyByConnectedViews) {
    // Set without an update indication, so the view can learn of it only by reading the
    // configuration when it connects: 20 s become 20000 ms.
    Config::getInstance()->display.trackTailSec = 20;
    connect(0);
    EXPECT_EQ(view(0).m_trackTrailMs, 20000);
    // The update is sent while the radar scans, which shows that display settings are taken over
    // then too, unlike the settings and channel changes meant for the radar.
    startScanning(0);
    updateConfig([](Config& c) {
        c.display.trackTailSec = 30;
        c.display.classifier.classDeclarationThreshold = 80;
        c.display.classifier.classSelectionMask = 0x7;
    });
    // The trail reaching 30 * 1000 = 30000 ms shows that the view has taken the update; threshold
    // and mask are read after a short settling time.
    ASSERT_TRUE(waitFor([&] { return view(0).m_trackTrailMs == 30000; }));
    settle(20);
    EXPECT_EQ(view(0).m_classDeclarationThreshold, 80);
    EXPECT_EQ(view(0).m_classSelectionMask, 0x7u);
    // A disconnected view keeps what it had; it reads the configuration when it connects.
    EXPECT_EQ(view(1).m_trackTrailMs, 20000);
    // 511 has the nine lowest bits set, so it cannot be confused with the 0x7 that the connected
    // view took over.
    EXPECT_EQ(view(1).m_classSelectionMask, 511u);
}

// Follows program requests by their command group: 1 for the channel, 0 for the settings, and on
// slot 2 a mission request, 15, ahead of group 0. On slot 2 a success on 15 leads to the list 15,
// 0, while a refusal leaves it at 15 and brings one dialog, so the second step depends on the
// first being accepted.
TEST_F(RadarViewConfigTest, SettingsAndChannelProgrammingOfBothFamilies) {
    struct Case {
        const char* name;
        int slot;
        std::function<void(Config&)> change;
        QList<int32_t> first;
        int32_t group;        // the group of the request answered
        QString status;       // its answer
        QList<int32_t> after; // every request once answered
        QStringList dialogs;
    };
    // The inner function captures the slot by value because it is stored in the case table and
    // runs long after this call has returned.
    const auto fov = [](int slot) { return [slot](Config& c) { c.radars[slot].fov.minRangeMeter += 5; }; };
    const auto channel = [](int slot) {
        return [slot](Config& c) { c.radars[slot].channel.vexilChannel += 1; };
    };
    const Case cases[] = {
        {"Talvex settings", 1, fov(1), {0}, 0, STATUS_SUCCESS, {0}, {}},
        {"Talvex settings refused",
         1,
         fov(1),
         {0},
         0,
         STATUS_FAIL,
         {0},
         {"Failed sending mission set/fov command to radar."}},
        {"Brenvo mission, then parameters", 2, fov(2), {15}, 15, STATUS_SUCCESS, {15, 0}, {}},
        {"Brenvo mission refused",
         2,
         fov(2),
         {15},
         15,
         STATUS_FAIL,
         {15},
         {"Failed sending fov command to radar."}},
        {"Talvex channel refused",
         0,
         channel(0),
         {1},
         1,
         STATUS_FAIL,
         {1},
         {"Failed sending freq/TCM/VEXIL channel command to radar."}},
        {"Brenvo channel", 2, channel(2), {1}, 1, STATUS_SUCCESS, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework prepares the fixture once for the whole test, so it is rebuilt by hand
        // here. Without this, requests, dialogs and configuration changes of one case would carry
        // over into the next. The framework's own teardown then ends the last case.
        TearDown();
        SetUp();
        connect(c.slot);
        updateConfig(c.change);
        ASSERT_TRUE(waitFor([&] { return programGroups(c.slot).size() == c.first.size(); }));
        EXPECT_EQ(programGroups(c.slot), c.first);
        // The view keeps the sequence number it awaits in separate places for channel and
        // settings; groups 0 and 15 share the settings one. The number stored there must be that
        // of the request just sent, or the reply could not be matched to it.
        const int slotIndex = c.group == 1 ? View::SEQ_CHANNEL : View::SEQ_SETTINGS;
        EXPECT_EQ(lastRequest(c.slot, PROGRAM_REQ).getSeq(), view(c.slot).m_pendingSeq[size_t(slotIndex)]);
        answerProgram(c.slot, c.status, c.group);
        // For a refused request the list keeps its length, so this wait is over at once. A request
        // wrongly sent afterwards is caught by the exact comparison after the settling time.
        ASSERT_TRUE(waitFor([&] { return programGroups(c.slot).size() == c.after.size(); }));
        if (c.after.size() > c.first.size()) {
            // The parameters' own "SUCCESS" ends the sequence.
            answerProgram(c.slot, STATUS_SUCCESS, 0);
        }
        ASSERT_TRUE(waitFor([&] { return dialogs().size() >= c.dialogs.size(); }));
        settle(40);
        EXPECT_EQ(programGroups(c.slot), c.after);
        EXPECT_EQ(dialogs(), c.dialogs);
    }
}

// A settings or channel change made while the streams run is never sent to the radar, not even once it
// has stopped; the same change made after the stop is.
TEST_F(RadarViewConfigTest, AChangeMadeWhileScanningIsNeverSentToTheRadar) {
    connect(1);
    startScanning(1);
    // One change for each kind of request: the range would lead to group 0 and the channel to
    // group 1, so an empty list covers both.
    updateConfig([](Config& c) { c.radars[1].fov.minRangeMeter += 5; });
    updateConfig([](Config& c) { c.radars[1].channel.tcmChannel += 1; });
    settle(40);
    EXPECT_TRUE(programGroups(1).isEmpty());

    // The stop goes step by step: the streams are disabled and answered first, and then the
    // deactivation is requested. Each wait makes sure the request is there before its answer is
    // sent.
    sendGui(GuiStopReq(1));
    ASSERT_TRUE(waitFor([&] { return requests(1).contains(QStringLiteral("RadarMgrStatusRecDisableReq")); }));
    answerDisables(1);
    ASSERT_TRUE(waitFor([&] { return requests(1).contains(QStringLiteral("RadarMgrDeactivateReq")); }));
    answer(1, QStringLiteral("RadarMgrDeactivateReq"), RadarMgrDeactivateRsp(STATUS_SUCCESS));
    ASSERT_TRUE(waitFor([&] { return inState(1, "idle") && inState(1, "cmdIdle"); }));
    // Back in idle, the radar could be programmed again, so a change that had merely been put off
    // would be sent now. The settling time gives it the chance to appear before the list is
    // checked.
    settle(40);
    EXPECT_TRUE(programGroups(1).isEmpty());

    // Adds to the channel once more, so the value differs from the earlier, unsent change. Just
    // one request of group 1 is expected, and none of group 0 for the range changed during
    // scanning.
    updateConfig([](Config& c) { c.radars[1].channel.tcmChannel += 1; });
    ASSERT_TRUE(waitFor([&] { return programGroups(1).size() == 1; }));
    EXPECT_EQ(programGroups(1), QList<int32_t>{1});
}

// The status stream's answer is taken while the command region is idle, into the reader of the family.
TEST_F(RadarViewConfigTest, TheStatusStreamReplyIsTakenWhileTheCommandRegionIsIdle) {
    IdleReader<arlink::status_packet> status;
    IdleReader<::status_packet_t> orvStatus;
    // Slots 0 and 2 stand for the two packet types. The reply for slot 2 passes its reader as the
    // last argument with a null before it; the reply for slot 0 passes the other type in that
    // earlier place.
    for (int slot : {0, 2}) {
        SCOPED_TRACE(slot);
        connect(slot);
        answer(slot, STATUS_ENABLE_REQ,
               slot == 2
                   ? RadarMgrStatusEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 2, nullptr, &orvStatus)
                   : RadarMgrStatusEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 2, &status));
        ASSERT_TRUE(waitFor(
            [&] { return view(slot).m_statusReader.isHeld() || view(slot).m_orvStatusReader.isHeld(); }));
        if (slot == 2) {
            EXPECT_EQ(view(2).m_orvStatusReader.reader, &orvStatus);
            EXPECT_FALSE(view(2).m_statusReader.isHeld());
        } else {
            EXPECT_EQ(view(0).m_statusReader.reader, &status);
            // The id is the 2 given in the reply. The view has to keep it along with the reader,
            // as later data indications name the stream by its id.
            EXPECT_EQ(view(0).m_statusReader.id, 2u);
        }
    }
}

// The operator may start before the manager has opened the status stream (a slow link takes seconds): its
// answer, held back here until the start is under way or done, is still taken, and the radar's status
// reaches the toolbar.
TEST_F(RadarViewConfigTest, AStatusStreamAnsweredAfterTheStartIsTakenAndItsTextsArrive) {
    struct Case {
        const char* name;
        int slot;
        bool started; // the answer comes once the radar has started, else while its activation is awaited
    };
    const Case cases[] = {
        {"Talvex, while activating", 0, false}, {"Miraxa, while activating", 1, false},
        {"Talvex, once started", 3, true},      {"Brenvo, while activating", 2, false},
        {"Brenvo, once started", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Fresh readers for each case, since a reader hands out its packet once. Both packet types
        // get 12.5, a value that a float holds exactly, under their different field names.
        OnePacketReader<arlink::status_packet> status;
        status.m_packet.search_fps = 12.5f;
        OnePacketReader<::status_packet_t> orvStatus;
        orvStatus.m_packet.fps = 12.5f;
        connect(c.slot);
        if (c.started) {
            startScanning(c.slot);
        } else {
            // The activation request is left unanswered, so the command region is still waiting
            // for that reply when the status stream's answer comes in.
            sendGui(GuiStartReq(c.slot));
            ASSERT_TRUE(waitFor([&] { return inState(c.slot, "cmdResponseWait"); }));
        }

        answer(c.slot, STATUS_ENABLE_REQ,
               c.slot == 2
                   ? RadarMgrStatusEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 7, nullptr, &orvStatus)
                   : RadarMgrStatusEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 7, &status));
        View& v = view(c.slot);
        ASSERT_TRUE(waitFor([&] { return v.m_statusReader.isHeld() || v.m_orvStatusReader.isHeld(); }));
        // The packet type of the slot decides which of the two readers is set: slot 2 must hold
        // the second and the other slots must not.
        EXPECT_EQ(v.m_orvStatusReader.isHeld(), c.slot == 2);
        EXPECT_EQ(c.slot == 2 ? v.m_orvStatusReader.id : v.m_statusReader.id, 7u);

        QSignalSpy line(&v, &View::statusData);
        // The 7 matches the id from the reply. This indication makes the view drain its reader,
        // and the single packet in it becomes the text checked below, the signal's third argument.
        indicate(c.slot, RadarMgrStatusDataInd(QStringLiteral("GuiMgr"), 7));
        ASSERT_TRUE(waitFor([&] { return !line.isEmpty(); }));
        EXPECT_EQ(line.first().at(2).toString(), QStringLiteral("12.5 fps)"));
    }
}

// An answer to the status stream that is not the one awaited, or comes after its connection has ended,
// sets no reader and leaves one warning.
TEST_F(RadarViewConfigTest, AStatusStreamAnswerNotAwaitedIsDroppedWithAWarning) {
    test::LogCapture log;
    IdleReader<arlink::status_packet> status;
    // Counts the captured lines that start as warnings and name this reply with index 0. The
    // brackets are escaped because they would otherwise form a character class.
    const auto warnings = [&] {
        return log.lines()
            .filter(QRegularExpression(QStringLiteral("^WARN : .*RadarMgrStatusEnableRsp\\[0\\]")))
            .size();
    };
    // Sent straight through the broker so that the test can choose the sequence number, which both
    // halves of this test depend on.
    const auto reply = [&](uint32_t seq) {
        RadarMgrStatusEnableRsp rsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 7, &status);
        EventBroker::getInstance().send(rsp, QStringLiteral("GuiMgr"), mgrName(0), seq);
    };
    connect(0);
    // Remembered while the connection stands. The first reply is off by 100 and matches nothing;
    // the second carries the right number but arrives once the connection is lost, so a matching
    // number alone is not enough.
    const uint32_t seq = lastRequest(0, STATUS_ENABLE_REQ).getSeq();
    reply(seq + 100);
    ASSERT_TRUE(waitFor([&] { return warnings() == 1; }));

    indicate(0, RadarMgrConnLostInd());
    ASSERT_TRUE(waitFor([&] { return inState(0, "error"); }));
    reply(seq);
    ASSERT_TRUE(waitFor([&] { return warnings() == 2; }));
    // The count has already reached 2, so the pause serves to reveal a third warning, should one
    // reply be reported twice.
    settle(30);
    EXPECT_EQ(warnings(), 2);
    EXPECT_FALSE(view(0).m_statusReader.isHeld());
}

TEST_F(RadarViewConfigTest, PitchAndRollOfATalvexRadarAreTheMeansOfTheCollectedSamples) {
    connect(0);
    auto answers = [&] { return guiEventsOf<GuiImuDataInd>(QStringLiteral("GuiImuDataInd")); };
    // A window in which no status packet came, and one in which every attitude was corrupt: neither
    // measured anything, so neither may answer with the 0 and 0 of a level radar.
    arlink::status_packet corrupt;
    // All fields are zeroed first, so the attitude is the one thing wrong with this packet: a
    // single component that is not a number spoils the whole quaternion.
    std::memset(&corrupt, 0, sizeof corrupt);
    corrupt.quaternion[1] = NAN;
    corrupt.quaternion[3] = 1.0f;
    for (int packets : {0, 3}) {
        SCOPED_TRACE(packets);
        const size_t before = answers().size();
        sendGui(GuiImuStartCollectReq(0));
        // The samples below are handed directly to the view, past the event queue, so collecting
        // must have begun before they come or they would be ignored.
        ASSERT_TRUE(waitFor([&] { return view(0).m_imuCollecting; }));
        for (int i = 0; i < packets; ++i) {
            view(0).statusTextArlink(0, corrupt);
        }
        sendGui(GuiImuStopCollectReq(0));
        // Each stop must bring one more answer, even when there is nothing to report; the answer
        // then says that it has no attitude and carries NaN in both angles.
        ASSERT_TRUE(waitFor([&] { return answers().size() == before + 1; }));
        EXPECT_FALSE(answers().back().hasAttitude());
        EXPECT_TRUE(std::isnan(answers().back().getPitch()));
        EXPECT_TRUE(std::isnan(answers().back().getRoll()));
    }

    sendGui(GuiImuStartCollectReq(0));
    ASSERT_TRUE(waitFor([&] { return view(0).m_imuCollecting; }));
    // The expected means are (1 + 2 + 6) / 3 = 3 for pitch and (-2 - 4 + 3) / 3 = -1 for roll.
    // Were the corrupt packet counted as a zero sample, the divisor would be 4 and the pitch 2.25.
    view(0).addImuSample(1.0f, -2.0f);
    view(0).statusTextArlink(0, corrupt); // left out of the means
    view(0).addImuSample(2.0f, -4.0f);
    view(0).addImuSample(6.0f, 3.0f);
    sendGui(GuiImuStopCollectReq(0));
    // Two answers came from the empty windows above, so this one is the third, at index 2.
    ASSERT_TRUE(waitFor([&] { return answers().size() == 3; }));
    const GuiImuDataInd ind = answers()[2];
    EXPECT_EQ(ind.getIndex(), 0);
    EXPECT_FLOAT_EQ(ind.getPitch(), 3.0f);
    EXPECT_FLOAT_EQ(ind.getRoll(), -1.0f);
    // Samples after the stop change nothing.
    view(0).addImuSample(100.0f, 100.0f);
    EXPECT_FLOAT_EQ(view(0).m_imuPitch, 3.0f);
}

TEST_F(RadarViewConfigTest, ABrenvoRadarAnswersPositionRequestsFromTheLastInsRecordOfItsConnection) {
    // A request to a view that is not connected gets no answer at all, which differs from the
    // answer without a position given once it is connected.
    sendGui(GuiGetGpsDataReq(2));
    settle(30);
    EXPECT_TRUE(guiEventsOf<GuiGpsDataInd>(QStringLiteral("GuiGpsDataInd")).empty()); // not connected

    auto gpsAnswers = [&] { return guiEventsOf<GuiGpsDataInd>(QStringLiteral("GuiGpsDataInd")); };
    auto imuAnswers = [&] { return guiEventsOf<GuiImuDataInd>(QStringLiteral("GuiImuDataInd")); };
    // No record yet on this connection (a failed poll is none either): no position and no attitude,
    // rather than the zero record read as a radar at 0, 0 standing level.
    auto expectNoValue = [&](size_t answered) {
        // The argument counts the answers since the start of the test, so it rises by one with
        // each round of requests: 1 here at first, 2 after the good record and 3 after the
        // reconnection.
        sendGui(GuiGetGpsDataReq(2));
        sendGui(GuiImuStartCollectReq(2));
        ASSERT_TRUE(
            waitFor([&] { return gpsAnswers().size() == answered && imuAnswers().size() == answered; }));
        EXPECT_FALSE(gpsAnswers().back().hasPosition());
        EXPECT_FALSE(gpsAnswers().back().getCoordinate().isValid());
        EXPECT_TRUE(std::isnan(gpsAnswers().back().getHeading()));
        EXPECT_FALSE(imuAnswers().back().hasAttitude());
    };
    connect(2);
    // The last argument marks the poll as failed, so the empty record that comes with it must not
    // be stored.
    indicate(2, RadarMgrInsDataInd(QStringLiteral("GuiMgr"), InsData(), true));
    expectNoValue(1);

    InsData ins;
    ins.latitude = 48.5;
    ins.longitude = 9.25;
    ins.altitude = 410.0;
    ins.yaw = 271.5f;
    ins.pitch = 1.5f;
    ins.roll = -0.5f;
    indicate(2, RadarMgrInsDataInd(QStringLiteral("GuiMgr"), ins));
    // A failed poll keeps the last good record.
    indicate(2, RadarMgrInsDataInd(QStringLiteral("GuiMgr"), InsData(), true));
    sendGui(GuiGetGpsDataReq(2));
    // This radar's attitude comes from the stored record, so the start request is answered
    // directly, with no stop request and no averaging. The view must therefore not be left
    // collecting.
    sendGui(GuiImuStartCollectReq(2));
    ASSERT_TRUE(waitFor([&] { return gpsAnswers().size() == 2 && imuAnswers().size() == 2; }));
    const GuiGpsDataInd gps = gpsAnswers()[1];
    EXPECT_EQ(gps.getCoordinate(), QGeoCoordinate(48.5, 9.25, 410.0));
    EXPECT_FLOAT_EQ(gps.getHeading(), 271.5f);
    const GuiImuDataInd imu = imuAnswers()[1];
    EXPECT_FLOAT_EQ(imu.getPitch(), 1.5f);
    EXPECT_FLOAT_EQ(imu.getRoll(), -0.5f);
    EXPECT_FALSE(view(2).m_imuCollecting);

    // A new connection does not answer with the record of the one before.
    indicate(2, RadarMgrConnLostInd());
    ASSERT_TRUE(waitFor([&] { return inState(2, "error"); }));
    // The connection is announced directly, without a new request from the operator. Waiting for
    // both regions to be idle makes sure the view has entered the connected state before it is
    // asked again.
    indicate(2, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                                   std::make_shared<RadarInfo>(true)));
    ASSERT_TRUE(waitFor([&] { return inState(2, "idle") && inState(2, "cmdIdle"); }));
    expectNoValue(3);
}

TEST_F(RadarViewConfigTest, DisplaySwitchesToggleEverywhereAndShowOnlyWhileConnected) {
    QSignalSpy zones(&view(0), &View::guiCalculateZoneMask);
    QSignalSpy fov(&view(0), &View::guiDisplayFov);
    // The switches are toggles: two raises bring the zone masks back to off, while one raise
    // leaves the field of view on. The views follow them while disconnected but emit no drawing
    // signal.
    m_views->raise(QStringLiteral("ZoneMaskSelectChanged"));
    m_views->raise(QStringLiteral("ZoneMaskSelectChanged"));
    m_views->raise(QStringLiteral("ShowFovSelectChanged"));
    sendGui(FilterRadarSelectChangedInd(1));
    settle(30);
    EXPECT_FALSE(view(0).m_zoneMaskSelected);
    EXPECT_TRUE(zones.isEmpty());
    EXPECT_TRUE(fov.isEmpty());
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(view(slot).m_showFovSelected);
        // The filter selection names one slot, so it is true for slot 1 and false for the other
        // three.
        EXPECT_EQ(view(slot).m_filterRadarSelected, slot == 1);
    }

    connect(0);
    // Entering connected draws the field of view as its switch stands.
    ASSERT_EQ(fov.size(), 1);
    EXPECT_TRUE(fov.at(0).at(0).toBool());
    // Drops what connecting emitted, so that the counts below belong to the three toggles alone.
    fov.clear();
    zones.clear();
    m_views->raise(QStringLiteral("ShowFovSelectChanged"));
    m_views->raise(QStringLiteral("ZoneMaskSelectChanged"));
    m_views->raise(QStringLiteral("ZoneMaskSelectChanged"));
    ASSERT_TRUE(waitFor([&] { return zones.size() == 2; }));
    EXPECT_EQ(zones.at(0).at(0).toBool(), true);
    EXPECT_EQ(zones.at(1).at(0).toBool(), false);
    // No wait of its own: this toggle was raised ahead of the two zone mask toggles whose signals
    // have just been awaited.
    ASSERT_EQ(fov.size(), 1);
    EXPECT_FALSE(fov.at(0).at(0).toBool());
}

// The aim-assist line: 10 km from the radar along its heading, drawn on connect with the switch on, when
// the switch is ticked while connected, and again after the field of view changed.
TEST_F(RadarViewConfigTest, TheAimAssistLineIsDrawnOnConnectOnTickingAndAfterAFieldOfViewChange) {
    struct Shown {
        bool show;
        double heading; // of the line, degrees
    };
    // The last line a view drew or hid.
    const auto last = [](const QSignalSpy& spy) {
        // Taking the last entry of an empty list is not allowed, so this is reported as a failure
        // and a hidden line returned. ASSERT macros cannot be used here, since the lambda returns
        // a value.
        if (spy.isEmpty()) {
            ADD_FAILURE() << "no aim-assist line drawn or hidden";
            return Shown{false, 0.0};
        }
        const QList<QVariant> args = spy.last();
        // The signal carries a show flag and a list of four numbers: latitude and longitude of the
        // start, then of the end. The list is empty when the line is hidden.
        const QVariantList line = args.at(1).toList();
        if (!args.at(0).toBool()) {
            EXPECT_TRUE(line.isEmpty());
            return Shown{false, 0.0};
        }
        EXPECT_EQ(line.size(), 4);
        // value() yields a default for a missing index, so a list that is too short leads to
        // failed expectations and not to an access out of range.
        const QGeoCoordinate from(line.value(0).toDouble(), line.value(1).toDouble());
        const QGeoCoordinate to(line.value(2).toDouble(), line.value(3).toDouble());
        EXPECT_NEAR(from.distanceTo(to), 10000.0, 1.0);
        return Shown{true, from.azimuthTo(to)};
    };
    Config* config = Config::getInstance();
    for (int slot : {0, 1, 2}) {
        // Written before connecting and without an indication, because the line drawn on
        // connecting takes its position and heading from the configuration.
        config->radars[slot].physical.latitude = 48.1f;
        config->radars[slot].physical.longitude = 11.5f;
        config->radars[slot].physical.headingDegree = 40.0f;
    }
    QSignalSpy talvex(&view(0), &View::guiDisplayAimAssist);
    QSignalSpy miraxa(&view(1), &View::guiDisplayAimAssist);
    QSignalSpy brenvo(&view(2), &View::guiDisplayAimAssist);
    m_views->raise(QStringLiteral("AimAssistSelectChanged"));
    settle(30);
    EXPECT_TRUE(talvex.isEmpty()) << "nothing to draw while disconnected";

    for (int slot : {0, 1, 2}) {
        connect(slot);
    }
    for (const QSignalSpy* spy : {&talvex, &miraxa, &brenvo}) {
        const Shown line = last(*spy);
        EXPECT_TRUE(line.show);
        EXPECT_NEAR(line.heading, 40.0, 0.5);
    }

    m_views->raise(QStringLiteral("AimAssistSelectChanged"));
    // Asking for the last line is possible in these waits because connecting has already left an
    // entry in the spy.
    ASSERT_TRUE(waitFor([&] { return !last(talvex).show; }));
    m_views->raise(QStringLiteral("AimAssistSelectChanged"));
    ASSERT_TRUE(waitFor([&] { return last(talvex).show; }));
    EXPECT_NEAR(last(talvex).heading, 40.0, 0.5);

    // A new heading of slot 0: its line is hidden and drawn again along it.
    talvex.clear();
    updateConfig([](Config& c) { c.radars[0].physical.headingDegree = 100.0f; });
    // The spy has just been cleared, and asking for the last line of an empty one would record a
    // failure, so this wait counts signals. The last two must be a hide followed by a draw, which
    // keeps the old line at 40 degrees from staying beside the new one at 100.
    ASSERT_TRUE(waitFor([&] { return talvex.size() >= 2; }));
    EXPECT_FALSE(talvex.at(talvex.size() - 2).at(0).toBool());
    EXPECT_TRUE(last(talvex).show);
    EXPECT_NEAR(last(talvex).heading, 100.0, 0.5);
}

TEST_F(RadarViewConfigTest, ARadarWithoutZoneMasksNeverShowsThemAndDisablesZoneEditing) {
    auto info = std::make_shared<RadarInfo>(false);
    info->m_capabilityOption.m_zoneMask = false;
    // Switched on before connecting, so that the missing capability, and not the switch, is what
    // keeps the masks hidden.
    m_views->raise(QStringLiteral("ZoneMaskSelectChanged"));
    QSignalSpy zones(&view(3), &View::guiCalculateZoneMask);
    // The connection is made step by step in place of the usual helper, because the indication has
    // to carry this radar's own capabilities.
    sendGui(GuiConnectReq(3));
    ASSERT_TRUE(waitFor([&] { return requests(3).contains(QStringLiteral("RadarMgrConnectReq")); }));
    indicate(3, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED, info));
    ASSERT_TRUE(waitFor([&] { return inState(3, "idle"); }));
    updateConfig([](Config& c) { c.radars[3].zoneMasks.append(ZoneMaskConfig()); });
    ASSERT_TRUE(waitFor([&] { return !namedGuiEvents({"GuiZoneEnable", "GuiZoneDisable"}).isEmpty(); }));
    settle(40);
    // Signals that hide the masks are allowed, in whatever number; a signal that shows them is
    // not, even though the switch is on and a mask has just been added.
    for (const QList<QVariant>& emitted : zones) {
        EXPECT_FALSE(emitted.at(0).toBool());
    }
    // Zone editing is disabled once, and the added mask does not cause a second event. That makes
    // the event after the disconnection the second in the list.
    EXPECT_EQ(namedGuiEvents({"GuiZoneEnable", "GuiZoneDisable"}), QStringList{"GuiZoneDisable"});
    // Leaving connected allows zone editing again.
    indicate(3, RadarMgrDisconnectInd());
    ASSERT_TRUE(waitFor([&] { return namedGuiEvents({"GuiZoneEnable", "GuiZoneDisable"}).size() == 2; }));
    EXPECT_EQ(namedGuiEvents({"GuiZoneEnable", "GuiZoneDisable"}),
              (QStringList{"GuiZoneDisable", "GuiZoneEnable"}));
}

} // namespace
