// Status drains, alerts and discrepancy checks of the radar views, under their charts and against fake
// managers.

#include "RadarViewTestSupport.h"

#include "events/GuiAlertUpdateInd.h"
#include "events/GuiImuStartCollectReq.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiRadarDataLostInd.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrStatusEnableRsp.h"

#include <arlink/status_packet.h>
#include <tavik.h>

#include <QLocale>

#include <cmath>
#include <cstring>
#include <deque>

using namespace kelda;
using namespace kelda::test;

namespace {

// Both names are matched as text: the first when a fake manager answers a view's request, the
// second when alert updates are picked out of the recorded GUI events.
const QString STATUS_ENABLE_REQ = QStringLiteral("RadarMgrStatusEnableReq");
const QString ALERT_UPDATE = QStringLiteral("GuiAlertUpdateInd");

// A reader that hands out the packets a test queued, once each.
template <typename T> class QueueReader : public IPktReader<T> {
public:
    // The id is noted even when the queue is empty, so a test can tell whether a drain took place
    // at all. A packet leaves the queue before the callback judges it: one that is refused is used
    // up as well, while those behind it wait for the next read.
    void read(uint32_t id, const typename IPktReader<T>::ReadCallback& callback) override {
        m_reads.push_back(id);
        while (!m_packets.empty()) {
            const T packet = m_packets.front();
            m_packets.pop_front();
            if (!callback(packet)) {
                break;
            }
        }
    }
    std::deque<T> m_packets;
    std::vector<uint32_t> m_reads;
};

arlink::status_packet talvexStatus(float fps) {
    arlink::status_packet p;
    std::memset(&p, 0, sizeof p);
    p.search_fps = fps;
    p.sys_state = 4;
    // An all-zero quaternion has no length and describes no rotation, so one component is set to
    // give it unit length.
    p.quaternion[3] = 1.0f;
    return p;
}

::status_packet_t brenvoStatus(const char* mode, const char* faultText = "") {
    ::status_packet_t p;
    std::memset(&p, 0, sizeof p);
    p.fps = 8.0f;
    // Copying at most one byte less than the field holds keeps the zero that memset left at its
    // end, so a text too long for the field is cut but still terminated.
    std::strncpy(p.mode, mode, sizeof p.mode - 1);
    std::strncpy(p.fault_text, faultText, sizeof p.fault_text - 1);
    return p;
}

// The mask index matters beyond identity: an alerted zone with an empty name is shown by it, for
// example as M3.
ZoneData zone(const char* name, int32_t maskIndex, bool alerted) {
    ZoneData z;
    z.name = QString::fromLatin1(name);
    z.maskIndex = maskIndex;
    z.alerted = alerted;
    return z;
}

// Slots count from 0 while the texts count radars from 1, so slot 2 appears as "Radar 3". Slot 2
// is the Brenvo one here; the status helper treats the others as Talvex. The event helpers filter
// the whole recorded list anew on every call, which lets a wait poll them.
class RadarViewAlertsTest : public RadarViewFixture {
protected:
    // The alert updates the views raised for `slot`, in order.
    std::vector<GuiAlertUpdateInd> alerts(int slot) {
        std::vector<GuiAlertUpdateInd> out;
        for (const GuiAlertUpdateInd& a : guiEventsOf<GuiAlertUpdateInd>(ALERT_UPDATE)) {
            if (a.getIndex() == slot) {
                out.push_back(a);
            }
        }
        return out;
    }
    // One alert update of `slot` run by hand, as it reaches the GUI manager's chart.
    GuiAlertUpdateInd updateAlertsOf(int slot) {
        // Counted before the call, so that the wait can tell a new update from those already
        // recorded.
        const size_t before = alerts(slot).size();
        view(slot).updateAlerts();
        EXPECT_TRUE(waitFor([&] { return alerts(slot).size() > before; }));
        const std::vector<GuiAlertUpdateInd> all = alerts(slot);
        // A timed-out wait only records a failure and runs on, so the list may still be empty
        // here, and back() on an empty vector is undefined.
        return all.empty() ? GuiAlertUpdateInd() : all.back();
    }
    std::vector<bool> dataLost(int slot) {
        std::vector<bool> out;
        for (const GuiRadarDataLostInd& e :
             guiEventsOf<GuiRadarDataLostInd>(QStringLiteral("GuiRadarDataLostInd"))) {
            if (e.getIndex() == slot) {
                out.push_back(e.getDataLost());
            }
        }
        return out;
    }
    size_t dialogs() { return guiEventsOf<GuiMgrDialogReq>(QStringLiteral("GuiMgrDialogReq")).size(); }

