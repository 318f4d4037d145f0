/*
 * Drives the radar group controller with init and reset requests sent under the name SysMgr, and
 * checks what it asks of its eight managers and how it answers. In the fixture tests a request
 * leaves through sendToGroup, the manager probes record what the group sends them, answer replies
 * from a chosen probe, and m_inbox collects the group's responses. A test waits with allReceived
 * before it answers, because answer replies to a request the probe already holds. Counts and
 * indexes are cumulative within a test. The last test runs the group without probes.
 */
#include "common/Component.h"
#include "common/FrameworkTest.h"
#include "common/ProbeInbox.h"
#include "controllers/RadarGrp.h"
#include "events/RadarGrpInitReq.h"
#include "events/RadarGrpInitRsp.h"
#include "events/RadarGrpResetReq.h"
#include "events/RadarGrpResetRsp.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace kelda::test {
namespace {

// The inbox is searched by these names, so they have to match the events' own names exactly.
const QString GRP_INIT_RSP = QStringLiteral("RadarGrpInitRsp");
const QString GRP_RESET_RSP = QStringLiteral("RadarGrpResetRsp");

// The group with eight probes in its managers' places: registered first, the probes keep the names,
// so the group's requests reach them and the test answers in any order it likes.
class RadarGroup : public ::testing::Test {
protected:
    void SetUp() override {
        // Indexes 0 to 3 become RadarMgr0 to RadarMgr3 and 4 to 7 become RadarOrvMgr0 to
        // RadarOrvMgr3. The tests rely on this order, both to check the sending order and to pick
        // a manager: index 6 is RadarOrvMgr2.
        for (const char* base : {"RadarMgr", "RadarOrvMgr"}) {
            for (unsigned slot = 0; slot < 4; ++slot) {
                m_managers.push_back(
                    std::make_unique<ProbeController>(instanceName(QString::fromLatin1(base), slot), 1));
                m_managers.back()->start();
            }
        }
        m_sysMgr.start();
        m_group = std::make_unique<RadarGrp>(QStringLiteral("RadarGrp"));
        // Room for the test to answer at its own pace; the time-outs are tested on their own.
        m_group->getModel().setWaitTimes(5000, 5000);
        m_group->start();
    }

    int countAt(ProbeController& probe, const QString& name) {
        return probe.model(0).receivedNames().count(name);
    }

    // Goes through the whole record and keeps overwriting, so the latest match wins, which matters
    // once a manager has been asked twice. With no match the result is a default-built request.
    template <typename Req> Req lastRequest(ProbeController& probe, const QString& name) {
        Req found;
        for (const auto& r : probe.model(0).m_received) {
            if (r.event.name() == name) {
                found = Event::FromVariant<Req>(r.event);
            }
        }
        return found;
    }

    // Manager i (0 to 7) answers the last request of that kind it received.
    template <typename Req, typename Rsp>
    void answer(int i, const QString& reqName, const char* status = STATUS_SUCCESS,
                const char* reason = REASON_NONE, const QString& origin = QString::fromLatin1(UNSPECIFIED)) {
        ProbeController& probe = *m_managers[static_cast<size_t>(i)];
        Req req = lastRequest<Req>(probe, reqName);
        Rsp rsp(QString::fromLatin1(status), QString::fromLatin1(reason), origin);
        probe.send(rsp, req);
    }

    // Takes the group through a complete init. Both counts are read before sending and waited for
    // as increments, so earlier traffic does not disturb it. It checks that a response came, not
    // its status. The ASSERT macros need a void function and leave only this helper, not the
    // calling test.
    void initAll() {
        const int asked = countAt(*m_managers[0], QStringLiteral("RadarMgrInitReq"));
        const int answered = m_inbox.count(GRP_INIT_RSP);
        RadarGrpInitReq init;
        sendToGroup(init);
        ASSERT_TRUE(allReceived(QStringLiteral("RadarMgrInitReq"), asked + 1));
        for (int i = 0; i < 8; ++i) {
            answer<RadarMgrInitReq, RadarMgrInitRsp>(i, QStringLiteral("RadarMgrInitReq"));
        }
        ASSERT_TRUE(m_inbox.waitCount(GRP_INIT_RSP, answered + 1));
    }

    // Changes the caller's event in place, so a test can later compare its getSeq() with the
    // response's. The first request gets 41 and each further one the next number, which keeps the
    // requests of a test apart.
    void sendToGroup(Event& e) {
        e.setReceiver(QStringLiteral("RadarGrp"));
        e.setSeq(++m_seq);
        m_sysMgr.send(e);
    }

    // A single probe with fewer than n such events keeps the wait going; more than n also passes,
    // so exact counts are checked separately.
    bool allReceived(const QString& name, int n) {
        return waitFor([&] {
            for (auto& probe : m_managers) {
                if (countAt(*probe, name) < n) {
                    return false;
                }
            }
            return true;
        });
    }

    void TearDown() override {
        // The group goes first, while the probes it sends to still exist.
        m_group.reset();
        m_managers.clear();
    }

