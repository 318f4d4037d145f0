// The connection of one radar: clock, identity and system parameters, keepalive, retries on
// alternating ports, disconnection, and the answers in each connection state.

#include "RadarMgrTest.h"

#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrResetRsp.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

namespace kelda::test {
namespace {

using arlink_fake::reply_script;

const QString CONNECT_IND = QStringLiteral("RadarMgrConnectInd");
const QString CONNECT_RSP = QStringLiteral("RadarMgrConnectRsp");
const QString LOST_IND = QStringLiteral("RadarMgrConnLostInd");
const QString DISCONNECT_IND = QStringLiteral("RadarMgrDisconnectInd");
const QString DISCONNECT_RSP = QStringLiteral("RadarMgrDisconnectRsp");
const QString DIALOG = QStringLiteral("GuiMgrDialogReq");

// How far a radar clock set from the host's may be off when read back: the setting's way from the
// manager to the radar, long on a loaded machine; a clock set wrongly is off by hours or by a factor.
constexpr double CLOCK_TOLERANCE_MS = 5000.0;

using Connection = RadarMgrTest;

TEST_F(Connection, ConnectingSetsTheRadarClockReadsItsIdentityAndMasksThePassword) {
    auto radar = makeRadar();
    RadarMgr& mgr = addManager();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 1));

    const auto rsp = m_guiInbox.nth<RadarMgrConnectRsp>(CONNECT_RSP, 0);
    EXPECT_EQ(rsp.getStatus(), "PROGRESS");
    EXPECT_EQ(rsp.getSeq(), m_guiSeq);
    const auto ind = m_guiInbox.nth<RadarMgrConnectInd>(CONNECT_IND, 0);
    EXPECT_EQ(ind.getStatus(), "IND");
    EXPECT_EQ(ind.getOrigin(), "RadarMgr0");
    ASSERT_TRUE(ind.getRadarInfo());
    EXPECT_EQ(ind.getRadarInfo(), mgr.getModel().getRadarInfo());
    EXPECT_EQ(ind.getRadarInfo()->m_serialNumber, "1234");
    EXPECT_EQ(ind.getRadarInfo()->m_productMode, "Talvex");
    EXPECT_EQ(ind.getRadarInfo()->m_nVelocities, 32u);

    // The radar's clock now reads the host's UTC time, give or take the way of the setting to the radar.
    EXPECT_NEAR(static_cast<double>(radar->clock_ms()),
                static_cast<double>(QDateTime::currentMSecsSinceEpoch()), CLOCK_TOLERANCE_MS);

    const std::vector<std::string> lines = radar->command().received();
    ASSERT_EQ(lines.size(), 10u);
    const std::vector<std::string> expected = {
        "GETSERIAL", "MODE:SWT:STOP", "MODE:SEARCH:STOP", "*TST?", "SYS:TIME 0,0",
        "SYS:TIME?", lines[6],        "RESET:PARAMETERS", "*IDN?", "SYSPARAM? " + m_password.toStdString()};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines[6].rfind("SYS:TIME ", 0), 0u) << lines[6];

    const QStringList log = logLines();
    EXPECT_EQ(log.filter(QStringLiteral("RadarMgr0: cmd[0]=SYSPARAM? ****")).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(m_password).isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("----> ARLINK version: ")).size(), 1);
}

