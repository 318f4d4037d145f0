// The Orvel manager against the fake Orvel-platform radar on loopback: connection, set-up, loss and
// return of the radar, disconnection, and the outcomes of the command layer.

#include "OrvMgrTestSupport.h"

#include "common/LogCapture.h"

#include "events/CmdRegGetIdnReq.h"
#include "events/CmdRegGetIdnRsp.h"
#include "events/CmdRegGetVersionsReq.h"
#include "events/CmdRegGetVersionsRsp.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrInitReq.h"
#include "models/radarinfo/RadarInfo.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <set>

namespace kelda::test {
namespace {

using OrvRadar = OrvMgrTest;

TEST_F(OrvRadar, ConnectsSetsTheRadarUpAndDisconnects) {
    startRadar();
    const RadarMgrConnectInd ind = connect();
    EXPECT_EQ(decoded<RadarMgrConnectRsp>(atView("RadarMgrConnectRsp")[0]).getStatus(), q("PROGRESS"));
    EXPECT_EQ(ind.getStatus(), q("IND"));
    EXPECT_EQ(ind.getOrigin(), q("RadarOrvMgr0"));
    ASSERT_TRUE(ind.getRadarInfo());
    EXPECT_EQ(ind.getRadarInfo()->m_serialNumber, q("BRV-000123"));
    EXPECT_EQ(ind.getRadarInfo()->m_productMode, q("Brenvo"));
    EXPECT_EQ(ind.getRadarInfo()->m_hpsVersion, q("7.9.2-bundle"));
    EXPECT_EQ(ind.getRadarInfo()->m_mac, q("00:11:22:33:44:55"));
    EXPECT_TRUE(ind.getRadarInfo()->m_productionMode);
    EXPECT_TRUE(m_mgr->in("inactive"));
    EXPECT_EQ(m_radar->grantedRoles(), std::set<std::string>{"SUPER_USER"});

    // The set-up, in its order, after the library's own session start.
    std::vector<std::string> setup = methods();
    setup.erase(std::remove(setup.begin(), setup.end(), "get_session_id"), setup.end());
    const std::vector<std::string> expected{"get_idn", "authorize_role", "get_idn",      "get_versions",
                                            "get_net", "get_systime",    "enter_service"};
    EXPECT_EQ(setup, expected);
    // The fake's clock is years behind the host's: the operator is warned, the set-up goes on.
    const auto dialog = Event::FromVariant<GuiMgrDialogReq>(received(m_gui, "GuiMgrDialogReq").at(0).event);
    EXPECT_EQ(dialog.getTitle(), q("Radar Warning"));
    EXPECT_EQ(dialog.getMessage(), q("Radar 1: Radar/Host time mismatch."));

    const uint32_t seq = request(RadarMgrDisconnectReq());
    viewEvent<RadarMgrDisconnectInd>("RadarMgrDisconnectInd");
    const auto rsp = decoded<RadarMgrDisconnectRsp>(atView("RadarMgrDisconnectRsp").at(0));
    EXPECT_EQ(rsp.getStatus(), q("PROGRESS"));
    EXPECT_EQ(rsp.getSeq(), seq);
    EXPECT_LT(atView("RadarMgrDisconnectRsp")[0].ordinal, atView("RadarMgrDisconnectInd")[0].ordinal);
    EXPECT_EQ(methods().back(), "exit_service");
    EXPECT_TRUE(m_mgr->in("idle"));
    EXPECT_EQ(m_mgr->m_model.context(), nullptr);
    EXPECT_FALSE(m_mgr->m_model.radarInfo());
}

// The set-up's own role answer is taken once and quietly; an answer of an earlier set-up is dropped
// with one warning, during a set-up as after it.
TEST_F(OrvRadar, ACurrentRoleAnswerIsTakenQuietlyAndALateOneIsDroppedWithOneWarning) {
    LogCapture log;
    startRadar();
    fakeorvel::Fault slow; // holds the set-up in its versions step until the late answers are in
    slow.method = "get_versions";
    slow.times = 1;
    slow.delayMs = 10000;
    m_radar->addFault(slow);
    start();
    request(RadarMgrInitReq());
    request(RadarMgrConnectReq());
    ASSERT_TRUE(waitFor([&] {
        const auto sent = methods();
        return std::find(sent.begin(), sent.end(), "get_versions") != sent.end();
    }));
    ASSERT_TRUE(m_mgr->in("connectionSetup"));

    auto dropped = [&] { return log.lines().filter(QStringLiteral("of an earlier set-up dropped")); };
    // Number 0 is never a current attempt's.
    auto late = [&](const char* name) {
        Event e(QString::fromLatin1(name), m_name);
        m_mgr->send(e, m_name, m_name, 0);
    };
    late("RoleGranted");
    ASSERT_TRUE(waitFor([&] { return dropped().size() == 1; }));
    EXPECT_TRUE(m_mgr->in("connectionSetup"));
    m_radar->hurry();
    viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd");
    EXPECT_TRUE(m_mgr->in("inactive"));
    late("RoleRefused");
    ASSERT_TRUE(waitFor([&] { return dropped().size() == 2; }));
    settle(50);
    EXPECT_EQ(dropped(), (QStringList{q("WARN : RadarOrvMgr0: RoleGranted of an earlier set-up dropped"),
                                      q("WARN : RadarOrvMgr0: RoleRefused of an earlier set-up dropped")}));
    // The current grant was taken once: one step line, one identity request after the role.
    EXPECT_EQ(
        log.lines().filter(QRegularExpression(QStringLiteral("^TRACE: RadarOrvMgr0: RoleGranted$"))).size(),
        1)
        << log.lines().filter(QStringLiteral("RoleGranted")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(atMgr("CmdRegGetIdnReq").size(), 1u);
    EXPECT_EQ(atView("RadarMgrConnectInd").size(), 1u);
}

// The radar goes away and comes back: the requester hears of the loss, then of the new connection.
TEST_F(OrvRadar, SurvivesARadarRestart) {
    // A keepalive soon finds the radar gone; the live radar's replies get a wait far above a loopback
    // reply, so that only the restart is taken for a loss.
    auto periods = quickPeriods();
    periods.keepalive = 200;
    periods.pollRsp = 3000;
    m_mgr->m_model.setPeriods(periods);
    startRadar();
    connect();
    m_radar.reset();
    viewEvent<RadarMgrConnLostInd>("RadarMgrConnLostInd");
    EXPECT_TRUE(m_mgr->in("reconnectWait") || m_mgr->in("connecting"));
    startRadar();
    const auto again = viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd", 2);
    ASSERT_TRUE(again.getRadarInfo());
    EXPECT_EQ(again.getRadarInfo()->m_serialNumber, q("BRV-000123"));
    EXPECT_TRUE(m_mgr->in("inactive"));
    EXPECT_EQ(atView("RadarMgrConnectRsp").size(), 1u);
}

// Nobody answers on the radar's address: the manager keeps trying without a word to the requester,
// until a disconnect ends it.
TEST_F(OrvRadar, KeepsTryingAnAbsentRadarUntilDisconnected) {
    start();
    request(RadarMgrInitReq());
    request(RadarMgrConnectReq());
    ASSERT_TRUE(waitFor([&] { return m_mgr->in("reconnectWait"); }));
    ASSERT_TRUE(waitFor([&] { return m_mgr->in("connecting"); }));
    EXPECT_TRUE(atView("RadarMgrConnectInd").empty());
    EXPECT_TRUE(atView("RadarMgrConnLostInd").empty());
    request(RadarMgrDisconnectReq());
    viewEvent<RadarMgrDisconnectInd>("RadarMgrDisconnectInd");
    EXPECT_EQ(decoded<RadarMgrDisconnectRsp>(atView("RadarMgrDisconnectRsp").at(0)).getStatus(),
              q("PROGRESS"));
    EXPECT_TRUE(m_mgr->in("idle"));
}

// A radar that opens its session and then leaves the role request unanswered: each set-up fails on
// the role and is tried again, and all the while the GUI thread's timers keep their time.
TEST_F(OrvRadar, ARadarThatNeverGrantsTheRoleLeavesTheWindowResponsiveThroughItsRetries) {
    startRadar();
    fakeorvel::Fault silent;
    silent.method = "authorize_role";
    silent.silent = true;
    m_radar->addFault(silent);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstGap = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    start();
    request(RadarMgrInitReq());
    request(RadarMgrConnectReq());
    clock.start();
    tick.start();
    ASSERT_TRUE(waitFor([&] { return m_radar->connections() >= 3; }));
    tick.stop();
    // A thread held by the library would stop for its whole wait for each unanswered role request, 39
    // polls 50 ms apart; a loaded machine holds the thread for less.
    EXPECT_LT(worstGap, 1900);
    EXPECT_TRUE(atView("RadarMgrConnectInd").empty());
    EXPECT_TRUE(m_radar->grantedRoles().empty());
    request(RadarMgrDisconnectReq());
    viewEvent<RadarMgrDisconnectInd>("RadarMgrDisconnectInd");
    EXPECT_TRUE(m_mgr->in("idle"));
    EXPECT_EQ(m_mgr->m_model.context(), nullptr);
}

// Each outcome of one command, as the manager's own requester sees it.
TEST_F(OrvRadar, ACommandEndsInExactlyOneResponseWhateverHappens) {
    auto periods = quickPeriods();
    periods.cmd = 3000;
    m_mgr->m_model.setPeriods(periods);
    startRadar();
    connect();
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* status;
        const char* reason;
        int rxStatus;
    };
    const Row rows[] = {
        {"reply", [] {}, "SUCCESS", "NONE", 0},
        {"error reply", [this] { m_radar->setError("get_versions", -32000, "busy"); }, "FAIL", "CALLBACK", 2},
        {"no reply",
         [this] {
             fakeorvel::Fault silent;
             silent.method = "get_versions";
             silent.silent = true;
             m_radar->addFault(silent);
         },
         "FAIL", "TIMEOUT", 0},
        {"refused by the library", [this] { tavik_disconnect_control_port(m_mgr->m_model.context()); },
         "FAIL", "API", 0},
    };
    uint32_t seq = 500;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        const size_t before = atMgr("CmdRegGetVersionsRsp").size();
        command(CmdRegGetVersionsReq(), ++seq);
        const auto rsp = mgrEvent<CmdRegGetVersionsRsp>("CmdRegGetVersionsRsp", before + 1);
        EXPECT_EQ(rsp.getSeq(), seq);
        EXPECT_EQ(rsp.getStatus(), q(row.status));
        EXPECT_EQ(rsp.getReason(), q(row.reason));
        EXPECT_EQ(rsp.getRxStatus(), row.rxStatus);
        EXPECT_STREQ(rsp.getVersions().platform,
                     row.rxStatus == 0 && row.status == q("SUCCESS") ? "brenvo" : "");
        settle(20);
        EXPECT_EQ(atMgr("CmdRegGetVersionsRsp").size(), before + 1);
        EXPECT_TRUE(waitFor([&] { return m_mgr->in("cmdIdle"); }));
    }
}

// A reply that comes after its command timed out neither answers it again nor ends the next command.
TEST_F(OrvRadar, ALateReplyDoesNotEndTheNextCommand) {
    startRadar();
    connect();
    // The reply is held until its command has given up, which a short wait makes quick, and is sent
    // once the next command, with a wait far above a loopback reply, has been asked for.
    fakeorvel::Fault slow;
    slow.method = "get_versions";
    slow.times = 1;
    slow.delayMs = 60000;
    m_radar->addFault(slow);
    auto periods = quickPeriods();
    periods.cmd = 300;
    m_mgr->m_model.setPeriods(periods);
    const size_t before = atMgr("CmdRegGetVersionsRsp").size(); // the set-up's
    command(CmdRegGetVersionsReq(), 801);
    const auto timedOut = mgrEvent<CmdRegGetVersionsRsp>("CmdRegGetVersionsRsp", before + 1);
    EXPECT_EQ(timedOut.getReason(), q("TIMEOUT"));
    periods.cmd = 10000;
    m_mgr->m_model.setPeriods(periods);
    // The next command is sent behind the late reply and must get its own answer.
    command(CmdRegGetIdnReq(), 802);
    ASSERT_TRUE(drainPostedEvents());
    m_radar->hurry();
    const auto idn = mgrEvent<CmdRegGetIdnRsp>("CmdRegGetIdnRsp", atMgr("CmdRegGetIdnRsp").size() + 1);
    EXPECT_EQ(idn.getSeq(), 802u);
    EXPECT_EQ(idn.getStatus(), q("SUCCESS"));
    EXPECT_STREQ(idn.getIdn().serial, "BRV-000123");
    settle(100);
    EXPECT_EQ(atMgr("CmdRegGetVersionsRsp").size(), before + 1);
    EXPECT_TRUE(m_mgr->in("cmdIdle"));
}

} // namespace
} // namespace kelda::test

