// The Orvel manager without a radar: its lifecycle, the answers of states that take a request nowhere,
// and the simulation and monitor modes, in which it answers its own commands.

#include "OrvMgrTestSupport.h"

#include "common/LogCapture.h"

#include "events/CmdRegGetVersionsReq.h"
#include "events/CmdRegGetVersionsRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "models/radarinfo/RadarInfo.h"

namespace kelda::test {
namespace {

using Lifecycle = OrvMgrTest;

TEST_F(Lifecycle, InitAndResetAreAnsweredInEveryLifecycleState) {
    start();
    ASSERT_TRUE(m_mgr->in("reset"));

    // Reset in reset: answered at once.
    uint32_t seq = request(RadarMgrResetReq());
    auto reset = viewEvent<RadarMgrResetRsp>("RadarMgrResetRsp", 1);
    EXPECT_EQ(reset.getStatus(), q("SUCCESS"));
    EXPECT_EQ(reset.getSeq(), seq);

    // Init in reset: success, and the manager waits in idle.
    seq = request(RadarMgrInitReq());
    auto init = viewEvent<RadarMgrInitRsp>("RadarMgrInitRsp", 1);
    EXPECT_EQ(init.getStatus(), q("SUCCESS"));
    EXPECT_EQ(init.getReason(), q("NONE"));
    EXPECT_EQ(init.getOrigin(), q("(Unspecified)"));
    EXPECT_EQ(init.getSeq(), seq);
    EXPECT_TRUE(m_mgr->in("idle"));

    // A second init: refused, nothing changes.
    request(RadarMgrInitReq());
    init = viewEvent<RadarMgrInitRsp>("RadarMgrInitRsp", 2);
    EXPECT_EQ(init.getStatus(), q("FAIL"));
    EXPECT_EQ(init.getReason(), q("STATE"));
    EXPECT_EQ(init.getOrigin(), q("RadarOrvMgr0"));
    EXPECT_TRUE(m_mgr->in("idle"));

    // Two resets back to back from idle: both answered, each with its own number, and back in reset.
    const uint32_t first = request(RadarMgrResetReq());
    const uint32_t second = request(RadarMgrResetReq());
    ASSERT_TRUE(waitFor([&] { return atView("RadarMgrResetRsp").size() == 3; }));
    settle();
    const auto resets = atView("RadarMgrResetRsp");
    ASSERT_EQ(resets.size(), 3u);
    EXPECT_EQ(decoded<RadarMgrResetRsp>(resets[1]).getSeq(), first);
    EXPECT_EQ(decoded<RadarMgrResetRsp>(resets[2]).getSeq(), second);
    EXPECT_EQ(decoded<RadarMgrResetRsp>(resets[2]).getStatus(), q("SUCCESS"));
    EXPECT_TRUE(m_mgr->in("reset"));
}

TEST_F(Lifecycle, NamesSlotsAndTransmitChannels) {
    EXPECT_EQ(m_mgr->m_model.getId(), q("RadarOrvMgr0"));
    const struct {
        int id;
        const char* name;
    } channels[] = {{0, "L1"}, {4, "L5"}, {5, "U1"}, {7, "U3"}, {21, "U17"}, {22, ""}, {-1, ""}};
    for (const auto& c : channels) {
        EXPECT_EQ(m_mgr->m_model.txChannelName(c.id), q(c.name)) << c.id;
    }
}

// A request that no state takes is still answered: a refusal, or success where there is nothing to undo.
TEST_F(Lifecycle, RequestsThatNoStateTakesAreAnswered) {
    start();
    request(RadarMgrConnectReq());
    request(RadarMgrDisconnectReq());
    request(RadarMgrTrackEnableReq());
    auto connect = viewEvent<RadarMgrConnectRsp>("RadarMgrConnectRsp");
    EXPECT_EQ(connect.getStatus(), q("FAIL"));
    EXPECT_EQ(connect.getReason(), q("STATE"));
    EXPECT_EQ(viewEvent<RadarMgrDisconnectRsp>("RadarMgrDisconnectRsp").getStatus(), q("SUCCESS"));
    auto track = viewEvent<RadarMgrTrackEnableRsp>("RadarMgrTrackEnableRsp");
    EXPECT_EQ(track.getStatus(), q("FAIL"));
    EXPECT_EQ(track.getReaderOrv(), nullptr);

    request(RadarMgrInitReq());
    ASSERT_TRUE(waitFor([&] { return m_mgr->in("idle"); }));
    // Idle: no data port to enable, no script generation, a slot of the other family refused.
    request(RadarMgrTrackEnableReq());
    request(RadarMgrGenScriptReq());
    track = viewEvent<RadarMgrTrackEnableRsp>("RadarMgrTrackEnableRsp", 2);
    EXPECT_EQ(track.getReason(), q("STATE"));
    auto script = viewEvent<RadarMgrGenScriptRsp>("RadarMgrGenScriptRsp");
    EXPECT_EQ(script.getStatus(), q("FAIL"));
    EXPECT_EQ(script.getReason(), q("UNSUPPORTED"));
    Config::getInstance()->radars[0].general.productMode = ProductModeId::TALVEX;
    request(RadarMgrConnectReq());
    connect = viewEvent<RadarMgrConnectRsp>("RadarMgrConnectRsp", 2);
    EXPECT_EQ(connect.getStatus(), q("FAIL"));
    EXPECT_EQ(connect.getReason(), q("CONFIG"));
    EXPECT_EQ(connect.getOrigin(), q("RadarOrvMgr0"));
    EXPECT_TRUE(m_mgr->in("idle"));
    EXPECT_EQ(m_mgr->m_model.context(), nullptr);
}

using Simulation = OrvMgrTest;

// In simulation the manager connects without a radar and sets itself up from canned replies, whose
// serial number names the slot; the canned replies are all good, so nothing is worth a warning.
TEST_F(Simulation, ConnectsSetsUpAndRunsAnActivationOnCannedReplies) {
    for (unsigned slot : {0u, 2u}) {
        SCOPED_TRACE(slot);
        LogCapture log;
        m_view.model(0).m_received.clear();
        makeManager(slot);
        Config::getInstance()->application.radarSim = true;
        Config::getInstance()->application.radarMon = true;
        start();
        request(RadarMgrInitReq());
        request(RadarMgrConnectReq());
        EXPECT_EQ(viewEvent<RadarMgrConnectRsp>("RadarMgrConnectRsp").getStatus(), q("PROGRESS"));
        const auto ind = viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd");
        ASSERT_TRUE(ind.getRadarInfo());
        EXPECT_EQ(ind.getRadarInfo()->m_serialNumber, QStringLiteral("0000%1").arg(slot));
        EXPECT_EQ(ind.getRadarInfo()->m_productMode, q("Brenvo"));
        EXPECT_TRUE(ind.getRadarInfo()->m_productionMode);
        EXPECT_EQ(ind.getOrigin(), m_name);
        EXPECT_TRUE(m_mgr->in("inactive"));
        EXPECT_TRUE(m_mgr->in("cmdSimIdle"));
        EXPECT_EQ(log.lines().filter(QRegularExpression(QStringLiteral("^WARN"))), QStringList());
    }

    // Activation runs its steps on canned replies.
    request(RadarMgrActivateReq());
    EXPECT_EQ(viewEvent<RadarMgrActivateRsp>("RadarMgrActivateRsp").getStatus(), q("PROGRESS"));
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd");
    ASSERT_TRUE(m_mgr->in("active"));

    // Requests that the parallel regions see at once are answered once each.
    request(RadarMgrActivateReq());
    request(RadarMgrDeactivateReq());
    ASSERT_TRUE(waitFor([&] { return !atView("RadarMgrDeactivateInd").empty(); }));
    settle(100);
    const auto activates = atView("RadarMgrActivateRsp");
    ASSERT_EQ(activates.size(), 2u);
    EXPECT_EQ(decoded<RadarMgrActivateRsp>(activates[1]).getReason(), q("STATE"));
    ASSERT_EQ(atView("RadarMgrDeactivateRsp").size(), 1u);
    EXPECT_EQ(decoded<RadarMgrDeactivateRsp>(atView("RadarMgrDeactivateRsp")[0]).getStatus(), q("PROGRESS"));
    EXPECT_TRUE(m_mgr->in("inactive"));
    // In inactive too: one answer, though three regions hold the state.
    request(RadarMgrDeactivateReq());
    ASSERT_TRUE(waitFor([&] { return atView("RadarMgrDeactivateRsp").size() == 2; }));
    settle();
    EXPECT_EQ(atView("RadarMgrDeactivateRsp").size(), 2u);
    EXPECT_EQ(decoded<RadarMgrDeactivateRsp>(atView("RadarMgrDeactivateRsp")[1]).getStatus(), q("SUCCESS"));

    // Disconnect: the radar leaves service mode first, then the manager is back in idle.
    request(RadarMgrDisconnectReq());
    viewEvent<RadarMgrDisconnectInd>("RadarMgrDisconnectInd");
    EXPECT_EQ(atView("RadarMgrDisconnectRsp").size(), 1u);
    EXPECT_EQ(atMgr("CmdRegExitServiceReq").size(), 2u); // activation, then before the disconnect
    EXPECT_TRUE(m_mgr->in("idle"));
}

// A reset while scanning (the console shutting down) stops the radar, disconnects it and only then
// answers, with the manager back in reset.
TEST_F(Simulation, AResetWhileScanningDisconnectsFirst) {
    Config::getInstance()->application.radarSim = true;
    start();
    request(RadarMgrInitReq());
    request(RadarMgrConnectReq());
    viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd");
    request(RadarMgrActivateReq());
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd");
    const uint32_t seq = request(RadarMgrResetReq());
    const auto reset = viewEvent<RadarMgrResetRsp>("RadarMgrResetRsp");
    EXPECT_EQ(reset.getStatus(), q("SUCCESS"));
    EXPECT_EQ(reset.getSeq(), seq);
    ASSERT_EQ(atView("RadarMgrDisconnectInd").size(), 1u);
    EXPECT_LT(atView("RadarMgrDeactivateInd").at(0).ordinal, atView("RadarMgrDisconnectInd")[0].ordinal);
    EXPECT_LT(atView("RadarMgrDisconnectInd")[0].ordinal, atView("RadarMgrResetRsp")[0].ordinal);
    EXPECT_TRUE(m_mgr->in("reset"));
    EXPECT_EQ(m_mgr->m_model.context(), nullptr);
}

// Commands wait their turn in the command queue; one that finds the queue full is refused at once.
TEST_F(Simulation, CommandsAreServedInOrderAndAFullQueueRefuses) {
    Config::getInstance()->application.radarSim = true;
    start();
    request(RadarMgrInitReq());
    request(RadarMgrConnectReq());
    viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd");
    const size_t before = atMgr("CmdRegGetVersionsRsp").size();
    // One runs, eight wait, the tenth finds the queue full.
    for (uint32_t seq = 1000; seq < 1010; ++seq) {
        command(CmdRegGetVersionsReq(), seq);
    }
    ASSERT_TRUE(waitFor([&] { return atMgr("CmdRegGetVersionsRsp").size() == before + 10; }));
    const auto rsps = atMgr("CmdRegGetVersionsRsp");
    const auto refused = decoded<CmdRegGetVersionsRsp>(rsps[before]);
    EXPECT_EQ(refused.getSeq(), 1009u);
    EXPECT_EQ(refused.getStatus(), q("FAIL"));
    EXPECT_EQ(refused.getReason(), q("STATE"));
    for (uint32_t i = 0; i < 9; ++i) {
        const auto served = decoded<CmdRegGetVersionsRsp>(rsps[before + 1 + i]);
        EXPECT_EQ(served.getSeq(), 1000 + i);
        EXPECT_EQ(served.getStatus(), q("SUCCESS"));
        EXPECT_STREQ(served.getVersions().platform, "VOLMAR2");
    }

    // Clearing both modes takes the command region back to the radar path at once.
    Config::getInstance()->application.radarSim = false;
    ConfigMgrUpdateInd update;
    m_view.send(update, m_name);
    ASSERT_TRUE(waitFor([&] { return m_mgr->in("cmdIdle"); }));
    EXPECT_TRUE(m_mgr->in("inactive"));
}

} // namespace
} // namespace kelda::test