// The clock lists are judged by their status as lists: a refused stop command or a failing self-test
// only warns; a radar that will not be zeroed connects with its own clock untouched, never set from a
// base it did not give; one that was zeroed but whose time cannot be read gets the host's time, which
// is off by no more than the round trip since the zeroing.
TEST_F(Connection, RefusedOrUnreadableClockRepliesWarnAndTheRadarConnectsAllTheSame) {
    struct Case {
        const char* command;
        const char* reply;
        bool clockSet;
        const char* warning;
    };
    const Case cases[] = {
        {"*TST?", "3\r\nOK\r\n", true, "RadarMgr0: the radar's self-test reports \"3 | OK\" (status 0)"},
        {"MODE:SWT:STOP", "NA\r\n", true, "RadarMgr0: \"MODE:SWT:STOP\" refused: \"NA\" (status 5)"},
        {"MODE:SEARCH:STOP", "CE\r\n", true, "RadarMgr0: \"MODE:SEARCH:STOP\" refused: \"CE\" (status 2)"},
        {"SYS:TIME 0,0", "CE\r\n", false,
         "RadarMgr0: the clock of radar 1 at <addr> is not set: it refused to zero its clock"},
        {"SYS:TIME?", "NA\r\n", true,
         "RadarMgr0: the clock of radar 1 at <addr> is set to the host's time: \"SYS:TIME?\" refused: "
         "\"NA\" (status 5)"},
        {"SYS:TIME?", "12, 345\r\nCE\r\n", true,
         "is set to the host's time: \"SYS:TIME?\" refused: \"12, 345 | CE\" (status 2)"},
        {"SYS:TIME?", "twelve o'clock\r\nOK\r\n", true,
         "RadarMgr0: the clock of radar 1 at <addr> is set to the host's time: unreadable reply to "
         "\"SYS:TIME?\": \"twelve o'clock | OK\""},
        {"SYS:TIME?", "5, 99999999\r\nOK\r\n", true,
         "is set to the host's time: unreadable reply to \"SYS:TIME?\": \"5, 99999999 | OK\""},
    };
    const QString address = QString::fromStdString(slotAddress(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " -> " + c.reply);
        const int logged = logLines().size();
        const int connected = m_guiInbox.count(CONNECT_IND);
        auto radar = makeRadar();
        radar->command().set_reply(c.command, reply_script::whole(c.reply));
        addManager();
        connect();
        ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, connected + 1));
        std::vector<std::string> clockSettings;
        for (const std::string& line : radar->command().received()) {
            if (line.rfind("SYS:TIME ", 0) == 0 && line != "SYS:TIME 0,0") {
                clockSettings.push_back(line);
            }
        }
        EXPECT_EQ(clockSettings.size(), c.clockSet ? 1u : 0u);
        if (c.clockSet) {
            EXPECT_NEAR(static_cast<double>(radar->clock_ms()),
                        static_cast<double>(QDateTime::currentMSecsSinceEpoch()), CLOCK_TOLERANCE_MS);
        }
        const QStringList warnings =
            logLines().mid(logged).filter(QRegularExpression(QStringLiteral("^WARN")));
        EXPECT_EQ(
            warnings.filter(QString::fromUtf8(c.warning).replace(QStringLiteral("<addr>"), address)).size(),
            1)
            << warnings.join('\n').toStdString();
        m_managers.clear();
    }
}