    // Connects the slot and hands it a status reader with id 2.
    void connectWithStatus(int slot) {
        connect(slot);
        if (slot == 2) {
            // The Brenvo reader travels in its own last argument, with a null in the Talvex
            // reader's place.
            answer(
                slot, STATUS_ENABLE_REQ,
                RadarMgrStatusEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 2, nullptr, &m_orvStatus));
            // The view takes the reader some time after the answer is sent, so tests may only send
            // status indications once it is held. A failed assertion here leaves this helper, not
            // the test that called it.
            ASSERT_TRUE(waitFor([&] { return view(slot).m_orvStatusReader.isHeld(); }));
        } else {
            answer(slot, STATUS_ENABLE_REQ,
                   RadarMgrStatusEnableRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, 2, &m_status));
            ASSERT_TRUE(waitFor([&] { return view(slot).m_statusReader.isHeld(); }));
        }
    }

    // The enable response carries the addresses of these readers, so a test can go on queueing
    // packets after the view holds them. Fill the queue before sending the indication that drains
    // it.
    QueueReader<arlink::status_packet> m_status;
    QueueReader<::status_packet_t> m_orvStatus;
};

// Status indications of the own manager drain the family's status reader into the toolbar texts, the
// CBIT report (engineering mode with the box ticked) and, for a Brenvo radar, the fault monitor.
TEST_F(RadarViewAlertsTest, StatusIndicationsOfTheOwnManagerReachTheStatusTextsAndFaults) {
    Config::getInstance()->application.appMode = QStringLiteral("engineering");
    connectWithStatus(0);
    connectWithStatus(2);
    QSignalSpy talvexTexts(&view(0), &GuiMgrRadarModel::statusData);
    QSignalSpy talvexCbit(&view(0), &GuiMgrRadarModel::statusTab);
    QSignalSpy brenvoTexts(&view(2), &GuiMgrRadarModel::statusData);

    // One indication drains the whole queue, and each packet gives its own text: two packets, two
    // signals, the second reading 14.0.
    m_status.m_packets = {talvexStatus(12.5f), talvexStatus(14.0f)};
    indicate(0, RadarMgrStatusDataInd(QStringLiteral("GuiMgr"), 2));
    ASSERT_TRUE(waitFor([&] { return talvexTexts.size() == 2; }));
    EXPECT_EQ(talvexTexts.at(1).at(2).toString(), QStringLiteral("14.0 fps)"));
    // Engineering mode alone brings no CBIT report; the box has not been ticked yet.
    EXPECT_TRUE(talvexCbit.isEmpty());

    sendGui(Event(QStringLiteral("StatusCbitSelectChanged")));
    m_status.m_packets = {talvexStatus(1.0f)};
    indicate(0, RadarMgrStatusDataInd(QStringLiteral("GuiMgr"), 2));
    ASSERT_TRUE(waitFor([&] { return talvexCbit.size() == 1; }));
    // The two texts from before plus one for this packet: the CBIT report comes in addition to the
    // toolbar text, not in its place.
    EXPECT_EQ(talvexTexts.size(), 3);

    m_orvStatus.m_packets = {brenvoStatus("Fault", "PA over temperature")};
    indicate(2, RadarMgrStatusDataInd(QStringLiteral("GuiMgr"), 2));
    ASSERT_TRUE(waitFor([&] { return brenvoTexts.size() == 1; }));
    EXPECT_TRUE(brenvoTexts.at(0).at(6).toBool()); // sysError
    EXPECT_TRUE(view(2).faultMonitoring().faultMode());
    EXPECT_EQ(view(2).faultMonitoring().errors(), QStringLiteral("Radar 3 fault: PA over temperature"));

    // Another slot's manager drains nothing.
    const std::vector<uint32_t> reads = m_status.m_reads;
    // A packet is left waiting so that a wrong drain would show twice, as a further read id and as
    // a fourth text.
    m_status.m_packets = {talvexStatus(2.0f)};
    RadarMgrStatusDataInd foreign(QStringLiteral("GuiMgr"), 2);
    // Only the sender's name is wrong. The receiver and the reader id 2 are those of slot 0's
    // valid indications, so the view has to go by the sender.
    EventBroker::getInstance().send(foreign, QStringLiteral("GuiMgr"), QStringLiteral("RadarMgr1"), 0);
    // There is no event to wait for when nothing should happen, hence a fixed pause.
    settle(50);
    EXPECT_EQ(m_status.m_reads, reads);
    EXPECT_EQ(talvexTexts.size(), 3);
}

