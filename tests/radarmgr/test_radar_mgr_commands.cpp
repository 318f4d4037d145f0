// The command region: one list at a time, every list answered once, nothing unfit sent to the radar.

#include "RadarMgrTest.h"

#include "events/ConfigMgrUpdateInd.h"

#include <QElapsedTimer>

namespace kelda::test {
namespace {

using arlink_fake::reply_script;

const QString CMD_RSP = QStringLiteral("RadarMgrCmdRsp");

class CommandRegion : public RadarMgrTest {
protected:
    void SetUp() override {
        RadarMgrTest::SetUp();
        m_periods.keepalive = 60000; // no keepalive query between the lists of these tests
    }

    std::vector<std::string> receivedSince(arlink_fake::fake_radar& radar, size_t from) {
        const std::vector<std::string> all = radar.command().received();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }

    void setCmdTimeout(int ms) {
        m_periods.cmd = ms;
        applyPeriods();
    }
};

TEST_F(CommandRegion, ListsAreAnsweredWholeInTheirOrderAndNeverInterleaveAtTheRadar) {
    auto& radar = connectedSlot();
    radar.command().set_reply("A1", reply_script::split("first\r\nOK\r\n", {3}, 80));
    radar.command().set_reply("A2", reply_script::whole("CE\r\n"));
    const size_t before = radar.command().received().size();

    const uint32_t seqA = sendCmds({"A1", "A2", "A3"});
    const uint32_t seqB = sendCmds({"B1", "B2"});
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 2));

    EXPECT_EQ(receivedSince(radar, before), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2"}));
    const auto a = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0);
    const auto b = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 1);
    EXPECT_EQ(a.getSeq(), seqA);
    EXPECT_EQ(b.getSeq(), seqB);
    EXPECT_EQ(a.getStatus(), "SUCCESS");
    EXPECT_EQ(a.getOrigin(), "RadarMgr0");
    ASSERT_TRUE(a.getStatusVec());
    ASSERT_EQ(a.getStatusVec()->size(), 3u);
    EXPECT_EQ(static_cast<int>(a.getStatusVec()->at(0).cmdStatus), 0);
    EXPECT_EQ(static_cast<int>(a.getStatusVec()->at(1).cmdStatus), 2); // refused, yet the list goes on
    EXPECT_EQ(static_cast<int>(a.getStatusVec()->at(2).cmdStatus), 0);
    EXPECT_EQ(a.getStatusVec()->at(0).reply, "first\r\nOK\r\n");
    ASSERT_TRUE(b.getStatusVec());
    EXPECT_EQ(b.getStatusVec()->size(), 2u);
}

TEST_F(CommandRegion, ACommandTheRadarLeavesUnansweredFailsTheListWithNetworkAndStopsIt) {
    auto& radar = connectedSlot();
    radar.command().set_reply("HUSH", reply_script::silence());
    const size_t before = radar.command().received().size();

    QElapsedTimer clock;
    clock.start();
    sendCmds({"X1", "HUSH", "X3"});
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 1));
    // The library's 500 ms reply time-out ends it, well before the manager's own.
    EXPECT_LT(clock.elapsed(), m_periods.cmd);
    const auto rsp = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0);
    EXPECT_EQ(rsp.getStatus(), "FAIL");
    EXPECT_EQ(rsp.getReason(), "NETWORK");
    EXPECT_FALSE(rsp.getStatusVec()); // not even the first command's reply
    settle(100);
    EXPECT_EQ(receivedSince(radar, before), (std::vector<std::string>{"X1", "HUSH"}));
}