// Every attempt that fails leaves one warning that names the radar, the port and why: the command
// and its reply, the command left unanswered, or the connection not made.
TEST_F(Connection, EveryFailedAttemptNamesItsCauseInOneWarning) {
    struct Case {
        const char* command; // scripted to the reply; null: the radar is down
        reply_script reply;
        const char* cause;
        int attemptMs; // the manager's limit on one attempt
    };
    // The library's own waits (the reply time-out, 500 ms) end first, except the connect's: the
    // attempt's limit is far above a loaded machine's whole connection sequence, but where the radar
    // keeps the connect waiting, the attempt's limit is what ends it.
    const Case cases[] = {
        {nullptr, reply_script::silence(), "port 29978 failed: no connection to the command port", 6000},
        {"*IDN?", reply_script::whole("CE\r\n"), "port 29978 failed: \"*IDN?\" answered \"CE\" (status 2)",
         6000},
        {"SYSPARAM? ", reply_script::whole("IP\r\n"),
         "port 29978 failed: \"SYSPARAM? ****\" answered \"IP\" (status 3)", 6000},
        {"*TST?", reply_script::silence(), "port 29978 failed: \"*TST?\" not answered (NETWORK)", 6000},
        {"GETSERIAL", reply_script::silence(),
         "port 29978 failed: no answer within 2000 ms, no connection made", 2000},
    };
    m_periods.libConnect = 8000;
    const QString address = QString::fromStdString(slotAddress(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        m_periods.connect = c.attemptMs;
        const int logged = logLines().size();
        auto radar = makeRadar();
        if (!c.command) {
            radar->go_down();
        } else if (std::string(c.command) == "SYSPARAM? ") {
            radar->command().set_reply("SYSPARAM? " + m_password.toStdString(), c.reply);
        } else {
            radar->command().set_reply(c.command, c.reply);
        }
        addManager();
        connect();
        // The attempt on 29978, the one on 23 where nothing listens, and 29978 again.
        const QRegularExpression attemptEnd(QStringLiteral("RadarMgr0: (ConnectFail|ConnectTimeout)$"));
        ASSERT_TRUE(waitFor([&] { return logLines().mid(logged).filter(attemptEnd).size() >= 3; }));
        m_managers.clear();
        const QStringList log = logLines().mid(logged);
        const QStringList failures =
            log.filter(QRegularExpression(QStringLiteral("^WARN.*connection attempt")));
        // One warning per attempt, each counted by the chart's own trace of the attempt's end.
        EXPECT_EQ(failures.size(), log.filter(attemptEnd).size()) << failures.join('\n').toStdString();
        // A loaded machine may end an attempt otherwise; the radar's fault ends at least one.
        EXPECT_FALSE(failures
                         .filter(QStringLiteral("RadarMgr0: connection attempt to radar 1 at ") + address +
                                 QLatin1Char(' ') + QString::fromUtf8(c.cause))
                         .isEmpty())
            << failures.join('\n').toStdString();
        EXPECT_TRUE(log.filter(m_password).isEmpty());
    }
}

TEST_F(Connection, ABareTimeReplySetsTheRadarToTheHostTime) {
    auto radar = makeRadar();
    radar->command().set_reply("SYS:TIME?", reply_script::whole("OK\r\n"));
    addManager();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 1));
    EXPECT_NEAR(static_cast<double>(radar->clock_ms()),
                static_cast<double>(QDateTime::currentMSecsSinceEpoch()), CLOCK_TOLERANCE_MS);
}