TEST_F(RadarViewAlertsTest, AConnectedSlotSendsItsAlertsEverySecondEvenWhenThereAreNone) {
    connect(0);
    // Nothing is triggered by hand after connecting, so this update must come from the slot's own
    // chart.
    ASSERT_TRUE(waitFor([&] { return !alerts(0).empty(); }));
    const GuiAlertUpdateInd first = alerts(0).front();
    EXPECT_FALSE(first.getFault());
    EXPECT_TRUE(first.getErrors().isEmpty());
    EXPECT_TRUE(first.getWarnings().isEmpty());
    // A slot that is not connected says nothing.
    EXPECT_TRUE(alerts(1).empty());
}

TEST_F(RadarViewAlertsTest, AlertTextJoinsFaultWarningsAlertZonesAndAttitudeDiscrepancies) {
    // Angles keep their decimal point whatever the desktop's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ::status_packet_t warning = brenvoStatus("Search");
    // One CBIT bit in a mode other than "Fault" makes a warning, not a fault, which is why the
    // cases below expect no errors and no fault flag.
    warning.cbit_bitmap[0] = 1;
    view(2).m_faultMonitoring.checkStatus(warning, 2);
    // Taken from the monitor instead of being spelled out, so the cases check how the parts are
    // joined and not how a fault warning is worded.
    const QString faultWarnings = view(2).faultMonitoring().warnings();
    ASSERT_FALSE(faultWarnings.isEmpty());
    const QString pitch =
        QStringLiteral("Radar 3 discrepancy detected in pitch value (Configuration: 10.0 does "
                       "not match Internal System: -5.0)");
    const QString roll =
        QStringLiteral("Radar 3 discrepancy detected in roll value (Configuration: -2.5 does "
                       "not match Internal System: 20.3)");

    struct Case {
        const char* what;
        bool faults;
        std::vector<ZoneData> zones;
        bool pitchMismatch, rollMismatch;
        QString warnings;
    };
    // The parts come in a fixed order, fault warnings, zones, pitch, roll, with a line break only
    // between parts that are present. Zones without an alert are left out of the list.
    const std::vector<Case> cases = {
        {"nothing", false, {zone("West", 0, false)}, false, false, QString()},
        {"two zones, one unnamed",
         false,
         {zone("North", 1, true), zone("Quiet", 2, false), zone("", 3, true)},
         false,
         false,
         QStringLiteral("Radar 3 has alerts in zones: North, M3")},
        {"faults then a zone",
         true,
         {zone("North", 1, true)},
         false,
         false,
         faultWarnings + QStringLiteral("\nRadar 3 has alerts in zones: North")},
        {"pitch alone", false, {}, true, false, pitch},
        {"zone, pitch and roll",
         false,
         {zone("", 7, true)},
         true,
         true,
         QStringLiteral("Radar 3 has alerts in zones: M7\n") + pitch + QLatin1Char('\n') + roll},
        {"faults and roll", true, {}, false, true, faultWarnings + QLatin1Char('\n') + roll},
    };
    GuiMgrRadarModel& v = view(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one view, so each sets or clears the faults, zones and attitude itself;
        // otherwise the previous case would leak into its text.
        if (c.faults) {
            v.m_faultMonitoring.checkStatus(warning, 2);
        } else {
            v.m_faultMonitoring.clear();
        }
        v.clearZoneMasks();
        for (const ZoneData& z : c.zones) {
            v.addZoneMask(z);
        }
        // After the two flags come measured and configured pitch, then measured and configured
        // roll. The angles are filled in for every case, so the flags alone decide whether a line
        // appears.
        v.m_attitudeCheck = {c.pitchMismatch, c.rollMismatch, -5.0f, 10.0f, 20.3f, -2.5f};
        const GuiAlertUpdateInd update = updateAlertsOf(2);
        EXPECT_EQ(update.getWarnings(), c.warnings);
        EXPECT_TRUE(update.getErrors().isEmpty());
        EXPECT_FALSE(update.getFault());
        // Only the zone part sets this flag: it stays false for "pitch alone" and for "faults and
        // roll", although both give warnings.
        EXPECT_EQ(v.m_trackAlertActive, c.warnings.contains(QStringLiteral("alerts in zones")));
    }
    // The default locale belongs to the whole process, so it is put back for whatever runs next.
    QLocale::setDefault(QLocale::c());

    // A fault passes its errors through and asks for the window.
    v.m_faultMonitoring.checkStatus(brenvoStatus("Fault", "PA over temperature"), 2);
    const GuiAlertUpdateInd fault = updateAlertsOf(2);
    EXPECT_TRUE(fault.getFault());
    EXPECT_EQ(fault.getErrors(), QStringLiteral("Radar 3 fault: PA over temperature"));
}

