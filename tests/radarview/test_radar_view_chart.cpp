/*
 * Exercises one radar slot's state machine from both sides: a test sends GUI requests, plays the
 * radar manager by answering requests or sending indications, and then compares states, requests
 * sent and GUI events. Each slot is watched through a connection or scanning state ("idle",
 * "scanning") and a command state ("cmdIdle", "started") that move separately, so many waits name
 * both. The usual path is connect, start, enable answers, stop, disable answers, deactivation. A
 * request must have been recorded before it is answered, because replies are matched by sequence
 * number. Checks that nothing happened rest on a settle() beforehand.
 */
#include "RadarViewTestSupport.h"

#include "events/GuiDisconnectReq.h"
#include "events/GuiStartReq.h"
#include "events/GuiStopReq.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDetDataInd.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "events/RadarMgrKinemDisableReq.h"
#include "events/RadarMgrKinemDisableRsp.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasDataInd.h"
#include "events/RadarMgrMeasDisableReq.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableRsp.h"

#include "tavik.h"

#include <functional>

using namespace kelda;
using namespace kelda::test;

namespace {

// Requests are compared as text with what the managers recorded, so a renamed event shows up as a
// failing wait or comparison at run time, not as a build error.
const QString CONNECT_REQ = QStringLiteral("RadarMgrConnectReq");
const QString DISCONNECT_REQ = QStringLiteral("RadarMgrDisconnectReq");
const QString ACTIVATE_REQ = QStringLiteral("RadarMgrActivateReq");
const QString DEACTIVATE_REQ = QStringLiteral("RadarMgrDeactivateReq");
const QString STATUS_ENABLE_REQ = QStringLiteral("RadarMgrStatusEnableReq");

// The readers are members because the enable answers carry plain pointers to them and the view
// holds on to those pointers while it scans. Calling TearDown() and SetUp() inside a test does not
// rebuild them, so what a reader has recorded carries over from one table row to the next.
class RadarViewChartTest : public RadarViewFixture {
protected:
    // Readers the fake managers hand out.
    IdleReader<arlink::track_packet_extended> m_track;
    IdleReader<arlink::meas_packet> m_meas;
    IdleReader<arlink::detection_packet> m_det;
    IdleReader<::track_packet_t> m_orvTrack;
    IdleReader<::measurement_packet_t> m_orvMeas;
    IdleReader<::detection_packet_t> m_orvDet;
    IdleReader<::kinematics_packet_t> m_orvKinem;

    // Starts a connected slot: activation, then every enable request answered with reader id 3 (track),
    // 4 (measurement), 5 (detection), 6 (kinematics).
    void start(int slot) {
        // Without this, an activation request left from an earlier start would satisfy the wait
        // below at once, and the answer could go out before the new request exists.
        clearRequests();
        sendGui(GuiStartReq(slot));
        ASSERT_TRUE(waitFor([&] { return requests(slot).contains(ACTIVATE_REQ); }));
        // It is the indication that brings the slot to "started"; several tests below send it
        // without this answer. Both are sent here to play a complete, successful activation.
        answer(slot, ACTIVATE_REQ, RadarMgrActivateRsp(STATUS_SUCCESS));
        indicate(slot, RadarMgrActivateInd());
        // Both states have to follow the activation. A failed assertion leaves only this helper,
        // and the calling test goes on with its next statement.
        ASSERT_TRUE(waitFor([&] { return inState(slot, "scanning") && inState(slot, "started"); }));
        // answerEnables() looks at the recorded requests just once, so the enable requests need
        // time to arrive first.
        settle(20);
        answerEnables(slot);
    }

    void answerEnables(int slot) {
        // Slot 2 plays the second radar family: its answers pass nullptr for the first reader
        // argument and put the family's own reader in the next one. The other slots fill only the
        // first.
        const bool orv = slot == 2;
        // This is a snapshot: an enable request that arrives after this line stays unanswered.
        // Checking each name against it lets one helper serve any stream configuration.
        const QStringList sent = requests(slot);
        if (sent.contains(QStringLiteral("RadarMgrTrackEnableReq"))) {
            answer(slot, QStringLiteral("RadarMgrTrackEnableReq"),
                   orv ? RadarMgrTrackEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 3, nullptr,
                                                &m_orvTrack)
                       : RadarMgrTrackEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 3, &m_track));
        }
        if (sent.contains(QStringLiteral("RadarMgrMeasEnableReq"))) {
            answer(
                slot, QStringLiteral("RadarMgrMeasEnableReq"),
                orv ? RadarMgrMeasEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 4, nullptr, &m_orvMeas)
                    : RadarMgrMeasEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 4, &m_meas));
        }
        if (sent.contains(QStringLiteral("RadarMgrDetEnableReq"))) {
            answer(slot, QStringLiteral("RadarMgrDetEnableReq"),
                   orv ? RadarMgrDetEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 5, nullptr, &m_orvDet)
                       : RadarMgrDetEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 5, &m_det));
        }
        // No choice of family is needed here, since a kinematics enable is expected from slot 2
        // alone; slot 1 does not send one even with the kinematics flag set.
        if (sent.contains(QStringLiteral("RadarMgrKinemEnableReq"))) {
            answer(slot, QStringLiteral("RadarMgrKinemEnableReq"),
                   RadarMgrKinemEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 6, &m_orvKinem));
        }
        // Recording the status stream hands out no reader, so the answer carries only its status.
        if (sent.contains(QStringLiteral("RadarMgrStatusRecEnableReq"))) {
            answer(slot, QStringLiteral("RadarMgrStatusRecEnableReq"),
                   RadarMgrStatusRecEnableRsp(STATUS_SUCCESS));
        }
        // Gives the view time to store the readers before the caller looks at them or sends a
        // stop.
        settle(20);
    }
};

