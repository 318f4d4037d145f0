// The playback group with its four real managers: one init and one reset reach them all, and a reset
// ends a running playback without a word to its client.

#include "common/ProbeInbox.h"
#include "controllers/PlaybackGrp.h"
#include "events/PlaybackGrpInitReq.h"
#include "events/PlaybackGrpInitRsp.h"
#include "events/PlaybackGrpResetReq.h"
#include "events/PlaybackGrpResetRsp.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"
#include "playback/ManagerRig.h"

namespace {

using namespace kelda;
using namespace kelda::test;

// Sends the request and polls the sender's received events for the answer with the same name and
// sequence number. Earlier answers of that type stay in the list, so the sequence number is what
// tells them apart. On a timeout the test is marked failed and a default-made answer comes back.
template <typename Rsp> Rsp answer(ProbeController& from, Event& req, const QString& to) {
    from.send(req, to);
    Rsp found;
    // Drops the seven characters of "kelda::", since received events are compared by their bare
    // name.
    const QString name = QString::fromLatin1(Rsp::staticMetaTypeName()).mid(7);
    EXPECT_TRUE(spin([&] {
        for (const auto& r : from.model(0).m_received) {
            if (r.event.name() == name && Event::FromVariant<Rsp>(r.event).getSeq() == req.getSeq()) {
                found = Event::FromVariant<Rsp>(r.event);
                return true;
            }
        }
        return false;
    })) << name.toStdString();
    return found;
}

TEST(PlaybackGroup, InitialisesAndResetsItsFourManagersAndAResetEndsAPlaybackSilently) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(writeTalvexRecording(dir.path(), {{PLAYBACK_TRACK, evenTimes(T0, 100, 10), 0, 0}}, &error));
    ProbeController supervisor(QStringLiteral("SysMgr"), 1);
    ProbeController view(QStringLiteral("RadarView1"), 1);
    auto group = std::make_unique<PlaybackGrp>(QStringLiteral("PlaybackGrp"));
    group->start();
    supervisor.start();
    view.start();
    auto managersIn = [&](const char* state) {
        // Each poll starts again at slot 0, so this succeeds only when all managers are found in
        // the state within one pass.
        return spin([&] {
            for (unsigned i = 0; i < PlaybackGrpModel::SLOTS; ++i) {
                if (!group->getModel().getManager(i).getChart().isActive(QString::fromLatin1(state))) {
                    return false;
                }
            }
            return true;
        });
    };