TEST_F(RadarViewAlertsTest, AttitudeDisagreesFromFifteenDegreesOn) {
    struct Case {
        float configured, measured;
        bool mismatch;
    };
    // The limit itself counts as a mismatch, in either direction: 10 against -5 is 15 apart and
    // disagrees, 10 against -4.99 is 14.99 apart and does not. An angle that is not a number, on
    // either side, never disagrees.
    const Case cases[] = {
        {10.0f, -5.0f, true},  {10.0f, -4.99f, false}, {0.0f, 15.0f, true}, {0.0f, -15.0f, true},
        {0.0f, 14.99f, false}, {-3.0f, -3.0f, false},  {0.0f, NAN, false},  {NAN, 40.0f, false},
    };
    GuiMgrRadarModel& v = view(2);
    RadarPhysicalConfig& physical = Config::getInstance()->radars[2].physical;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.configured << " vs " << c.measured);
        physical.pitchDegree = c.configured;
        // The other axis agrees at zero on both sides, so a mismatch there could only come from
        // mixing up the axes.
        physical.rollDegree = 0.0f;
        v.m_insData.pitch = c.measured;
        v.m_insData.roll = 0.0f;
        v.checkAttitude();
        EXPECT_EQ(v.m_attitudeCheck.pitchMismatch, c.mismatch);
        EXPECT_FALSE(v.m_attitudeCheck.rollMismatch);
        // The configured angle is kept only with a mismatch. For -3 against -3 the field must read
        // 0, not -3.
        EXPECT_EQ(v.m_attitudeCheck.configuredPitch, c.mismatch ? c.configured : 0.0f);

        physical.pitchDegree = 0.0f;
        physical.rollDegree = c.configured;
        v.m_insData.pitch = 0.0f;
        v.m_insData.roll = c.measured;
        v.checkAttitude();
        EXPECT_EQ(v.m_attitudeCheck.rollMismatch, c.mismatch);
        EXPECT_FALSE(v.m_attitudeCheck.pitchMismatch);
    }
}