TEST_F(RadarViewChartTest, AFreshViewHasTheDocumentedDefaultsAndOnlyItsOwnManagers) {
    GuiMgrRadarModel& v = view(2);
    EXPECT_EQ(v.property("id").toString(), QStringLiteral("GuiMgr"));
    EXPECT_EQ(v.property("dv").toDouble(), 0.0);
    EXPECT_EQ(v.property("nVelocities").toInt(), 0);
    EXPECT_TRUE(v.property("zoneHardOption").toBool());
    EXPECT_EQ(v.property("trackFilterConf").toInt(), 5);
    EXPECT_EQ(v.property("trackFilterAglMin").toDouble(), 30.0);
    EXPECT_EQ(v.property("trackFilterAglMax").toDouble(), 10000.0);
    EXPECT_EQ(v.property("trackFilterVelMin").toFloat(), 0.0f);
    EXPECT_EQ(v.property("trackFilterVelMax").toFloat(), 100.0f);
    EXPECT_EQ(v.property("trackFilterRcsMin").toFloat(), -25.0f);
    EXPECT_EQ(v.property("trackFilterRcsMax").toFloat(), -5.0f);

    // A filter property only stores; confidence is clamped to its byte.
    EXPECT_TRUE(v.setProperty("trackFilterConf", 300));
    // The value is limited, not cut down to its low byte: 300 becomes 255 and not 44, and -4
    // becomes 0 and not 252.
    EXPECT_EQ(v.property("trackFilterConf").toInt(), 255);
    EXPECT_TRUE(v.setProperty("trackFilterConf", -4));
    EXPECT_EQ(v.property("trackFilterConf").toInt(), 0);

    struct Case {
        const char* sender;
        bool own;
    };
    // Slot 2 accepts exactly two names, one for each family. The near misses each rule out a
    // looser comparison: "RadarMgr12" one that checks only the ending, "RadarMgr2x" one that
    // checks only the beginning, and "RadarMgr02" one that converts the digits to a number.
    const Case cases[] = {{"RadarMgr2", true},     {"RadarOrvMgr2", true}, {"RadarMgr12", false},
                          {"RadarOrvMgr1", false}, {"RadarOrvMgr", false}, {"RadarMgr", false},
                          {"GuiMgr", false},       {"RadarMgr02", false},  {"RadarMgr2x", false},
                          {"PlaybackMgr2", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(v.isOwnManager(QString::fromLatin1(c.sender)), c.own) << c.sender;
    }
}

TEST_F(RadarViewChartTest, ClearMapKeepsDetectionsAndLeavingConnectedEmptiesEveryPointModel) {
    GuiMgrRadarModel& v = view(0);
    EXPECT_EQ(v.property("trackModel").value<TrackModel*>(), v.m_trackModel.get());
    EXPECT_EQ(v.property("zoneMaskModel").value<ZoneMaskModel*>(), v.m_zoneMaskModel.get());
    // Both properties have the same type, so a getter returning the wrong model would still
    // compile; only comparing the pointers tells them apart.
    EXPECT_NE(v.property("detModel").value<MeasModel*>(), v.property("measModel").value<MeasModel*>());
    // Puts one point into a model as a packet of its own. The record can stay zero-filled because
    // the test asks only whether the row is in use, never what it contains.
    const auto addPoint = [](MeasModel& model) {
        const measurement_packet_t record{};
        model.startPacket();
        model.addMeasurement(record, QGeoCoordinate(48.0, 9.0, 400.0));
        model.notifyRows(0);
    };
    // Asks row 0 for its in-use flag instead of counting rows, so the check holds whether clearing
    // removes a row or merely marks it free.
    const auto shown = [](MeasModel& model) {
        return model.data(model.index(0), MeasModel::IsInUseRole).toBool();
    };
    addPoint(*v.m_measModel);
    addPoint(*v.m_detModel);
    ASSERT_TRUE(shown(*v.m_measModel));
    // The call goes by name through the meta-object, so clearMap must remain invokable; if the
    // name were not found, nothing would run and the next check would fail.
    QMetaObject::invokeMethod(&v, "clearMap");
    EXPECT_FALSE(shown(*v.m_measModel));
    EXPECT_TRUE(shown(*v.m_detModel));

    connect(0);
    // The point is added after the connect, so that only the disconnect that follows can account
    // for its disappearance.
    addPoint(*v.m_detModel);
    indicate(0, RadarMgrDisconnectInd());
    ASSERT_TRUE(waitFor([&] { return inState(0, "disconnected"); }));
    EXPECT_FALSE(shown(*v.m_detModel));
}

TEST_F(RadarViewChartTest, ConnectReachesOnlyItsSlotAndTalksToTheManagerOfTheSlotsFamily) {
    struct Case {
        int slot;
        const char* manager;
    };
    // The second pass runs on the same fixture without a restart, so slot 1 is still connected
    // while slot 2 is tested.
    for (const Case c : {Case{1, "RadarMgr1"}, Case{2, "RadarOrvMgr2"}}) {
        SCOPED_TRACE(c.manager);
        clearRequests();
        sendGui(GuiConnectReq(c.slot));
        ASSERT_TRUE(waitFor([&] { return inState(c.slot, "responseWait"); }));
        for (int other = 0; other < 4; ++other) {
            // Slot 1 is left out in both passes: it is the slot under test in the first and stays
            // connected from it in the second.
            if (other != c.slot && other != 1) {
                EXPECT_TRUE(inState(other, "disconnected")) << other;
            }
        }
        // The requests are looked up by manager name, not by slot, which also proves that slot 2
        // addresses the manager of the other family.
        ASSERT_TRUE(waitFor([&] { return !requests(QString::fromLatin1(c.manager)).isEmpty(); }));
        EXPECT_EQ(requests(QString::fromLatin1(c.manager)), QStringList{CONNECT_REQ});
        const Event req = lastRequest(c.slot, CONNECT_REQ);
        EXPECT_EQ(req.getSender(), QStringLiteral("GuiMgr"));
        // The number sent has to be the one the view keeps as pending, because a reply with a
        // different number is ignored.
        EXPECT_EQ(req.getSeq(), view(c.slot).m_pendingSeq[GuiMgrRadarModel::SEQ_MAIN]);

        // "PROGRESS" only waits; the indication connects.
        answer(c.slot, CONNECT_REQ, RadarMgrConnectRsp(STATUS_PROGRESS));
        settle();
        EXPECT_TRUE(inState(c.slot, "responseWait"));
        // The flag follows the slot's family, true for slot 2 and false for slot 1.
        auto info = std::make_shared<RadarInfo>(c.slot == 2);
        info->m_dV = 0.25f;
        info->m_nVelocities = 64;
        // The spy must exist before the indication is sent, or it could miss the signal. Exactly
        // one emission is expected, carrying the 0.25 set above.
        QSignalSpy dv(&view(c.slot), &GuiMgrRadarModel::dvChanged);
        indicate(c.slot, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED, info));
        ASSERT_TRUE(waitFor([&] { return inState(c.slot, "idle") && inState(c.slot, "cmdIdle"); }));
        EXPECT_EQ(view(c.slot).getRadarInfo(), info);
        EXPECT_EQ(view(c.slot).property("nVelocities").toInt(), 64);
        ASSERT_EQ(dv.size(), 1);
        EXPECT_FLOAT_EQ(dv.at(0).at(0).toFloat(), 0.25f);
        EXPECT_GUI(c.slot, QStringList{QStringLiteral("GuiRadarConnectedInd")});
        // The status stream is asked for at once, under its own number.
        ASSERT_TRUE(waitFor([&] { return requests(c.slot).contains(STATUS_ENABLE_REQ); }));
        // The status request has its own pending number, so it can be outstanding without
        // disturbing the reply matching of the main connect and disconnect requests.
        EXPECT_EQ(lastRequest(c.slot, STATUS_ENABLE_REQ).getSeq(),
                  view(c.slot).m_pendingSeq[GuiMgrRadarModel::SEQ_STATUS]);
    }
}

