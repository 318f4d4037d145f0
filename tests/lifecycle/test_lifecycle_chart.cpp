/*
 * Runs the lifecycle chart through a table of rows, each giving a start state, a request, the
 * members' behaviour, the expected answers and the end state. For a row, a new Rig builds the
 * subject, driveTo brings it into the start state, send issues the request and then() lets the
 * probes react, after which the recorded answers are compared. The probes answer only when told
 * to, which keeps the group in a wait state while a row needs it. Sequence numbers tie an answer
 * to its request, so the numbers from driveTo and send are both kept.
 */
#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "controllers/DebugMgr.h"
#include "controllers/PlaybackGrp.h"
#include "events/DebugMgrInitReq.h"
#include "events/DebugMgrInitRsp.h"
#include "events/DebugMgrResetReq.h"
#include "events/DebugMgrResetRsp.h"
#include "events/PlaybackGrpInitReq.h"
#include "events/PlaybackGrpInitRsp.h"
#include "events/PlaybackGrpResetReq.h"
#include "events/PlaybackGrpResetRsp.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"
#include "events/TimerEvent.h"

#include <memory>
#include <vector>

namespace {

using namespace kelda;
using kelda::test::ProbeController;
using kelda::test::settle;
using kelda::test::waitFor;

// The lifecycle chart is the same in every manager. The debug manager shows it in its plain form, where
// initWait and resetWait last one step; the playback group shows the wait states, since it waits for
// its four managers, here probes that answer only when a case says so.
enum class Subject { Debug, Group };
// StaleInitTimeout is a timer event put straight into the broker, not a request, so send returns 0
// for it and no answer is expected.
enum class Request { Init, Reset, StaleInitTimeout };
// What the probes do after the row's request. MembersSilent and Nothing both leave them alone; for
// MembersSilent the test also shortens the init wait, so that row ends in a time-out.
enum class Then {
    Nothing,
    MembersInitOk,
    MemberInitFails,      // PlaybackMgr2 answers "FAIL", "HARDWARE"
    MembersSilent,        // the group's own init wait runs out
    MembersOkOneWrongSeq, // PlaybackMgr3's answer carries another sequence number
    MembersResetOk,
};
enum class Answers { ThisRequest, DrivingRequest }; // the request of the row, or the one that led to `from`

struct Reply {
    const char* kind; // "InitRsp" or "ResetRsp"
    const char* status;
    const char* reason;
    const char* origin;
    Answers answers;
};

// One row. `replies` lists the answers in the order they must arrive, and an empty list means that
// none may come. `from` must be a state that driveTo can reach for the subject: the debug manager
// is driven only to "reset" and "initialized".
struct ChartCase {
    const char* name;
    Subject subject;
    const char* from;
    Request request;
    Then then;
    std::vector<Reply> replies;
    const char* next;
};

const char* const NONE = "NONE";
const char* const UNSPEC = "(Unspecified)";

// Two rows expect two answers. A reset in initWait first ends the open init with FAIL and STATE
// under the init's number, then is itself answered SUCCESS once the members have reset. A second
// reset in resetWait gives two SUCCESS answers, which only the numbers tell apart: the first
// reset's comes first. In the foreign-number row three members answer properly, yet the group
// still runs into TIMEOUT, since an answer with another number does not count.
const std::vector<ChartCase> CASES = {
    {"init in reset",
     Subject::Debug,
     "reset",
     Request::Init,
     Then::Nothing,
     {{"InitRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "initialized"},
    {"reset in reset",
     Subject::Debug,
     "reset",
     Request::Reset,
     Then::Nothing,
     {{"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},
    {"init in initialized",
     Subject::Debug,
     "initialized",
     Request::Init,
     Then::Nothing,
     {{"InitRsp", "FAIL", "STATE", "DebugMgr", Answers::ThisRequest}},
     "initialized"},
    {"reset in initialized",
     Subject::Debug,
     "initialized",
     Request::Reset,
     Then::Nothing,
     {{"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},

    {"init in reset, managers succeed",
     Subject::Group,
     "reset",
     Request::Init,
     Then::MembersInitOk,
     {{"InitRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "initialized"},
    {"init in reset, a manager fails",
     Subject::Group,
     "reset",
     Request::Init,
     Then::MemberInitFails,
     {{"InitRsp", "FAIL", "HARDWARE", "PlaybackMgr2", Answers::ThisRequest}},
     "error"},
    {"init in reset, managers silent",
     Subject::Group,
     "reset",
     Request::Init,
     Then::MembersSilent,
     {{"InitRsp", "FAIL", "TIMEOUT", "PlaybackGrp", Answers::ThisRequest}},
     "error"},
    {"init in reset, one answer with a foreign number",
     Subject::Group,
     "reset",
     Request::Init,
     Then::MembersOkOneWrongSeq,
     {{"InitRsp", "FAIL", "TIMEOUT", "PlaybackGrp", Answers::ThisRequest}},
     "error"},
    {"reset in reset",
     Subject::Group,
     "reset",
     Request::Reset,
     Then::Nothing,
     {{"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},
    {"init in initWait",
     Subject::Group,
     "initWait",
     Request::Init,
     Then::Nothing,
     {{"InitRsp", "FAIL", "STATE", "PlaybackGrp", Answers::ThisRequest}},
     "initWait"},
    {"reset in initWait",
     Subject::Group,
     "initWait",
     Request::Reset,
     Then::MembersResetOk,
     {{"InitRsp", "FAIL", "STATE", "PlaybackGrp", Answers::DrivingRequest},
      {"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},
    {"stale init time-out in initWait",
     Subject::Group,
     "initWait",
     Request::StaleInitTimeout,
     Then::Nothing,
     {},
     "initWait"},
    {"init in initialized",
     Subject::Group,
     "initialized",
     Request::Init,
     Then::Nothing,
     {{"InitRsp", "FAIL", "STATE", "PlaybackGrp", Answers::ThisRequest}},
     "initialized"},
    {"reset in initialized",
     Subject::Group,
     "initialized",
     Request::Reset,
     Then::MembersResetOk,
     {{"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},
    {"init in error",
     Subject::Group,
     "error",
     Request::Init,
     Then::Nothing,
     {{"InitRsp", "FAIL", "STATE", "PlaybackGrp", Answers::ThisRequest}},
     "error"},
    {"reset in error",
     Subject::Group,
     "error",
     Request::Reset,
     Then::MembersResetOk,
     {{"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},
    {"init in resetWait",
     Subject::Group,
     "resetWait",
     Request::Init,
     Then::Nothing,
     {{"InitRsp", "FAIL", "STATE", "PlaybackGrp", Answers::ThisRequest}},
     "resetWait"},
    // Held back until the first reset completes, then answered from reset.
    {"second reset in resetWait",
     Subject::Group,
     "resetWait",
     Request::Reset,
     Then::MembersResetOk,
     {{"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::DrivingRequest},
      {"ResetRsp", "SUCCESS", NONE, UNSPEC, Answers::ThisRequest}},
     "reset"},
};

// One subject, a requester that records every answer, and for the group its four managers.
class Rig {
public:
    explicit Rig(Subject subject) : m_subject(subject), m_requester(QStringLiteral("Requester"), 1) {
        if (subject == Subject::Debug) {
            m_debug = std::make_unique<DebugMgr>(QStringLiteral("DebugMgr"));
            m_debug->start();
            m_events = std::make_unique<LifecycleEventsOf<DebugMgrInitReq, DebugMgrInitRsp, DebugMgrResetReq,
                                                          DebugMgrResetRsp, DebugMgrModel::InitFail>>();
        } else {
            // Registered first, so the probes, not the group's own managers, bear the names.
            for (int i = 0; i < 4; ++i) {
                m_members.push_back(
                    std::make_unique<ProbeController>(QStringLiteral("PlaybackMgr%1").arg(i), 1));
                m_members.back()->start();
            }
            m_group = std::make_unique<PlaybackGrp>(QStringLiteral("PlaybackGrp"));
            // Set before start. With 3000 ms for both waits, a wait state outlasts the steps a row
            // takes inside it.
            m_group->getModel().setWaitTimes(HOLD_MS, HOLD_MS);
            m_group->start();
            m_events = std::make_unique<
                LifecycleEventsOf<PlaybackGrpInitReq, PlaybackGrpInitRsp, PlaybackGrpResetReq,
                                  PlaybackGrpResetRsp, PlaybackGrpModel::InitFail>>();
        }
        m_requester.start();
        // EXPECT, as the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(waitFor([this] { return isIn("reset"); }));
    }

    static constexpr int HOLD_MS = 3000;
    static constexpr int SHORT_MS = 100;

    QString name() const { return m_subject == Subject::Debug ? "DebugMgr" : "PlaybackGrp"; }

    bool isIn(const char* state) {
        QScxmlStateMachine& chart = m_debug ? static_cast<QScxmlStateMachine&>(m_debug->getChart())
                                            : static_cast<QScxmlStateMachine&>(m_group->getChart());
        return chart.isActive(QString::fromLatin1(state));
    }

    // For the group only, as m_group is null with the debug manager. Called after driveTo and
    // before the init request whose wait it is to shorten.
    void shortenInitWait() { m_group->getModel().setWaitTimes(SHORT_MS, HOLD_MS); }

    uint32_t send(Request request) {
        if (request == Request::StaleInitTimeout) {
            // Generation 1 is the first ever handed out, long replaced.
            TimerEvent stale(QStringLiteral("InitTimeout"), name(), 1, 0);
            EventBroker::getInstance().send(stale);
            return 0;
        }
        std::unique_ptr<Event> e =
            request == Request::Init ? m_events->makeInitReq() : m_events->makeResetReq();
        m_requester.send(*e, name(), quint32(1));
        return e->getSeq();
    }

    std::vector<StatusEvent> replies() {
        std::vector<StatusEvent> result;
        for (const auto& r : m_requester.model(0).m_received) {
            const QString n = r.event.name();
            if (n.endsWith(QLatin1String("InitRsp"))) {
                result.push_back(m_events->decodeInitRsp(r.event));
            } else if (n.endsWith(QLatin1String("ResetRsp"))) {
                result.push_back(m_events->decodeResetRsp(r.event));
            }
        }
        return result;
    }
    void forgetReplies() { m_requester.model(0).m_received.clear(); }
    bool waitForReplies(size_t n) {
        // At least n, so a surplus answer ends the wait too and is caught by the exact count
        // afterwards; with n of 0 it is true at once.
        return waitFor([&] { return replies().size() >= n; });
    }

    // Each manager has got `n` requests of that kind.
    bool membersGot(const char* requestName, int n) {
        // Counts from the start of the rig, as nothing clears the probes' records: in resetWait
        // the first reset alone meets an n of 1. With no members it holds at once.
        return waitFor([&] {
            for (const auto& member : m_members) {
                if (member->model(0).receivedNames().count(QString::fromLatin1(requestName)) < n) {
                    return false;
                }
            }
            return true;
        });
    }

    void membersAnswer(bool init, int failing = -1, int wrongSeq = -1) {
        for (int i = 0; i < int(m_members.size()); ++i) {
            ProbeController& member = *m_members[i];
            // The loop keeps the last matching request, so the latest one is answered. If none had
            // arrived, an empty event would be used, hence the membersGot call before this.
            Event request;
            for (const auto& r : member.model(0).m_received) {
                if (r.event.name() == (init ? "PlaybackMgrInitReq" : "PlaybackMgrResetReq")) {
                    request = init ? Event(Event::FromVariant<PlaybackMgrInitReq>(r.event))
                                   : Event(Event::FromVariant<PlaybackMgrResetReq>(r.event));
                }
            }
            // Moves the number away from the one the group waits for: a request numbered 7 would
            // be answered as 107. The default of -1 matches no member.
            if (i == wrongSeq) {
                request.setSeq(request.getSeq() + 100);
            }
            if (init) {
                // The failing member names itself as origin, and the group passes its reason and
                // origin on: "HARDWARE", "PlaybackMgr2".
                PlaybackMgrInitRsp rsp =
                    i == failing ? PlaybackMgrInitRsp(STATUS_FAIL, REASON_HARDWARE, member.getName())
                                 : PlaybackMgrInitRsp();
                member.send(rsp, request);
            } else {
                PlaybackMgrResetRsp rsp;
                member.send(rsp, request);
            }
        }
    }

    // Brings the subject into `state`; returns the number of the request still being served there.
    uint32_t driveTo(const std::string& state) {
        // 0 stands for no request. For initialized and error the number returned is that of an
        // init already answered; the rows starting there do not use it.
        uint32_t driving = 0;
        if (state == "reset") {
            return driving;
        }
        driving = send(Request::Init);
        if (m_group) {
            EXPECT_TRUE(membersGot("PlaybackMgrInitReq", 1));
            if (state == "initWait") {
                return driving;
            }
            // Member 2 fails to bring the group into error; -1 lets the four succeed, which
            // resetWait needs too, since it is entered from initialized.
            membersAnswer(true, state == "error" ? 2 : -1);
        }
        // The init's answer must be in before the records are cleared, or it would later count as
        // one of the row's.
        EXPECT_TRUE(waitForReplies(1));
        forgetReplies();
        if (state == "resetWait") {
            driving = send(Request::Reset);
            EXPECT_TRUE(membersGot("PlaybackMgrResetReq", 1));
        }
        // The answer may be seen before the chart has settled in the new state, so the state is
        // waited for separately.
        EXPECT_TRUE(waitFor([&] { return isIn(state.c_str()); })) << state;
        return driving;
    }

    void then(Then what) {
        switch (what) {
        case Then::Nothing:
        case Then::MembersSilent:
            break;
        case Then::MembersInitOk:
            EXPECT_TRUE(membersGot("PlaybackMgrInitReq", 1));
            membersAnswer(true);
            break;
        case Then::MemberInitFails:
            EXPECT_TRUE(membersGot("PlaybackMgrInitReq", 1));
            membersAnswer(true, 2);
            break;
        case Then::MembersOkOneWrongSeq:
            EXPECT_TRUE(membersGot("PlaybackMgrInitReq", 1));
            membersAnswer(true, -1, 3);
            break;
        case Then::MembersResetOk:
            // In the row with a second reset this is already met by the first one. Answering that
            // one frees the held reset, which the group then answers from reset without needing
            // its members.
            EXPECT_TRUE(membersGot("PlaybackMgrResetReq", 1));
            membersAnswer(false);
            break;
        }
    }

private:
    Subject m_subject;
    // Declared before the group, so the probes outlive it.
    std::vector<std::unique_ptr<ProbeController>> m_members;
    std::unique_ptr<DebugMgr> m_debug;
    std::unique_ptr<PlaybackGrp> m_group;
    ProbeController m_requester;
    std::unique_ptr<LifecycleEvents> m_events;
};

TEST(LifecycleChart, EveryRequestInEveryStateGetsItsOneAnswerAndLeavesTheExpectedState) {
    for (const ChartCase& c : CASES) {
        SCOPED_TRACE(std::string(c.subject == Subject::Debug ? "DebugMgr: " : "PlaybackGrp: ") + c.name);
        // A new rig per row, so neither state nor recorded answers carry over.
        Rig rig(c.subject);
        const uint32_t driving = rig.driveTo(c.from);
        // Done after driving, so the drive itself still has the long waits, and before the request
        // that starts the wait.
        if (c.then == Then::MembersSilent || c.then == Then::MembersOkOneWrongSeq) {
            rig.shortenInitWait();
        }
        const uint32_t seq = rig.send(c.request);
        rig.then(c.then);

        ASSERT_TRUE(rig.waitForReplies(c.replies.size()));
        ASSERT_TRUE(waitFor([&] { return rig.isIn(c.next); })) << "expected " << c.next;
        // For silent members this is 150 ms, longer than the shortened wait of 100 ms, so a second
        // time-out would still show up.
        settle(c.then == Then::MembersSilent ? Rig::SHORT_MS + 50 : 50); // nothing more comes
        const std::vector<StatusEvent> replies = rig.replies();
        // The exact count is needed before the loop indexes c.replies; a mismatch ends the whole
        // test, so later rows are not run.
        ASSERT_EQ(replies.size(), c.replies.size());
        for (size_t i = 0; i < replies.size(); ++i) {
            const Reply& want = c.replies[i];
            const StatusEvent& got = replies[i];
            EXPECT_EQ(got.getName(), rig.name() + QLatin1String(want.kind));
            EXPECT_EQ(got.getStatus(), want.status);
            EXPECT_EQ(got.getReason(), want.reason);
            EXPECT_EQ(got.getOrigin(), want.origin);
            EXPECT_EQ(got.getSender(), rig.name());
            EXPECT_EQ(got.getSeq(), want.answers == Answers::ThisRequest ? seq : driving);
        }
        // Checked again after the settling time: a state merely passed through would fail here.
        EXPECT_TRUE(rig.isIn(c.next));
    }
}

} // namespace