TEST_F(Connection, UnusableIdentityOrAnotherSerialNumberEndsTheAttemptWithADialogAndNoPassword) {
    struct Case {
        const char* idnReply; // null: the radar's own identity
        const char* configuredSerial;
        const char* message;
    };
    const Case cases[] = {
        {"CE\r\n", "", "Failed to get info from Radar 1."},
        {"who knows\r\nOK\r\n", "", "Failed to get info from Radar 1."},
        {nullptr, "4321", "Radar 1 reports serial number 1234, but 4321 is configured for it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int dialogs = m_guiInbox.count(DIALOG);
        Config::getInstance()->radars[0].general.serialNumber = QString::fromLatin1(c.configuredSerial);
        auto radar = makeRadar();
        if (c.idnReply) {
            radar->command().set_reply("*IDN?", reply_script::whole(c.idnReply));
        }
        addManager();
        connect();
        ASSERT_TRUE(m_guiInbox.waitCount(DIALOG, dialogs + 1));
        const auto dialog = m_guiInbox.nth<GuiMgrDialogReq>(DIALOG, dialogs);
        EXPECT_EQ(dialog.getTitle(), "Setup Error");
        EXPECT_EQ(dialog.getMessage(), QString::fromLatin1(c.message));
        EXPECT_EQ(dialog.getButtonFlag(), 0x40400);
        settle(50);
        for (const std::string& line : radar->command().received()) {
            EXPECT_NE(line.rfind("SYSPARAM?", 0), 0u) << "a password went to the radar";
        }
        EXPECT_EQ(m_guiInbox.count(CONNECT_IND), 0);
        m_managers.clear();
    }
}

TEST_F(Connection, RequestsGetTheAnswerOfTheConnectionState) {
    auto radar = makeRadar();
    Config::getInstance()->radars.resize(1);
    addManager(0);
    addManager(1); // slot 1 is not configured

    RadarMgrDisconnectReq disconnect;
    RadarMgrActivateReq activate;
    RadarMgrDeactivateReq deactivate;
    RadarMgrConnectReq connectReq;
    // Decoding by the exact class: each answer class checked on its own.
    auto check = [&](auto rspType, unsigned slot, Event& req, const char* status, const char* reason,
                     const char* origin) {
        using Rsp = decltype(rspType);
        const QString name = Rsp().getName();
        const int before = m_guiInbox.count(name);
        sendFromGui(req, slot);
        ASSERT_TRUE(m_guiInbox.waitCount(name, before + 1)) << name.toStdString();
        const Rsp rsp = m_guiInbox.nth<Rsp>(name, before);
        EXPECT_EQ(rsp.getStatus(), status) << name.toStdString() << " to slot " << slot;
        EXPECT_EQ(rsp.getReason(), reason) << name.toStdString() << " to slot " << slot;
        EXPECT_EQ(rsp.getOrigin(), origin) << name.toStdString() << " to slot " << slot;
        EXPECT_EQ(rsp.getSeq(), req.getSeq());
    };
    // Idle.
    check(RadarMgrDisconnectRsp(), 0, disconnect, "SUCCESS", "NONE", "(Unspecified)");
    check(RadarMgrActivateRsp(), 0, activate, "FAIL", "NONE", "(Unspecified)");
    check(RadarMgrDeactivateRsp(), 0, deactivate, "SUCCESS", "NONE", "(Unspecified)");
    check(RadarMgrConnectRsp(), 1, connectReq, "FAIL", "CONFIG", "RadarMgr1");
    // Connected.
    check(RadarMgrConnectRsp(), 0, connectReq, "PROGRESS", "NONE", "(Unspecified)");
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 1));
    check(RadarMgrConnectRsp(), 0, connectReq, "FAIL", "STATE", "RadarMgr0");
    check(RadarMgrDeactivateRsp(), 0, deactivate, "SUCCESS", "NONE", "(Unspecified)");
    settle(50);
    // Each request was answered exactly once.
    EXPECT_EQ(m_guiInbox.count(QStringLiteral("RadarMgrActivateRsp")), 1);
    EXPECT_EQ(m_guiInbox.count(QStringLiteral("RadarMgrDeactivateRsp")), 2);
}

TEST_F(Connection, DisconnectingSendsTheCleanUpListClosesTheConnectionAndTellsTheRequester) {
    auto& radar = connectedSlot();
    const size_t before = radar.command().received().size();
    RadarMgrDisconnectReq req;
    sendFromGui(req);
    ASSERT_TRUE(m_guiInbox.waitCount(DISCONNECT_IND, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrDisconnectRsp>(DISCONNECT_RSP, 0).getStatus(), "PROGRESS");
    const auto lines = radar.command().received();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
              (std::vector<std::string>{"*IDN?", "*TST?", "LIST"}));
    EXPECT_TRUE(radar.command().wait_closed_by_client(std::chrono::milliseconds(WAIT_MS)));
    EXPECT_FALSE(m_managers[0]->getModel().getRadarInfo());
    // The information handed out stays with its holder.
    EXPECT_EQ(m_guiInbox.nth<RadarMgrConnectInd>(CONNECT_IND, 0).getRadarInfo()->m_serialNumber, "1234");
}