TEST_F(RadarViewChartTest, AnUnansweredConnectEndsInErrorAndTheManagersReconnectionRecovers) {
    // The short watchdog is set before the request, so that it applies to the wait the connect
    // begins.
    setWatchdogs(0, SHORT_WATCHDOG_MS);
    sendGui(GuiConnectReq(0));
    ASSERT_TRUE(waitFor([&] { return inState(0, "error"); }));
    EXPECT_GUI(0, QStringList{QStringLiteral("GuiConnectError")});
    // No connect request is answered here: the manager reports the connection by itself, and that
    // is enough to lead the slot out of "error".
    indicate(0, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                                   std::make_shared<RadarInfo>(false)));
    ASSERT_TRUE(waitFor([&] { return inState(0, "idle") && inState(0, "cmdIdle"); }));
    // Checking the GUI events does not empty their list, so the earlier error has to be named
    // again.
    EXPECT_GUI(0, (QStringList{"GuiConnectError", "GuiRadarConnectedInd"}));
}

TEST_F(RadarViewChartTest, ConnectAndDisconnectRepliesTable) {
    struct Case {
        const char* name;
        bool disconnectFirst; // connect, then disconnect from connected
        QString status;
        const char* endState;
        QStringList gui;
    };
    // A refusal ends in "error" for a connect and a disconnect alike. A disconnect answered with
    // STATUS_PROGRESS changes nothing yet, so its row expects only the event from the connect
    // before it.
    const Case cases[] = {
        {"connect refused", false, STATUS_FAIL, "error", {"GuiConnectError"}},
        {"disconnect done",
         true,
         STATUS_SUCCESS,
         "disconnected",
         {"GuiRadarConnectedInd", "GuiRadarDisconnectedInd"}},
        {"disconnect under way", true, STATUS_PROGRESS, "responseWait", {"GuiRadarConnectedInd"}},
        {"disconnect refused", true, STATUS_FAIL, "error", {"GuiRadarConnectedInd", "GuiConnectError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp() before the test body, so each row tears down
        // first and sets up again. The last row's fixture is left for the framework to tear down.
        TearDown();
        SetUp();
        if (c.disconnectFirst) {
            connect(3);
            sendGui(GuiDisconnectReq(3));
            ASSERT_TRUE(waitFor([&] { return requests(3).contains(DISCONNECT_REQ); }));
            answer(3, DISCONNECT_REQ, RadarMgrDisconnectRsp(c.status));
        } else {
            sendGui(GuiConnectReq(3));
            ASSERT_TRUE(waitFor([&] { return requests(3).contains(CONNECT_REQ); }));
            answer(3, CONNECT_REQ, RadarMgrConnectRsp(c.status));
        }
        ASSERT_TRUE(waitFor([&] { return inState(3, c.endState); }));
        // The "under way" row already is in "responseWait" when the answer goes out, so the wait
        // above succeeds before the reply has had any effect. The pause and the second check make
        // that row meaningful.
        settle(20);
        EXPECT_TRUE(inState(3, c.endState));
        EXPECT_GUI(3, c.gui);
    }
}

TEST_F(RadarViewChartTest, RepliesWithAnotherNumberOrFromAnotherSlotAreIgnored) {
    sendGui(GuiConnectReq(0));
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(CONNECT_REQ); }));
    // The messages below go through the broker directly, so that each can have a wrong number or a
    // wrong sender on purpose.
    const uint32_t seq = lastRequest(0, CONNECT_REQ).getSeq();
    RadarMgrConnectRsp late(STATUS_FAIL);
    // This comes from the slot's own manager but with a number nobody waits for, as a late answer
    // to an older request would.
    EventBroker::getInstance().send(late, QStringLiteral("GuiMgr"), QStringLiteral("RadarMgr0"), seq + 100);
    RadarMgrConnectRsp foreign(STATUS_FAIL);
    // Here the number is right and only the sender is wrong, which shows that a match on the
    // number alone is not enough.
    EventBroker::getInstance().send(foreign, QStringLiteral("GuiMgr"), QStringLiteral("RadarMgr1"), seq);
    RadarMgrConnectInd other(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                             std::make_shared<RadarInfo>(false));
    EventBroker::getInstance().send(other, QStringLiteral("GuiMgr"), QStringLiteral("RadarMgr3"), 0);
    settle(30);
    // Had any of them been accepted, the slot would have moved: a failed answer leads to "error",
    // a connect indication to "idle".
    EXPECT_TRUE(inState(0, "responseWait"));
}

TEST_F(RadarViewChartTest, RequestsTheSlotCannotTakeAreAnsweredAtOnce) {
    // Slot 1 has not been connected. A start cannot succeed there and is answered with an error,
    // while a stop and a disconnect ask for what is already the case and get their normal end
    // event.
    sendGui(GuiStartReq(1));
    sendGui(GuiStopReq(1));
    sendGui(GuiDisconnectReq(1));
    ASSERT_TRUE(waitFor([&] { return guiEvents(1).size() == 3; }));
    EXPECT_GUI(1, (QStringList{"GuiScanError", "GuiScanStoppedInd", "GuiRadarDisconnectedInd"}));
    EXPECT_TRUE(requests(1).isEmpty());
    // The answers belong to slot 1 alone; another slot's GUI list must not receive them.
    EXPECT_TRUE(guiEvents(0).isEmpty());
}