TEST_F(CommandRegion, AReplyAfterItsTimeOutIsDroppedAndNeverCompletesTheNextCommand) {
    auto& radar = connectedSlot();
    radar.command().set_reply("SLOW", heldBack("late answer\r\nOK\r\n"));
    radar.command().set_reply("FAST", reply_script::whole("fast answer\r\nOK\r\n"));

    // The radar holds the reply until the manager has given up, which a short time-out makes quick.
    setCmdTimeout(300);
    sendCmds({"SLOW"});
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0).getReason(), "TIMEOUT");
    radar.command().hurry();
    ASSERT_TRUE(
        waitFor([] { return logLines().filter(QStringLiteral("late command result dropped")).size() == 1; }));

    // Far above the fast reply's round trip, so only a wrong reply could end this command.
    setCmdTimeout(10000);
    sendCmds({"FAST"});
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 2));
    const auto rsp = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 1);
    EXPECT_EQ(rsp.getStatus(), "SUCCESS");
    ASSERT_TRUE(rsp.getStatusVec());
    ASSERT_EQ(rsp.getStatusVec()->size(), 1u);
    EXPECT_EQ(rsp.getStatusVec()->at(0).reply, "fast answer\r\nOK\r\n");
}

// The library may still be copying a reply the manager gave up on while the next lists go out: lists
// keep coming until the library takes one again, and that one gets its own reply. Under
// ThreadSanitizer this shows that the GUI thread never writes the buffer the library fills.
TEST_F(CommandRegion, ListsSentWhileALateReplyIsCopiedGetTheirOwnReplies) {
    auto& radar = connectedSlot();
    radar.command().set_reply("SLOW", heldBack(std::string(500000, 'x') + "\r\nOK\r\n"));
    radar.command().set_reply("NEXT", reply_script::whole("next\r\nOK\r\n"));
    // A few rounds, since the copy is short and the race needs the GUI thread inside it.
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        int answers = m_guiInbox.count(CMD_RSP);
        // The manager gives up on the held reply quickly; the radar then sends the rest of it at once.
        setCmdTimeout(200);
        sendCmds({"SLOW"});
        ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, ++answers));
        EXPECT_EQ(m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, answers - 1).getReason(), "TIMEOUT");
        setCmdTimeout(10000);
        radar.command().hurry();
        // Refused at once while the library is busy; the first one it takes is answered.
        bool answered = false;
        for (int sent = 0; sent < 2000 && !answered; ++sent) {
            sendCmds({"NEXT"});
            ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, ++answers));
            const auto rsp = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, answers - 1);
            answered = rsp.getStatus() == QLatin1String("SUCCESS");
            if (answered) {
                ASSERT_TRUE(rsp.getStatusVec());
                ASSERT_EQ(rsp.getStatusVec()->size(), 1u);
                EXPECT_EQ(rsp.getStatusVec()->at(0).reply, "next\r\nOK\r\n");
            } else {
                EXPECT_EQ(rsp.getReason(), "NETWORK");
            }
        }
        EXPECT_TRUE(answered);
        EXPECT_TRUE(waitFor([&] {
            return logLines().filter(QStringLiteral("late command result dropped")).size() == round;
        }));
    }
}

TEST_F(CommandRegion, UnfitListsAreRefusedWithParameterAndNothingReachesTheRadar) {
    auto& radar = connectedSlot();
    const size_t before = radar.command().received().size();

    sendCmds({});
    RadarMgrCmdReq absent;
    sendFromGui(absent);
    const uint32_t twoLines = sendCmds({"MODE:SWT:STOP\r\nRESET:PARAMETERS"});

    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 3));
    for (int i = 0; i < 3; ++i) {
        const auto rsp = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, i);
        EXPECT_EQ(rsp.getStatus(), "FAIL");
        EXPECT_EQ(rsp.getReason(), "PARAMETER");
        EXPECT_FALSE(rsp.getStatusVec());
    }
    EXPECT_EQ(m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 2).getSeq(), twoLines);
    settle(100);
    EXPECT_TRUE(receivedSince(radar, before).empty());
}