TEST_F(Connection, AResetWhileConnectedDisconnectsFirstAndIsAnsweredOnce) {
    auto& radar = connectedSlot();
    RadarMgrResetReq reset;
    m_grp.send(reset, QStringLiteral("RadarMgr0"));
    ASSERT_TRUE(m_grpInbox.waitCount(QStringLiteral("RadarMgrResetRsp"), 1));
    EXPECT_EQ(m_grpInbox.nth<RadarMgrResetRsp>(QStringLiteral("RadarMgrResetRsp"), 0).getStatus(), "SUCCESS");
    EXPECT_EQ(radar.command().received().back(), "LIST");
    EXPECT_EQ(m_guiInbox.count(DISCONNECT_IND), 1);
    settle(100);
    EXPECT_EQ(m_grpInbox.count(QStringLiteral("RadarMgrResetRsp")), 1);
    // A new init builds a new library object and the slot connects again.
    RadarMgrInitReq init;
    m_grp.send(init, QStringLiteral("RadarMgr0"));
    ASSERT_TRUE(m_grpInbox.waitCount(QStringLiteral("RadarMgrInitRsp"), 2));
    connect();
    EXPECT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 2));
}

TEST_F(Connection, AKeepaliveThatGoesUnansweredReconnectsAndTellsTheRequesterTwice) {
    auto& radar = connectedSlot();
    radar.set_silent(true);
    ASSERT_TRUE(m_guiInbox.waitCount(LOST_IND, 1));
    radar.set_silent(false);
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 2));
    const QStringList names = m_guiInbox.names().filter(QRegularExpression("Ind$"));
    EXPECT_EQ(names, (QStringList{CONNECT_IND, LOST_IND, CONNECT_IND}));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrConnLostInd>(LOST_IND, 0).getStatus(), "IND");
}

TEST_F(Connection, RetriesAlternateBetweenTheTwoCommandPorts) {
    if (!canListenOnPort23()) {
        GTEST_SKIP()
            << "cannot listen on the privileged port 23 here (run as root or in a network namespace)";
    }
    // The radar answers on 23 only: the first dial (29978) fails, the retry on 23 connects.
    auto radar = makeRadar(0, 23);
    RadarMgr& mgr = addManager();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 1));
    EXPECT_EQ(mgr.getModel().getPort(), 23);
    // It restarts answering on 29978 only: the lost connection is tried on 29978 next.
    radar.reset();
    auto moved = makeRadar(0, 29978);
    ASSERT_TRUE(m_guiInbox.waitCount(LOST_IND, 1));
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 2));
    EXPECT_EQ(mgr.getModel().getPort(), 29978);
    EXPECT_EQ(moved->command().connections(), 1u);
}

// A radar that takes the connection but never answers: the attempt is given up and cut short, and the
// GUI thread goes on all the while.
TEST_F(Connection, ARadarThatNeverAnswersTheConnectNeverHoldsTheGuiThread) {
    m_periods.connect = 800;
    auto radar = makeRadar();
    radar->command().set_reply("GETSERIAL", reply_script::silence());
    addManager();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticker.start(20);
    connect();
    ASSERT_TRUE(waitFor([&] { return radar->command().connections() >= 2; }));
    // Held by the attempt, the thread would stop for the library's 5 s wait for the serial number, or
    // for what is left of it after the manager's 800 ms; a loaded machine holds it far less.
    EXPECT_LT(longestGap, 3000);
    EXPECT_EQ(m_guiInbox.count(CONNECT_IND), 0);
}