TEST_F(RadarViewChartTest, ASecondConnectWhileWaitingIsReplayedAfterTheWaitAndThenIgnored) {
    sendGui(GuiConnectReq(0));
    ASSERT_TRUE(waitFor([&] { return inState(0, "responseWait"); }));
    sendGui(GuiConnectReq(0));
    settle(20);
    // The second connect is set aside while the slot waits for the first to finish, instead of
    // being sent to the manager or refused.
    EXPECT_EQ(view(0).m_eventQueue.size(), 1u);
    answer(0, CONNECT_REQ, RadarMgrConnectRsp(STATUS_PROGRESS));
    indicate(0, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                                   std::make_shared<RadarInfo>(false)));
    ASSERT_TRUE(waitFor([&] { return inState(0, "cmdIdle"); }));
    // Leaves time for the queued connect to be replayed. Since the slot is connected by then, the
    // replay must empty the queue without a second request going out.
    settle(30);
    EXPECT_EQ(view(0).m_eventQueue.size(), 0u);
    EXPECT_EQ(requests(0).count(CONNECT_REQ), 1);
    EXPECT_TRUE(inState(0, "idle"));
}

// Which requests a start and a stop send, per family and stream flags: a start enables the configured
// streams, a stop disables every stream of the family whatever was enabled, each with the reader its enable
// handed out (-1 for none), and deactivates only after the last of those answers.
TEST_F(RadarViewChartTest, StartAndStopSendTheStreamRequestsOfTheConfiguration) {
    struct Case {
        const char* name;
        int slot;
        bool track, meas, det, kinem, status, recStatus, master;
        QStringList enables;
    };
    // The first row asks for status recording but leaves the master record flag off, and so
    // expects no RadarMgrStatusRecEnableReq; the second sets both and expects it. The second row
    // also sets kinematics on slot 1, which must have no effect there, while the same flags on
    // slot 2 do send the kinematics enable.
    const Case cases[] = {
        {"track, measurement and status, no recording",
         0,
         true,
         true,
         false,
         false,
         true,
         true,
         false,
         {"RadarMgrTrackEnableReq", "RadarMgrMeasEnableReq"}},
        {"every stream, status recorded",
         1,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         {"RadarMgrTrackEnableReq", "RadarMgrMeasEnableReq", "RadarMgrDetEnableReq",
          "RadarMgrStatusRecEnableReq"}},
        {"Brenvo, every stream",
         2,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         {"RadarMgrTrackEnableReq", "RadarMgrMeasEnableReq", "RadarMgrDetEnableReq", "RadarMgrKinemEnableReq",
          "RadarMgrStatusRecEnableReq"}},
        {"no stream at all", 3, false, false, false, false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The configuration is one shared object, so every row sets all seven flags and none
        // relies on what an earlier row left. They are set before the connect and the start that
        // use them.
        Config* config = Config::getInstance();
        config->dataPortEnable.track = c.track;
        config->dataPortEnable.measurement = c.meas;
        config->dataPortEnable.detection = c.det;
        config->dataPortEnable.kinematics = c.kinem;
        config->dataPortEnable.status = c.status;
        config->dataRecordEnable.status = c.recStatus;
        config->dataRecordEnable.masterRecord = c.master;
        connect(c.slot);
        start(c.slot);
        // The lists are compared in order: the activation comes first, then the enables in the
        // sequence the row gives.
        QStringList expected = QStringList{ACTIVATE_REQ} + c.enables;
        EXPECT_EQ(requests(c.slot), expected);
        EXPECT_GUI(c.slot, QStringList{"GuiScanStartedInd"});
        if (c.slot == 2) {
            // Slot 2 keeps its readers in holders of its own family, and the other family's track
            // holder must stay empty.
            EXPECT_EQ(view(2).m_orvTrackReader.reader, &m_orvTrack);
            EXPECT_EQ(view(2).m_orvKinemReader.id, 6u);
            EXPECT_FALSE(view(2).m_trackReader.isHeld());
        } else if (c.track) {
            EXPECT_EQ(view(c.slot).m_trackReader.reader, &m_track);
            EXPECT_EQ(view(c.slot).m_trackReader.id, 3u);
        }

        // The list of GUI events starts afresh here too, which is why only the stop's own event is
        // expected at the end of the row.
        clearRequests();
        sendGui(GuiStopReq(c.slot));
        const QStringList disables = disableRequests(c.slot);
        ASSERT_TRUE(waitFor([&] { return requests(c.slot).size() == disables.size(); }));
        // The wait ends as soon as enough requests are there; the pause lets a surplus one appear,
        // so that the comparison would catch it.
        settle(20);
        EXPECT_EQ(requests(c.slot), disables);
        // In the first row, for example, the three disables carry 3, 4 and -1, because the
        // detection stream was never enabled. The disable goes out all the same.
        EXPECT_EQ(lastRequestAs<RadarMgrTrackDisableReq>(c.slot, "RadarMgrTrackDisableReq").getReaderId(),
                  c.track ? 3 : -1);
        EXPECT_EQ(lastRequestAs<RadarMgrMeasDisableReq>(c.slot, "RadarMgrMeasDisableReq").getReaderId(),
                  c.meas ? 4 : -1);
        EXPECT_EQ(lastRequestAs<RadarMgrDetDisableReq>(c.slot, "RadarMgrDetDisableReq").getReaderId(),
                  c.det ? 5 : -1);
        // No deactivation until the last disable has been answered.
        answerDisables(c.slot, disables.mid(0, disables.size() - 1));
        settle(30);
        EXPECT_FALSE(requests(c.slot).contains(DEACTIVATE_REQ));
        // With n disables, mid(0, n - 1) above left out just the last name, and mid(n - 1) is that
        // name alone. This one answer must therefore be what triggers the deactivation.
        answerDisables(c.slot, disables.mid(disables.size() - 1));
        ASSERT_TRUE(waitFor([&] { return requests(c.slot).contains(DEACTIVATE_REQ); }));
        EXPECT_TRUE(inState(c.slot, "cmdResponseWait"));
        answer(c.slot, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_SUCCESS));
        ASSERT_TRUE(waitFor([&] { return inState(c.slot, "idle") && inState(c.slot, "cmdIdle"); }));
        EXPECT_GUI(c.slot, QStringList{"GuiScanStoppedInd"});
    }
}