// Any controller may send a list; its answer goes to that sender alone, under the sender's sequence
// number, and a list of the terminal's in between keeps its own answer.
TEST_F(CommandRegion, AListFromAnotherSenderIsServedAndAnsweredToThatSender) {
    auto& radar = connectedSlot();
    radar.command().set_reply("OTHER", reply_script::whole("other\r\nOK\r\n"));
    const size_t before = radar.command().received().size();
    ProbeController other(QStringLiteral("RadarOrvMgr0"), 1);
    Inbox otherInbox(other);
    other.start();

    RadarMgrCmdReq foreign(QStringLiteral("RadarMgr0"), 7,
                           std::make_shared<RadarMgrCmdReq::StrVec>(1, "OTHER"));
    other.send(foreign);
    const uint32_t foreignSeq = foreign.getSeq();
    const uint32_t mine = sendCmds({"MINE"});

    ASSERT_TRUE(otherInbox.waitCount(CMD_RSP, 1));
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 1));
    const auto answer = otherInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0);
    EXPECT_EQ(answer.getSeq(), foreignSeq);
    EXPECT_EQ(answer.getReceiver(), "RadarOrvMgr0");
    EXPECT_EQ(answer.getStatus(), "SUCCESS");
    ASSERT_TRUE(answer.getStatusVec());
    ASSERT_EQ(answer.getStatusVec()->size(), 1u);
    EXPECT_EQ(answer.getStatusVec()->at(0).reply, "other\r\nOK\r\n");
    EXPECT_EQ(m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0).getSeq(), mine);
    settle(100);
    EXPECT_EQ(otherInbox.count(CMD_RSP), 1);
    EXPECT_EQ(m_guiInbox.count(CMD_RSP), 1);
    EXPECT_EQ(receivedSince(radar, before), (std::vector<std::string>{"OTHER", "MINE"}));
}

TEST_F(CommandRegion, InSimulationEveryListIsAnsweredByTheManagerWithEmptyReplies) {
    Config::getInstance()->application.radarSim = true;
    auto radar = makeRadar();
    addManager();

    QElapsedTimer clock;
    clock.start();
    sendCmds({"A", "B", "C", "D"});
    sendCmds({"E"});
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 2));
    EXPECT_GE(clock.elapsed(), 2 * m_periods.simCmd - 10);
    const auto first = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0);
    ASSERT_TRUE(first.getStatusVec());
    ASSERT_EQ(first.getStatusVec()->size(), 4u);
    for (const RadarCmdStatus& reply : *first.getStatusVec()) {
        EXPECT_EQ(static_cast<int>(reply.cmdStatus), 0);
        EXPECT_TRUE(reply.reply.isEmpty());
    }
    EXPECT_EQ(radar->command().connections(), 0u);
}

TEST_F(CommandRegion, SwitchingSimulationOnLetsTheListInFlightFinishAtTheRadar) {
    auto& radar = connectedSlot();
    radar.command().set_reply("SLOWISH", heldBack("done\r\nOK\r\n"));
    sendCmds({"SLOWISH"});
    ASSERT_TRUE(waitFor([&] { return radar.command().received().back() == "SLOWISH"; }));
    Config::getInstance()->application.radarSim = true;
    ConfigMgrUpdateInd changed;
    changed.setReceiver(QStringLiteral("RadarMgr0"));
    m_gui.send(changed);
    // The switch reaches the manager while the list is still at the radar.
    ASSERT_TRUE(drainPostedEvents());
    radar.command().hurry();
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 1));
    const auto rsp = m_guiInbox.nth<RadarMgrCmdRsp>(CMD_RSP, 0);
    ASSERT_TRUE(rsp.getStatusVec());
    EXPECT_EQ(rsp.getStatusVec()->at(0).reply, (heldBackFiller() + "done\r\nOK\r\n").c_str());
    // The region keeps its mode until the next change: later lists still go to the radar.
    sendCmds({"AFTER"});
    ASSERT_TRUE(m_guiInbox.waitCount(CMD_RSP, 2));
    EXPECT_EQ(radar.command().received().back(), "AFTER");
}

} // namespace
} // namespace kelda::test