// INS data from the own manager is judged at once; a failed reading keeps the last verdict, and a new
// connection starts without one.
TEST_F(RadarViewAlertsTest, InsIndicationsJudgeTheAttitudeAndAFailedReadingKeepsTheVerdict) {
    // Against the measured -5 below this is exactly 15 degrees, just enough to disagree.
    Config::getInstance()->radars[2].physical.pitchDegree = 10.0f;
    connect(2);
    InsData ins;
    ins.pitch = -5.0f;
    ins.roll = 1.0f;
    indicate(2, RadarMgrInsDataInd(QStringLiteral("GuiMgr"), ins, false));
    ASSERT_TRUE(waitFor([&] { return view(2).m_attitudeCheck.pitchMismatch; }));
    EXPECT_FLOAT_EQ(view(2).m_attitudeCheck.measuredPitch, -5.0f);

    indicate(2, RadarMgrInsDataInd(QStringLiteral("GuiMgr"), InsData(), true));
    // The verdict is already set, so waiting for it would succeed at once and prove nothing; the
    // pause gives the failed reading time to do harm.
    settle(50);
    EXPECT_TRUE(view(2).m_attitudeCheck.pitchMismatch);
    EXPECT_FLOAT_EQ(view(2).m_insData.pitch, -5.0f);

    // The Brenvo toolbar line turns to the warning colour with the mismatch.
    QSignalSpy texts(&view(2), &GuiMgrRadarModel::statusData);
    // Called directly, without a status reader. Argument 6 is the error flag and must stay off;
    // argument 7 is the warning flag.
    view(2).statusTextOrvel(2, brenvoStatus("Search"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts.at(0).at(6).toBool());
    EXPECT_TRUE(texts.at(0).at(7).toBool());
}

TEST_F(RadarViewAlertsTest, DataLostFollowsEachPortAndRefusesPortsPastTheMask) {
    connect(0);
    const auto lost = [&](int32_t port, bool error) {
        indicate(0, RadarMgrDataLostInd(QStringLiteral("GuiMgr"), port, error));
    };
    // Each event tells whether any port is still lost, not the state of the port just reported.
    // Losing 1 and then 3 gives true twice, and recovering 1 gives true again because 3 is still
    // lost.
    lost(1, true);
    lost(3, true);
    lost(1, false);
    ASSERT_TRUE(waitFor([&] { return dataLost(0).size() == 3; }));
    // Out of the mask's range, or from another slot's manager: nothing changes and nothing is raised.
    lost(32, false);
    lost(-1, true);
    // Port 3 is the one still lost, so if this were accepted, its false would show up as an extra
    // entry.
    RadarMgrDataLostInd foreign(QStringLiteral("GuiMgr"), 3, false);
    EventBroker::getInstance().send(foreign, QStringLiteral("GuiMgr"), QStringLiteral("RadarMgr1"), 0);
    // Sent last, so that its event marks the point by which the refused ones have been passed
    // over. It clears the last lost port, hence the final false and the empty mask.
    lost(3, false);
    ASSERT_TRUE(waitFor([&] { return dataLost(0).size() == 4; }));
    // Leaves time for a surplus event that the wait for four would not notice.
    settle(20);
    EXPECT_EQ(dataLost(0), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(view(0).m_dataLostMask, 0u);
}

TEST_F(RadarViewAlertsTest, AccelerometerCalibrationWarningGate) {
    struct Case {
        const char* firmware;
        bool calibrated;
        bool warned;
    };
    // Firmware 7.7.4 and older warns even when calibrated, while from 7.8.1 on only a missing
    // calibration does. Versions compare number by number: 7.10.0 is newer than 7.8.1 although it
    // sorts before it as text, and a bare 8 is newer too.
    const Case cases[] = {
        {"7.7.4", true, true},   {"7.8.1", true, false}, {"7.8.1", false, true},
        {"7.10.0", true, false}, {"6.9", true, true},    {"8", true, false},
    };
    GuiMgrRadarModel& v = view(2);
    v.checkAccelCalibration(); // without radar information: nothing to judge
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        auto info = std::make_shared<RadarInfo>(true);
        info->m_hpsVersion = QString::fromLatin1(c.firmware);
        info->m_accelCalibrated = c.calibrated;
        v.m_radarInfo = info;
        const size_t before = dialogs();
        v.checkAccelCalibration();
        // Half of the cases expect no dialog, so there is nothing to wait for and a short pause
        // has to do.
        settle(20);
        EXPECT_EQ(dialogs(), before + (c.warned ? 1 : 0));
    }
    v.m_radarInfo.reset();
    settle(20);
    const std::vector<GuiMgrDialogReq> sent = guiEventsOf<GuiMgrDialogReq>(QStringLiteral("GuiMgrDialogReq"));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().getTitle(), QStringLiteral("Radar Warning"));
    EXPECT_EQ(sent.back().getMessage(),
              QStringLiteral("Radar 3: Enhanced accelerometer calibration missing"));
    EXPECT_EQ(sent.back().getButtonFlag(), 1024);

    // The collection request of a connected Brenvo slot runs the check before it answers.
    connect(2);
    // This version warns whatever the calibration flag says, so the flag the connection supplied
    // does not matter.
    view(2).getRadarInfo()->m_hpsVersion = QStringLiteral("7.7.4");
    clearRequests();
    sendGui(GuiImuStartCollectReq(2));
    EXPECT_GUI(2, QStringList{"GuiImuDataInd"});
    // The check runs before the answer, so its dialog is already there once the answer has been
    // seen. The count is 1 because the table's dialogs were cleared above.
    EXPECT_EQ(dialogs(), 1u);
}