// What one stop does in each state a slot can be in: which disables go out, what the GUI hears and where
// the slot ends.
TEST_F(RadarViewChartTest, AStopInEachStateTable) {
    // One list serves every row, because a stop disables all streams of the family whatever the
    // configuration enabled.
    const QStringList disables = disableRequests(0);
    struct Case {
        const char* name;
        // Brings a connected or fresh slot into the state the row is about. An assertion that
        // fails inside it ends only the lambda, and the row then goes on to its stop.
        std::function<void()> reach;
        QStringList sent; // right after the stop
        QStringList gui;  // what the stop told the GUI
        const char* scanState;
        const char* cmdState;
    };
    // A stop sends disables only in "started", and there the GUI hears nothing until the
    // deactivation has succeeded. While an activation or deactivation is still unanswered, the GUI
    // is told "stopped" at once and the command state keeps waiting.
    const Case cases[] = {
        {"disconnected", [] {}, {}, {"GuiScanStoppedInd"}, "disconnected", "disconnected"},
        {"connected and idle", [&] { connect(0); }, {}, {"GuiScanStoppedInd"}, "idle", "cmdIdle"},
        {"starting, the activation unanswered",
         [&] {
             connect(0);
             sendGui(GuiStartReq(0));
             ASSERT_TRUE(waitFor([&] { return inState(0, "cmdResponseWait"); }));
         },
         {},
         {"GuiScanStoppedInd"},
         "idle",
         "cmdResponseWait"},
        {"scanning, every enable answered",
         [&] {
             connect(0);
             start(0);
         },
         disables,
         {},
         "scanning",
         "started"},
        {"scanning, the track enable unanswered",
         [&] {
             connect(0);
             sendGui(GuiStartReq(0));
             ASSERT_TRUE(waitFor([&] { return requests(0).contains(ACTIVATE_REQ); }));
             // The track enable that follows this indication is deliberately left unanswered. The
             // slot counts as started all the same, but a stop has to wait, so this row expects
             // neither a request nor a GUI event.
             indicate(0, RadarMgrActivateInd());
             ASSERT_TRUE(waitFor([&] { return inState(0, "started"); }));
         },
         {},
         {},
         "scanning",
         "started"},
        {"stopping, the deactivation unanswered",
         [&] {
             connect(0);
             start(0);
             sendGui(GuiStopReq(0));
             ASSERT_TRUE(waitFor(
                 [&] { return requests(0).contains(QStringLiteral("RadarMgrStatusRecDisableReq")); }));
             answerDisables(0);
             ASSERT_TRUE(waitFor([&] { return inState(0, "cmdResponseWait"); }));
         },
         {},
         {"GuiScanStoppedInd"},
         "scanning",
         "cmdResponseWait"},
        {"after a failed start",
         [&] {
             connect(0);
             sendGui(GuiStartReq(0));
             ASSERT_TRUE(waitFor([&] { return requests(0).contains(ACTIVATE_REQ); }));
             // A refused activation leaves the command state idle but the scanning state in
             // "scanError"; the stop then has nothing to send and only brings the latter back to
             // "idle".
             answer(0, ACTIVATE_REQ, RadarMgrActivateRsp(STATUS_FAIL));
             ASSERT_TRUE(waitFor([&] { return inState(0, "scanError") && inState(0, "cmdIdle"); }));
         },
         {},
         {"GuiScanStoppedInd"},
         "idle",
         "cmdIdle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The row with the unanswered track enable needs this stream; without it no such request
        // would go out.
        Config::getInstance()->dataPortEnable.track = true;
        c.reach();
        // Lets events from the preparation arrive before the GUI events are counted, or they would
        // be taken for effects of the stop.
        settle(30);
        const int guiBefore = guiEvents(0).size();
        // Only the requests are emptied, so requests(0) then shows what this stop sends. The GUI
        // events are kept and compared from the counted position onwards.
        for (auto& m : m_managers) {
            m->model(0).m_received.clear();
        }
        sendGui(GuiStopReq(0));
        // The result is not checked: the wait only shortens the usual case, and the comparisons
        // below decide. For a row that expects nothing the condition holds immediately, so the
        // pause after it does the real waiting.
        waitFor([&] {
            return requests(0).size() >= c.sent.size() && guiEvents(0).size() >= guiBefore + c.gui.size();
        });
        settle(30);
        EXPECT_EQ(requests(0), c.sent);
        EXPECT_EQ(guiEvents(0).mid(guiBefore), c.gui);
        EXPECT_TRUE(inState(0, c.scanState));
        EXPECT_TRUE(inState(0, c.cmdState));
    }
}

// A disable that fails stalls the stop: nothing deactivates the radar by itself, however long it waits.
// The operator's next stop sends every disable again, and the first success of that round deactivates.
TEST_F(RadarViewChartTest, AStalledStopWaitsForTheOperatorsNextStopWhichSendsEveryDisableAgain) {
    Config::getInstance()->dataPortEnable.track = true;
    Config::getInstance()->dataPortEnable.measurement = true;
    connect(0);
    start(0);
    clearRequests();
    const QStringList disables = disableRequests(0);
    // A short watchdog makes the stall provable: if anything were timing the stop, it would run
    // out well within the pause below.
    setWatchdogs(0, SHORT_WATCHDOG_MS);
    sendGui(GuiStopReq(0));
    ASSERT_TRUE(waitFor([&] { return requests(0).size() == disables.size(); }));
    // All disables are answered, the track one with a failure, so the stop is short of one success
    // and not of an answer.
    answerDisables(0, disables, {"RadarMgrTrackDisableReq"});
    // Well past any watchdog the stall could have started.
    settle(3 * SHORT_WATCHDOG_MS);
    EXPECT_EQ(requests(0), disables);
    EXPECT_TRUE(inState(0, "started"));
    EXPECT_TRUE(guiEvents(0).isEmpty());

    // The long period returns before the second round, so that no timeout can interfere with the
    // deactivation it leads to.
    setWatchdogs(0, WATCHDOG_MS);
    sendGui(GuiStopReq(0));
    ASSERT_TRUE(waitFor([&] { return requests(0).size() == 2 * disables.size(); }));
    // The requests were not cleared in between, so the second round begins at index
    // disables.size().
    EXPECT_EQ(requests(0).mid(disables.size()), disables);
    EXPECT_EQ(lastRequestAs<RadarMgrTrackDisableReq>(0, "RadarMgrTrackDisableReq").getReaderId(), 3);
    // The measurement disable already succeeded in the first round, yet the repeated request must
    // still name reader 4: the ids are kept until the stop is complete.
    EXPECT_EQ(lastRequestAs<RadarMgrMeasDisableReq>(0, "RadarMgrMeasDisableReq").getReaderId(), 4);
    // One success is enough to deactivate now, although the other disables of this round are still
    // open.
    answerDisables(0, {"RadarMgrTrackDisableReq"});
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(DEACTIVATE_REQ); }));
    // The answers that come in after the deactivation was requested must not request it again,
    // hence the count of one below.
    answerDisables(0, disables);
    settle(30);
    EXPECT_EQ(requests(0).count(DEACTIVATE_REQ), 1);
    answer(0, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_SUCCESS));
    ASSERT_TRUE(waitFor([&] { return inState(0, "idle") && inState(0, "cmdIdle"); }));
    EXPECT_GUI(0, QStringList{"GuiScanStoppedInd"});
}