    ProbeController m_sysMgr{QStringLiteral("SysMgr"), 1};
    // Refers to m_sysMgr and so has to be declared after it, since members are built in
    // declaration order.
    Inbox m_inbox{m_sysMgr};
    std::vector<std::unique_ptr<ProbeController>> m_managers;
    std::unique_ptr<RadarGrp> m_group;
    uint32_t m_seq = 40;
};

TEST_F(RadarGroup, InitGoesToAllEightInSlotOrderAndIsAnsweredOnlyAfterTheLastSuccess) {
    RadarGrpInitReq init;
    sendToGroup(init);
    ASSERT_TRUE(allReceived(QStringLiteral("RadarMgrInitReq"), 1));

    // Filled in the order of m_managers, so a sorted list means that the RadarMgr probes were
    // asked before the RadarOrvMgr ones, each kind by slot.
    std::vector<int> ordinals;
    std::set<uint32_t> seqs;
    for (auto& probe : m_managers) {
        const auto& r = probe->model(0).m_received.front();
        ordinals.push_back(r.ordinal);
        const Event req = Event::FromVariant<RadarMgrInitReq>(r.event);
        EXPECT_EQ(req.getSender(), "RadarGrp");
        seqs.insert(req.getSeq());
    }
    EXPECT_TRUE(std::is_sorted(ordinals.begin(), ordinals.end()));
    EXPECT_EQ(seqs.size(), 8u);

    // Answers in reverse order; a second answer from the same manager does not count twice.
    for (int i = 7; i >= 1; --i) {
        answer<RadarMgrInitReq, RadarMgrInitRsp>(i, QStringLiteral("RadarMgrInitReq"));
    }
    // This makes eight answers from seven managers: a group that merely counted answers would
    // finish here, although manager 0 is still silent.
    answer<RadarMgrInitReq, RadarMgrInitRsp>(7, QStringLiteral("RadarMgrInitReq"));
    // That no response comes can only be shown by giving a wrong one time to arrive.
    settle(100);
    EXPECT_EQ(m_inbox.count(GRP_INIT_RSP), 0);
    answer<RadarMgrInitReq, RadarMgrInitRsp>(0, QStringLiteral("RadarMgrInitReq"));
    ASSERT_TRUE(m_inbox.waitCount(GRP_INIT_RSP, 1));
    const auto rsp = m_inbox.nth<RadarGrpInitRsp>(GRP_INIT_RSP, 0);
    EXPECT_EQ(rsp.getStatus(), "SUCCESS");
    EXPECT_EQ(rsp.getSeq(), init.getSeq());

    // A second init is refused without a word to the managers.
    RadarGrpInitReq again;
    sendToGroup(again);
    ASSERT_TRUE(m_inbox.waitCount(GRP_INIT_RSP, 2));
    const auto refused = m_inbox.nth<RadarGrpInitRsp>(GRP_INIT_RSP, 1);
    EXPECT_EQ(refused.getStatus(), "FAIL");
    EXPECT_EQ(refused.getReason(), "STATE");
    // The group names itself as origin because the refusal is its own; a manager's failure carries
    // the origin from that manager's answer instead.
    EXPECT_EQ(refused.getOrigin(), "RadarGrp");
    EXPECT_EQ(countAt(*m_managers[0], QStringLiteral("RadarMgrInitReq")), 1);
}

TEST_F(RadarGroup, OneFailedManagerFailsTheInitAtOnceWithItsReasonAndOrigin) {
    RadarGrpInitReq init;
    sendToGroup(init);
    ASSERT_TRUE(allReceived(QStringLiteral("RadarMgrInitReq"), 1));
    answer<RadarMgrInitReq, RadarMgrInitRsp>(0, QStringLiteral("RadarMgrInitReq"));
    // The six other managers stay silent, so the group cannot be waiting for a full set. The
    // reason and origin given here are what the response must repeat.
    answer<RadarMgrInitReq, RadarMgrInitRsp>(6, QStringLiteral("RadarMgrInitReq"), STATUS_FAIL, REASON_CONFIG,
                                             QStringLiteral("RadarOrvMgr2"));
    ASSERT_TRUE(m_inbox.waitCount(GRP_INIT_RSP, 1));
    const auto rsp = m_inbox.nth<RadarGrpInitRsp>(GRP_INIT_RSP, 0);
    EXPECT_EQ(rsp.getStatus(), "FAIL");
    EXPECT_EQ(rsp.getReason(), "CONFIG");
    EXPECT_EQ(rsp.getOrigin(), "RadarOrvMgr2");
}

TEST_F(RadarGroup, ASecondResetWaitsForTheFirstAndAResetInResetIsAnsweredAtOnce) {
    // Nothing has been initialised yet, so the group answers by itself and the managers see no
    // request.
    RadarGrpResetReq idle;
    sendToGroup(idle);
    ASSERT_TRUE(m_inbox.waitCount(GRP_RESET_RSP, 1));
    EXPECT_EQ(m_inbox.nth<RadarGrpResetRsp>(GRP_RESET_RSP, 0).getStatus(), "SUCCESS");
    EXPECT_EQ(countAt(*m_managers[0], QStringLiteral("RadarMgrResetReq")), 0);

    initAll();

    RadarGrpResetReq first;
    sendToGroup(first);
    RadarGrpResetReq second;
    sendToGroup(second);
    ASSERT_TRUE(allReceived(QStringLiteral("RadarMgrResetReq"), 1));
    settle(50);
    // The one response is still that of the idle reset; neither of the two new ones may be
    // answered before the managers are.
    EXPECT_EQ(m_inbox.count(GRP_RESET_RSP), 1);
    for (int i = 0; i < 8; ++i) {
        answer<RadarMgrResetReq, RadarMgrResetRsp>(i, QStringLiteral("RadarMgrResetReq"));
    }
    ASSERT_TRUE(m_inbox.waitCount(GRP_RESET_RSP, 3));
    // Index 0 holds the idle reset. With numbers 41 for that, 42 for the init, 43 for the first
    // and 44 for the second, the responses at 1 and 2 must carry 43 and 44 in that order.
    EXPECT_EQ(m_inbox.nth<RadarGrpResetRsp>(GRP_RESET_RSP, 1).getSeq(), first.getSeq());
    EXPECT_EQ(m_inbox.nth<RadarGrpResetRsp>(GRP_RESET_RSP, 2).getSeq(), second.getSeq());
    EXPECT_EQ(m_inbox.nth<RadarGrpResetRsp>(GRP_RESET_RSP, 2).getStatus(), "SUCCESS");
    // The deferred one found the group in reset: the managers were asked once.
    EXPECT_EQ(countAt(*m_managers[3], QStringLiteral("RadarMgrResetReq")), 1);
}

TEST_F(RadarGroup, AResetThatAManagerFailsOrThatRunsOutOfTimeIsAnsweredFail) {
    struct Case {
        bool answerFail; // else nobody answers
        const char* reason;
        const char* origin;
    };
    initAll();
    // The second case starts in the error state left by the first, so it also shows that a reset
    // from error asks the managers again, unlike one in reset.
    for (const Case& c : {Case{true, "HARDWARE", "RadarMgr3"}, Case{false, "TIMEOUT", "RadarGrp"}}) {
        SCOPED_TRACE(c.reason);
        const int before = m_inbox.count(GRP_RESET_RSP);
        const int asked = countAt(*m_managers[0], QStringLiteral("RadarMgrResetReq"));
        // Shortened only after initAll, which thus ran with the long waits from SetUp.
        m_group->getModel().setWaitTimes(100, 150);
        RadarGrpResetReq reset;
        sendToGroup(reset);
        ASSERT_TRUE(allReceived(QStringLiteral("RadarMgrResetReq"), asked + 1));
        if (c.answerFail) {
            answer<RadarMgrResetReq, RadarMgrResetRsp>(3, QStringLiteral("RadarMgrResetReq"), STATUS_FAIL,
                                                       c.reason, QString::fromLatin1(c.origin));
        }
        ASSERT_TRUE(m_inbox.waitCount(GRP_RESET_RSP, before + 1));
        const auto rsp = m_inbox.nth<RadarGrpResetRsp>(GRP_RESET_RSP, before);
        EXPECT_EQ(rsp.getStatus(), "FAIL");
        EXPECT_EQ(rsp.getReason(), c.reason);
        // On a time-out no manager has reported anything, so the group itself is the origin.
        EXPECT_EQ(rsp.getOrigin(), c.origin);
        // Longer than both waits of 100 and 150 ms, so a timer still running after the failure
        // would fire here and show up as a second response.
        settle(200);
        EXPECT_EQ(m_inbox.count(GRP_RESET_RSP), before + 1);
        // From error, an init is refused.
        RadarGrpInitReq init;
        sendToGroup(init);
        ASSERT_TRUE(m_inbox.waitCount(GRP_INIT_RSP, m_inbox.count(GRP_INIT_RSP) + 1));
    }
}

// No probe takes a manager's name here, the wait times stay at their defaults and no radar is set
// up: init and reset have to succeed without a connection.
TEST(RadarGroupWithItsManagers, InitialisesAndResetsTheEightRealManagers) {
    ProbeController sysMgr(QStringLiteral("SysMgr"), 1);
    sysMgr.start();
    Inbox inbox(sysMgr);
    RadarGrp group(QStringLiteral("RadarGrp"));
    group.start();
    RadarGrpInitReq init;
    init.setReceiver(QStringLiteral("RadarGrp"));
    sysMgr.send(init);
    ASSERT_TRUE(inbox.waitCount(GRP_INIT_RSP, 1));
    EXPECT_EQ(inbox.nth<RadarGrpInitRsp>(GRP_INIT_RSP, 0).getStatus(), "SUCCESS");
    RadarGrpResetReq reset;
    reset.setReceiver(QStringLiteral("RadarGrp"));
    sysMgr.send(reset);
    ASSERT_TRUE(inbox.waitCount(GRP_RESET_RSP, 1));
    EXPECT_EQ(inbox.nth<RadarGrpResetRsp>(GRP_RESET_RSP, 0).getStatus(), "SUCCESS");
}

} // namespace
} // namespace kelda::test