TEST_F(Connection, ADisconnectWhileConnectingWaitsForTheAttemptAndEndsTheRetries) {
    auto radar = makeRadar();
    radar->go_down();
    addManager();
    connect();
    ASSERT_TRUE(
        waitFor([&] { return logLines().filter(QStringLiteral("RadarMgr0: ConnectFail")).size() >= 1; }));
    RadarMgrDisconnectReq req;
    sendFromGui(req);
    ASSERT_TRUE(m_guiInbox.waitCount(DISCONNECT_IND, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrDisconnectRsp>(DISCONNECT_RSP, 0).getStatus(), "PROGRESS");
    radar->come_up();
    settle(2 * m_periods.reconnect + 100);
    EXPECT_EQ(m_guiInbox.count(CONNECT_IND), 0);
    EXPECT_EQ(radar->command().connections(), 0u);
}

// Nothing in simulation or monitor mode is worth a warning: the canned replies are all good.
TEST_F(Connection, InSimulationTheSequenceRunsWithoutARadarAndFixedIdentity) {
    Config::getInstance()->application.radarSim = true;
    auto radar = makeRadar();
    addManager(0);
    const int logged = logLines().size();
    QElapsedTimer clock;
    clock.start();
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 1));
    // Five simulated lists: zero, read and set the clock, identity, system parameters.
    EXPECT_GE(clock.elapsed(), 5 * m_periods.simCmd - 10);
    const auto info = m_guiInbox.nth<RadarMgrConnectInd>(CONNECT_IND, 0).getRadarInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_serialNumber, "00000");
    EXPECT_EQ(info->m_hpsVersion, "100.0.0.0.0");
    EXPECT_EQ(info->m_fpgaId, "A5");
    EXPECT_EQ(radar->command().connections(), 0u);
    EXPECT_EQ(logLines().mid(logged).filter(QRegularExpression(QStringLiteral("^WARN"))), QStringList());
}

TEST_F(Connection, InMonitorModeTheRadarIsNamedByTheSlotAndGetsNoCommand) {
    Config::getInstance()->application.radarMon = true;
    auto radar = makeRadar(1);
    addManager(1);
    const int logged = logLines().size();
    connect(1);
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrConnectInd>(CONNECT_IND, 0).getRadarInfo()->m_serialNumber, "00001");
    EXPECT_EQ(radar->command().connections(), 0u);
    EXPECT_EQ(logLines().mid(logged).filter(QRegularExpression(QStringLiteral("^WARN"))), QStringList());
    // The library files this radar under the serial it was given.
    EXPECT_TRUE(QDir(Config::getInstance()->dataRecordEnable.recordingFolder + QStringLiteral("/KELDA-00001"))
                    .exists());
}

TEST_F(Connection, FourSlotsStayConnectedThroughARadarRestart) {
    std::vector<std::unique_ptr<arlink_fake::fake_radar>> radars;
    for (unsigned slot = 0; slot < 4; ++slot) {
        radars.push_back(makeRadar(slot));
        addManager(slot);
        connect(slot);
    }
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 4));
    QStringList serials;
    for (int i = 0; i < 4; ++i) {
        serials << m_guiInbox.nth<RadarMgrConnectInd>(CONNECT_IND, i).getRadarInfo()->m_serialNumber;
    }
    serials.sort();
    EXPECT_EQ(serials, (QStringList{"1234", "1235", "1236", "1237"}));

    radars[2]->go_down();
    ASSERT_TRUE(m_guiInbox.waitCount(LOST_IND, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrConnLostInd>(LOST_IND, 0).getSender(), "RadarMgr2");
    radars[2]->come_up();
    ASSERT_TRUE(m_guiInbox.waitCount(CONNECT_IND, 5));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrConnectInd>(CONNECT_IND, 4).getSender(), "RadarMgr2");
    // The restarted radar's clock was set again.
    EXPECT_NEAR(static_cast<double>(radars[2]->clock_ms()),
                static_cast<double>(QDateTime::currentMSecsSinceEpoch()), CLOCK_TOLERANCE_MS);
    settle(3 * m_periods.keepalive);
    EXPECT_EQ(m_guiInbox.count(LOST_IND), 1);
    for (unsigned slot : {0u, 1u, 3u}) {
        EXPECT_EQ(radars[slot]->command().connections(), 1u) << slot;
    }
}

} // namespace
} // namespace kelda::test