// A stop that comes before the enables are answered waits for them, so that each disable carries the
// reader the answer handed out (a disable sent earlier would take the sequence slot that answer needs);
// then every stream is disabled, and the radar is deactivated after the last disable answer.
TEST_F(RadarViewChartTest, AStopAtOnceAfterStartDisablesEveryStreamOnceTheEnablesAreAnswered) {
    Config* config = Config::getInstance();
    config->dataPortEnable.track = true;
    config->dataPortEnable.measurement = true;
    config->dataPortEnable.detection = true;
    config->dataRecordEnable.status = true;
    config->dataRecordEnable.masterRecord = true;
    connect(0);
    clearRequests();
    sendGui(GuiStartReq(0));
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(ACTIVATE_REQ); }));
    answer(0, ACTIVATE_REQ, RadarMgrActivateRsp(STATUS_SUCCESS));
    indicate(0, RadarMgrActivateInd());
    // The status recording enable is the last one sent, so once it is seen all four enables are
    // out and unanswered.
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(QStringLiteral("RadarMgrStatusRecEnableReq")); }));
    sendGui(GuiStopReq(0));
    settle(30);
    // The stop has been taken, but it must not add a request yet: the list is still the activation
    // and the four enables.
    EXPECT_EQ(requests(0), (QStringList{ACTIVATE_REQ, "RadarMgrTrackEnableReq", "RadarMgrMeasEnableReq",
                                        "RadarMgrDetEnableReq", "RadarMgrStatusRecEnableReq"}));

    const int sentBeforeAnswers = requests(0).size();
    answer(0, QStringLiteral("RadarMgrTrackEnableReq"),
           RadarMgrTrackEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 3, &m_track));
    // A refused enable counts as answered, so it does not hold up the stop. It hands out no
    // reader, which is why its disable below carries -1.
    answer(0, QStringLiteral("RadarMgrMeasEnableReq"), RadarMgrMeasEnableRsp(STATUS_FAIL));
    answer(0, QStringLiteral("RadarMgrStatusRecEnableReq"), RadarMgrStatusRecEnableRsp(STATUS_SUCCESS));
    settle(30);
    EXPECT_EQ(requests(0).size(), sentBeforeAnswers) << "the detection enable is still unanswered";
    // This is the last open answer, and it alone releases the waiting stop.
    answer(0, QStringLiteral("RadarMgrDetEnableReq"),
           RadarMgrDetEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 5, &m_det));
    const QStringList disables = disableRequests(0);
    ASSERT_TRUE(waitFor([&] { return requests(0).size() == sentBeforeAnswers + disables.size(); }));
    settle(20);
    // The five earlier requests are skipped, so what remains must be exactly the full set of
    // disables, the refused measurement stream included.
    EXPECT_EQ(requests(0).mid(sentBeforeAnswers), disables);
    EXPECT_EQ(lastRequestAs<RadarMgrTrackDisableReq>(0, "RadarMgrTrackDisableReq").getReaderId(), 3);
    EXPECT_EQ(lastRequestAs<RadarMgrMeasDisableReq>(0, "RadarMgrMeasDisableReq").getReaderId(), -1);
    EXPECT_EQ(lastRequestAs<RadarMgrDetDisableReq>(0, "RadarMgrDetDisableReq").getReaderId(), 5);

    answerDisables(0, disables.mid(0, 3));
    settle(30);
    EXPECT_FALSE(requests(0).contains(DEACTIVATE_REQ));
    answerDisables(0, disables.mid(3));
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(DEACTIVATE_REQ); }));
    answer(0, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_SUCCESS));
    ASSERT_TRUE(waitFor([&] { return inState(0, "idle") && inState(0, "cmdIdle"); }));
    // The scan did begin before the stop took effect, so the GUI hears of both in that order.
    EXPECT_GUI(0, (QStringList{"GuiScanStartedInd", "GuiScanStoppedInd"}));
    // The slot stayed connected through the stop: it keeps its radar and asks for no new status stream.
    EXPECT_NE(view(0).getRadarInfo(), nullptr);
    EXPECT_FALSE(requests(0).contains(STATUS_ENABLE_REQ));
}