    PlaybackGrpInitReq init;
    const PlaybackGrpInitRsp initRsp = answer<PlaybackGrpInitRsp>(supervisor, init, "PlaybackGrp");
    EXPECT_EQ(initRsp.getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(managersIn("idle"));

    PlaybackMgrStartReq start(QString(), 0, dir.path(), 31, 1.0f, false, false);
    ASSERT_EQ(answer<PlaybackMgrStartRsp>(view, start, "PlaybackMgr1").getStatus(), STATUS_SUCCESS);
    // The answer alone does not show that the playback runs, and the reset below is meant to meet
    // a running one.
    ASSERT_TRUE(spin([&] { return group->getModel().getManager(1).getChart().isActive("playing"); }));

    // A group that is already initialised refuses a second init because of its state.
    PlaybackGrpInitReq again;
    EXPECT_EQ(answer<PlaybackGrpInitRsp>(supervisor, again, "PlaybackGrp").getReason(), REASON_STATE);

    PlaybackGrpResetReq reset;
    EXPECT_EQ(answer<PlaybackGrpResetRsp>(supervisor, reset, "PlaybackGrp").getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(managersIn("reset"));
    EXPECT_TRUE(spin([&] { return group->getChart().isActive("reset"); }));
    // Leaves time for late events; checked at once, the absence of a stop answer or an error would
    // prove little.
    settle();
    for (const auto& r : view.model(0).m_received) {
        EXPECT_NE(r.event.name(), "PlaybackMgrStopRsp");
        EXPECT_NE(r.event.name(), "PlaybackMgrErrorInd");
    }
}

// Probes registered under the managers' names before the group keep those names, so the test answers
// the group's reset requests itself: one manager fails, or stays silent.
TEST(PlaybackGroup, AResetThatAManagerFailsOrLeavesUnansweredEndsInErrorWithItsAnswer) {
    std::vector<std::unique_ptr<ProbeController>> managers;
    for (unsigned slot = 0; slot < PlaybackGrpModel::SLOTS; ++slot) {
        managers.push_back(std::make_unique<ProbeController>(QStringLiteral("PlaybackMgr%1").arg(slot), 1));
        managers.back()->start();
    }
    ProbeController supervisor(QStringLiteral("SysMgr"), 1);
    supervisor.start();
    Inbox inbox(supervisor);
    // Waits far above the managers' answers; only a reset with a silent manager has a short one, which
    // then runs out whatever the answers of the others.
    constexpr int LONG_WAIT_MS = 10000;
    constexpr int SHORT_WAIT_MS = 150;
    auto group = std::make_unique<PlaybackGrp>(QStringLiteral("PlaybackGrp"));
    // Set before the start, so that the init already runs with the long waits and cannot time out
    // while the test is still answering.
    group->getModel().setWaitTimes(LONG_WAIT_MS, LONG_WAIT_MS);
    group->start();
    const QString resetRsp = QStringLiteral("PlaybackGrpResetRsp");
    // The managers that answer the n-th request of that kind they received, with that status.
    auto answer = [&](auto req, auto rsp, int n, std::initializer_list<unsigned> answering) {
        const QString name = req.getName();
        for (unsigned slot : answering) {
            ProbeController& probe = *managers[slot];
            // n counts from 0, so the probe must hold more than n requests before the n-th can be
            // read.
            ASSERT_TRUE(spin([&] { return Inbox(probe).count(name) > n; })) << name.toStdString();
            // The request passed in only supplies the type and the name; it is replaced by the one
            // the probe received, so that the answer belongs to that request.
            req = Inbox(probe).nth<decltype(req)>(name, n);
            probe.send(rsp, req);
        }
    };
    auto answerReset = [&](int n, std::initializer_list<unsigned> answering, const char* status,
                           const char* reason, const char* origin) {
        answer(PlaybackMgrResetReq(),
               PlaybackMgrResetRsp(QString::fromLatin1(status), QString::fromLatin1(reason),
                                   QString::fromLatin1(origin)),
               n, answering);
    };
    PlaybackGrpInitReq init;
    supervisor.send(init, QStringLiteral("PlaybackGrp"));
    answer(PlaybackMgrInitReq(), PlaybackMgrInitRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED), 0,
           {0, 1, 2, 3});
    ASSERT_TRUE(spin([&] { return group->getChart().isActive("initialized"); }));
    // A manager's failure is passed on with its own reason and origin, while for a silent manager
    // the group names itself as the origin of the timeout.
    const struct {
        const char* name;
        bool fourthFails; // else the fourth stays silent
        const char* reason;
        const char* origin;
    } rows[] = {{"failed", true, "HARDWARE", "PlaybackMgr3"}, {"silent", false, "TIMEOUT", "PlaybackGrp"}};
    // Counts the resets done. The probes and the supervisor keep all they receive, so n is the
    // index of both the next request in each probe and the next group answer. The silent manager
    // receives its request too, which keeps the indices equal across the slots.
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the second wait differs: with a silent manager it must run out, after 150 ms, while
        // with a failing one the answer has to end the reset, not the wait.
        group->getModel().setWaitTimes(LONG_WAIT_MS, row.fourthFails ? LONG_WAIT_MS : SHORT_WAIT_MS);
        PlaybackGrpResetReq reset;
        // The second row sends its reset while the group is in error from the first, so this also
        // covers a reset from error that fails again.
        supervisor.send(reset, QStringLiteral("PlaybackGrp"));
        answerReset(n, {0, 1, 2}, STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
        if (row.fourthFails) {
            answerReset(n, {3}, STATUS_FAIL, row.reason, row.origin);
        }
        ASSERT_TRUE(inbox.waitCount(resetRsp, n + 1));
        const auto rsp = inbox.nth<PlaybackGrpResetRsp>(resetRsp, n);
        EXPECT_EQ(rsp.getSeq(), reset.getSeq());
        EXPECT_EQ(rsp.getStatus(), STATUS_FAIL);
        EXPECT_EQ(rsp.getReason(), row.reason);
        EXPECT_EQ(rsp.getOrigin(), row.origin);
        EXPECT_TRUE(spin([&] { return group->getChart().isActive("error"); }));
        // Longer than the short wait of 150 ms, so that a second answer to the same reset would
        // have time to show up.
        settle(200);
        EXPECT_EQ(inbox.count(resetRsp), n + 1) << "answered once";
        ++n;
    }
    // From error a reset that all four managers make good leads back to reset.
    group->getModel().setWaitTimes(LONG_WAIT_MS, LONG_WAIT_MS);
    PlaybackGrpResetReq reset;
    supervisor.send(reset, QStringLiteral("PlaybackGrp"));
    // Here n is 2, so each probe must hold three requests. The fourth manager answers this latest
    // one; the request it ignored, at index 1, stays unanswered and must not disturb the new
    // reset.
    answerReset(n, {0, 1, 2, 3}, STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    ASSERT_TRUE(inbox.waitCount(resetRsp, n + 1));
    EXPECT_EQ(inbox.nth<PlaybackGrpResetRsp>(resetRsp, n).getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(spin([&] { return group->getChart().isActive("reset"); }));
    group.reset();
}

} // namespace