// With no status stream the alert tick keeps the toolbar's warning colour current.
TEST_F(RadarViewAlertsTest, WithoutStatusPacketsTheAlertTickColoursTheToolbar) {
    GuiMgrRadarModel& v = view(0);
    v.addZoneMask(zone("North", 1, true));
    QSignalSpy texts(&v, &GuiMgrRadarModel::statusData);
    updateAlertsOf(0);
    // While the status port is enabled the tick leaves the toolbar to the status packets, even
    // with a zone in alert.
    EXPECT_TRUE(texts.isEmpty());

    Config::getInstance()->dataPortEnable.status = false;
    updateAlertsOf(0);
    ASSERT_EQ(texts.size(), 1);
    // Taking the signal out empties the spy, so each later size of 1 shows that one tick sent
    // exactly one text.
    const QList<QVariant> args = texts.takeFirst();
    EXPECT_EQ(args.at(0).toString(), QStringLiteral(":"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(args.at(i).toString().isEmpty());
    }
    EXPECT_FALSE(args.at(4).toBool() || args.at(5).toBool() || args.at(6).toBool());
    EXPECT_TRUE(args.at(7).toBool());

    // With the zone gone, the roll mismatch alone has to keep the warning colour on.
    v.clearZoneMasks();
    v.m_attitudeCheck.rollMismatch = true;
    updateAlertsOf(0);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.takeFirst().at(7).toBool());
    // With no cause left the tick still sends a text, now with the flag off, which is what takes
    // the colour away again.
    v.m_attitudeCheck = {};
    updateAlertsOf(0);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts.takeFirst().at(7).toBool());
}

} // namespace