// An enable answer that never comes stalls the stop like a failed disable: no watchdog ends it, the
// operator's next stop sends the disables at once.
TEST_F(RadarViewChartTest, AStopWaitingForAnEnableAnswerThatNeverComesEndsWithTheNextStop) {
    Config::getInstance()->dataPortEnable.track = true;
    connect(1);
    clearRequests();
    sendGui(GuiStartReq(1));
    ASSERT_TRUE(waitFor([&] { return requests(1).contains(ACTIVATE_REQ); }));
    indicate(1, RadarMgrActivateInd());
    ASSERT_TRUE(waitFor([&] { return requests(1).contains(QStringLiteral("RadarMgrTrackEnableReq")); }));
    // Shortened only once the enable is pending, so that it applies to the waiting stop and not to
    // the activation before it.
    setWatchdogs(1, SHORT_WATCHDOG_MS);
    sendGui(GuiStopReq(1));
    settle(3 * SHORT_WATCHDOG_MS);
    // The pause has passed several watchdog periods without a disable or a deactivation being
    // sent.
    EXPECT_EQ(requests(1), (QStringList{ACTIVATE_REQ, "RadarMgrTrackEnableReq"}));
    setWatchdogs(1, WATCHDOG_MS);
    sendGui(GuiStopReq(1));
    const QStringList disables = disableRequests(1);
    // The 2 stands for the activation and the track enable already in the list, which is also why
    // the comparison below starts at index 2.
    ASSERT_TRUE(waitFor([&] { return requests(1).size() == 2 + disables.size(); }));
    EXPECT_EQ(requests(1).mid(2), disables);
    answerDisables(1);
    ASSERT_TRUE(waitFor([&] { return requests(1).contains(DEACTIVATE_REQ); }));
    answer(1, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_SUCCESS));
    ASSERT_TRUE(waitFor([&] { return inState(1, "idle") && inState(1, "cmdIdle"); }));
}

// After a failed start the scanning region stays in scanError. A start made from there runs on the radar,
// but the region does not take it: no "scan started" for the GUI and no track reading, until a stop
// returns the region to idle; the start after that scans normally.
TEST_F(RadarViewChartTest, AfterAFailedStartOnlyAStopLeadsBackToScanning) {
    struct Case {
        const char* name;
        int how; // 0 activate refused, 1 manager error, 2 watchdog
    };
    for (const Case c : {Case{"activate refused", 0}, Case{"manager error", 1}, Case{"watchdog", 2}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Config::getInstance()->dataPortEnable.track = true;
        // This reader outlives the row's restart and still holds the reads made at the end of the
        // previous row, which would break the check for no reads below.
        m_track.m_reads.clear();
        connect(1);
        clearRequests();
        // In the watchdog row nothing answers the activation, so the short period is what makes
        // the start fail. It has to be set before the start.
        if (c.how == 2) {
            setWatchdogs(1, SHORT_WATCHDOG_MS);
        }
        sendGui(GuiStartReq(1));
        ASSERT_TRUE(waitFor([&] { return requests(1).contains(ACTIVATE_REQ); }));
        if (c.how == 0) {
            answer(1, ACTIVATE_REQ, RadarMgrActivateRsp(STATUS_FAIL));
        } else if (c.how == 1) {
            // Even after an accepted activation the slot still waits for the indication, and a
            // manager error that arrives first ends the start as a failure.
            answer(1, ACTIVATE_REQ, RadarMgrActivateRsp(STATUS_SUCCESS));
            indicate(1, RadarMgrErrorInd());
        }
        ASSERT_TRUE(waitFor([&] { return inState(1, "scanError") && inState(1, "cmdIdle"); }));
        EXPECT_GUI(1, QStringList{"GuiScanError"});
        // The second start must not time out too, so all rows continue with the long period.
        setWatchdogs(1, WATCHDOG_MS);

        clearRequests();
        sendGui(GuiStartReq(1));
        ASSERT_TRUE(waitFor([&] { return requests(1).contains(ACTIVATE_REQ); }));
        indicate(1, RadarMgrActivateInd());
        // The command state goes through the whole start and asks for the streams, although the
        // scanning state does not follow it.
        ASSERT_TRUE(waitFor([&] { return requests(1).contains(QStringLiteral("RadarMgrTrackEnableReq")); }));
        answerEnables(1);
        EXPECT_TRUE(inState(1, "started"));
        // Two read periods: the scanning region's reading never starts.
        settle(2 * GuiMgrRadarModel::READ_PERIOD_MS + 100);
        EXPECT_TRUE(inState(1, "scanError"));
        // The enable answer did hand out the track reader, so an empty list means that reading was
        // not started, not that there was nothing to read from.
        EXPECT_TRUE(m_track.m_reads.empty());
        EXPECT_GUI(1, QStringList{});

        // The command state is "started", so this stop runs in full, with disables and a
        // deactivation, and returns both states to idle.
        sendGui(GuiStopReq(1));
        ASSERT_TRUE(
            waitFor([&] { return requests(1).contains(QStringLiteral("RadarMgrStatusRecDisableReq")); }));
        answerDisables(1);
        ASSERT_TRUE(waitFor([&] { return requests(1).contains(DEACTIVATE_REQ); }));
        answer(1, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_SUCCESS));
        ASSERT_TRUE(waitFor([&] { return inState(1, "idle") && inState(1, "cmdIdle"); }));
        EXPECT_GUI(1, QStringList{"GuiScanStoppedInd"});

        start(1);
        EXPECT_TRUE(inState(1, "scanning"));
        EXPECT_GUI(1, QStringList{"GuiScanStartedInd"});
        // The counterpart to the check above: the same reader is read as soon as the scanning
        // state takes part in the start.
        ASSERT_TRUE(waitFor([&] { return !m_track.m_reads.empty(); }));
    }
}

TEST_F(RadarViewChartTest, AFailedDeactivationKeepsTheSlotStartedAndAStopCanBeTriedAgain) {
    connect(0);
    start(0);
    clearRequests();
    sendGui(GuiStopReq(0));
    ASSERT_TRUE(waitFor([&] { return requests(0).size() == disableRequests(0).size(); }));
    answerDisables(0);
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(DEACTIVATE_REQ); }));
    answer(0, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_FAIL));
    // A refused deactivation returns the command state to "started", while the scanning state has
    // not moved and the GUI is told nothing.
    ASSERT_TRUE(waitFor([&] { return inState(0, "started"); }));
    EXPECT_TRUE(inState(0, "scanning"));
    EXPECT_TRUE(guiEvents(0).isEmpty());
    // Back in started with a fresh count: the next stop needs every disable answered again.
    clearRequests();
    sendGui(GuiStopReq(0));
    ASSERT_TRUE(waitFor([&] { return requests(0).size() == disableRequests(0).size(); }));
    // This time the first disable is held back, not the last, which shows that the number of
    // answers matters and not which one arrives at the end. Unlike in a stalled stop, a single
    // success is not enough here.
    answerDisables(0, disableRequests(0).mid(1));
    settle(30);
    EXPECT_FALSE(requests(0).contains(DEACTIVATE_REQ));
    answerDisables(0, disableRequests(0).mid(0, 1));
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(DEACTIVATE_REQ); }));
    answer(0, DEACTIVATE_REQ, RadarMgrDeactivateRsp(STATUS_SUCCESS));
    ASSERT_TRUE(waitFor([&] { return inState(0, "idle") && inState(0, "cmdIdle"); }));
}