namespace kelda::test {
namespace {

// The four slots at once, each with its own radar: every manager connects to its own.
TEST_F(OrvRadar, FourManagersConnectToFourRadars) {
    std::vector<std::unique_ptr<fakeorvel::FakeOrvelRadar>> radars;
    std::vector<std::unique_ptr<OrvHarness>> others;
    for (unsigned slot = 0; slot < 4; ++slot) {
        fakeorvel::Options options;
        options.host = radarHost(slot);
        options.port = RadarOrvMgrModel::CONTROL_PORT;
        radars.push_back(std::make_unique<fakeorvel::FakeOrvelRadar>(options));
        radars.back()->setRoleKey("SUPER_USER", roleKeys().privatePem);
        radars.back()->setResult("get_idn", R"({"product":"Brenvo","serial":"SN-)" + std::to_string(slot) +
                                                R"(","bundle_version":"7.9.2","api_version":"7.9.0"})");
        ASSERT_TRUE(radars.back()->start());
    }
    for (unsigned slot = 1; slot < 4; ++slot) {
        others.push_back(std::make_unique<OrvHarness>(QStringLiteral("RadarOrvMgr%1").arg(slot)));
        others.back()->m_model.setPeriods(quickPeriods());
        others.back()->m_model.setKeyFolder(m_keyDir.path());
        others.back()->start();
    }
    start();
    std::vector<QString> names{m_name};
    for (auto& other : others) {
        names.push_back(other->getName());
    }
    for (const QString& name : names) {
        RadarMgrInitReq init;
        m_view.send(init, name);
        RadarMgrConnectReq req;
        m_view.send(req, name);
    }
    ASSERT_TRUE(waitFor([&] { return atView("RadarMgrConnectInd").size() == 4; }));
    std::set<QString> serials;
    for (const auto& r : atView("RadarMgrConnectInd")) {
        const auto ind = decoded<RadarMgrConnectInd>(r);
        ASSERT_TRUE(ind.getRadarInfo());
        serials.insert(ind.getOrigin() + QLatin1Char('/') + ind.getRadarInfo()->m_serialNumber);
    }
    EXPECT_EQ(serials, (std::set<QString>{q("RadarOrvMgr0/SN-0"), q("RadarOrvMgr1/SN-1"),
                                          q("RadarOrvMgr2/SN-2"), q("RadarOrvMgr3/SN-3")}));
    others.clear();
}

} // namespace
} // namespace kelda::test