TEST_F(RadarViewChartTest, ADisconnectIndicationWhileScanningReportsScanErrorThenDisconnected) {
    connect(3);
    start(3);
    indicate(3, RadarMgrDisconnectInd());
    ASSERT_TRUE(waitFor([&] { return inState(3, "disconnected"); }));
    settle(20);
    // The scan ends before the connection does, so the GUI gets the scan error first and the
    // disconnection after it.
    EXPECT_GUI(3, (QStringList{"GuiScanStartedInd", "GuiScanError", "GuiRadarDisconnectedInd"}));
    // Leaving the connected state also gives up the radar's information and the status reader, so
    // nothing of the old connection remains for the next one.
    EXPECT_EQ(view(3).getRadarInfo(), nullptr);
    EXPECT_FALSE(view(3).m_statusReader.isHeld());
}

TEST_F(RadarViewChartTest, AConnectionLostWhileScanningRecoversIntoScanErrorAndStarted) {
    Config::getInstance()->dataPortEnable.track = true;
    connect(2);
    start(2);
    clearRequests();
    indicate(2, RadarMgrConnLostInd());
    // A lost connection leads to "error", not to "disconnected", and from there the manager's own
    // connect indication can bring the slot back.
    ASSERT_TRUE(waitFor([&] { return inState(2, "error"); }));
    EXPECT_EQ(view(2).getRadarInfo(), nullptr);
    indicate(2, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                                   std::make_shared<RadarInfo>(true)));
    // The two states part here: the command state returns to "started", while the scanning state
    // goes to "scanError" until a stop clears it.
    ASSERT_TRUE(waitFor([&] { return inState(2, "scanError") && inState(2, "started"); }));
    settle(20);
    EXPECT_GUI(2, (QStringList{"GuiConnectError", "GuiRadarConnRecoveredInd", "GuiScanError"}));
    // Nothing is asked of the radar again: its streams kept running.
    EXPECT_TRUE(requests(2).isEmpty());
    // The stop still releases the reader held from before the loss.
    sendGui(GuiStopReq(2));
    // The test ends once the disable is seen; the remainder of a stop is covered by the tests
    // above.
    ASSERT_TRUE(waitFor([&] { return requests(2).contains(QStringLiteral("RadarMgrTrackDisableReq")); }));
}

TEST_F(RadarViewChartTest, ADisconnectWhileWaitingForTheConnectIsReplayedAfterIt) {
    sendGui(GuiConnectReq(0));
    ASSERT_TRUE(waitFor([&] { return inState(0, "responseWait"); }));
    // The slot cannot act on this while it waits for the connect, so the request is held back and
    // must produce a real disconnect request once the connection is there.
    sendGui(GuiDisconnectReq(0));
    settle(20);
    answer(0, CONNECT_REQ, RadarMgrConnectRsp(STATUS_PROGRESS));
    indicate(0, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                                   std::make_shared<RadarInfo>(false)));
    ASSERT_TRUE(waitFor([&] { return requests(0).contains(DISCONNECT_REQ); }));
    answer(0, DISCONNECT_REQ, RadarMgrDisconnectRsp(STATUS_SUCCESS));
    ASSERT_TRUE(waitFor([&] { return inState(0, "disconnected"); }));
    // The replayed request goes ahead of the connected slot's own first steps: the GUI only learns the end.
    EXPECT_GUI(0, QStringList{"GuiRadarDisconnectedInd"});
}

// A data indication of the slot's own manager drains that stream's reader of the slot's family; one from
// another slot's manager drains nothing.
TEST_F(RadarViewChartTest, DataIndicationsOfTheOwnManagerDrainTheirStream) {
    Config::getInstance()->dataPortEnable.measurement = true;
    Config::getInstance()->dataPortEnable.detection = true;
    // Both families are run side by side with the same reader ids, so a mix-up between slots would
    // show as a read on the wrong reader.
    for (int slot : {0, 2}) {
        connect(slot);
        start(slot);
    }
    // Each reader records the id it was read with, so these lists stand for exactly one read, with
    // id 4 for measurements and 5 for detections.
    const std::vector<uint32_t> measReader{4};
    const std::vector<uint32_t> detReader{5};

    indicate(0, RadarMgrMeasDataInd(QStringLiteral("GuiMgr"), 4));
    // Waiting after every indication ties each read to the message that caused it.
    ASSERT_TRUE(waitFor([&] { return !m_meas.m_reads.empty(); }));
    indicate(0, RadarMgrDetDataInd(QStringLiteral("GuiMgr"), 5));
    ASSERT_TRUE(waitFor([&] { return !m_det.m_reads.empty(); }));
    indicate(2, RadarMgrMeasDataInd(QStringLiteral("GuiMgr"), 4));
    ASSERT_TRUE(waitFor([&] { return !m_orvMeas.m_reads.empty(); }));
    indicate(2, RadarMgrDetDataInd(QStringLiteral("GuiMgr"), 5));
    ASSERT_TRUE(waitFor([&] { return !m_orvDet.m_reads.empty(); }));

    // The contents match a valid indication down to the reader id; only the sender belongs to
    // another slot, so the sender has to be what keeps it out.
    RadarMgrMeasDataInd foreign(QStringLiteral("GuiMgr"), 4);
    EventBroker::getInstance().send(foreign, QStringLiteral("GuiMgr"), QStringLiteral("RadarMgr1"), 0);
    RadarMgrDetDataInd foreignOrv(QStringLiteral("GuiMgr"), 5);
    EventBroker::getInstance().send(foreignOrv, QStringLiteral("GuiMgr"), QStringLiteral("RadarOrvMgr3"), 0);
    settle(50);
    // The lists must still hold their single entry: a second one would mean that a foreign
    // indication had been acted on.
    EXPECT_EQ(m_meas.m_reads, measReader);
    EXPECT_EQ(m_det.m_reads, detReader);
    EXPECT_EQ(m_orvMeas.m_reads, measReader);
    EXPECT_EQ(m_orvDet.m_reads, detReader);
}

} // namespace
