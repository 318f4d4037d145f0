/*
 * Checks how a controller starts its charts, addresses what it raises and sends, numbers its
 * requests and reports its active states. A raised event enters the controller's own charts as an
 * internal event, while a sent one goes through the broker by receiver name and arrives as an
 * external one. A numbered request leaves an expectation in the controller's sequence map, which
 * can then be asked whether a response matches. Most tests act on a controller, run the event loop
 * until the probe models hold the events, then decode them.
 */
#include "common/FrameworkTest.h"
#include "common/ProbeEvents.h"

#include <QMetaMethod>

#include <functional>

namespace {

using namespace kelda;
using kelda::test::decoded;
using kelda::test::ProbeController;
using kelda::test::waitFor;

TEST(Controller, StartCallsTheHookBeforeAnyChartRunsAndEntersInitialStates) {
    struct Hooked : ProbeController {
        Hooked() : ProbeController(QStringLiteral("Hooked"), 2) {}
        void started() override { m_runningAtHook = chart(0).isRunning() || chart(1).isRunning(); }
        // True at first, so that the check below also fails if the hook is never called.
        bool m_runningAtHook = true;
    } ctrl;
    ctrl.start();
    EXPECT_FALSE(ctrl.m_runningAtHook);
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(0).isActive(QStringLiteral("idle")); }));
    EXPECT_TRUE(ctrl.chart(1).isActive(QStringLiteral("idle")));
}

TEST(Controller, RaiseStampsOwnNameOnlyInItsInternalForm) {
    ProbeController ctrl(QStringLiteral("GuiMgr"), 1);
    ctrl.start();
    ProbeConnectReq stamped(2);
    stamped.setReceiver(QStringLiteral("RadarMgr1"));
    stamped.setSender(QStringLiteral("SysMgr"));
    stamped.setSeq(5);
    // Copied before the first raise, which takes its event by non-const reference and may change
    // it.
    ProbeConnectReq kept = stamped;
    ctrl.raise(stamped);
    // With false the names stay as set. The receiver still reads RadarMgr1, yet GuiMgr's own chart
    // takes the event, since raise does not route by receiver.
    ctrl.raise(kept, false);
    ASSERT_TRUE(waitFor([&] { return ctrl.model(0).m_received.size() == 2; }));

    const auto& first = ctrl.model(0).m_received[0];
    EXPECT_EQ(first.event.eventType(), QScxmlEvent::InternalEvent);
    const auto a = decoded<ProbeConnectReq>(first);
    EXPECT_EQ(a.getReceiver(), "GuiMgr");
    EXPECT_EQ(a.getSender(), "GuiMgr");
    // Only the two names are stamped: number 5 and index 2 pass through unchanged.
    EXPECT_EQ(a.getSeq(), 5u);
    EXPECT_EQ(a.getIndex(), 2);

    const auto b = decoded<ProbeConnectReq>(ctrl.model(0).m_received[1]);
    EXPECT_EQ(b.getReceiver(), "RadarMgr1");
    EXPECT_EQ(b.getSender(), "SysMgr");
    EXPECT_EQ(b.getSeq(), 5u);
}

TEST(Controller, RaiseReachesEveryChartInPairOrderAheadOfWaitingExternalEvents) {
    ProbeController ctrl(QStringLiteral("GuiMgr"), 2);
    ctrl.start();
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(1).isActive(QStringLiteral("idle")); }));
    // Sent first but handled second: SCXML takes internal events before external ones, provided
    // neither is handled before the event loop runs.
    ctrl.send(QStringLiteral("External"));
    ctrl.raise(QStringLiteral("ConnectBtnClicked"));
    ASSERT_TRUE(waitFor([&] { return ctrl.model(1).m_received.size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ctrl.model(i).receivedNames(), (QStringList{"ConnectBtnClicked", "External"}))
            << "chart " << i;
    }
    // The raised event reached chart 0 before chart 1.
    EXPECT_LT(ctrl.model(0).m_received[0].ordinal, ctrl.model(1).m_received[0].ordinal);
    const Event raised = decoded<Event>(ctrl.model(1).m_received[0]);
    EXPECT_EQ(raised.getSender(), "GuiMgr");
    EXPECT_EQ(raised.getSeq(), 0u);
}

// One row of the table below: `act` sends from Snd, and the other fields tell where the event
// lands and which addressing it carries there.
struct Addressing {
    const char* what;
    std::function<void(Controller& snd)> act;
    const char* arrivesAt; // controller whose chart takes the event
    const char* receiver;
    const char* sender;
    uint32_t seq;
};

TEST(Controller, EverySendFormAddressesAsDocumented) {
    const std::vector<Addressing> cases = {
        {"event with preset receiver",
         [](Controller& snd) {
             // No sender is set, so the expected Snd has to come from the send itself, while the
             // receiver and number 3 are kept.
             ProbeResetReq e;
             e.setReceiver(QStringLiteral("Rcv"));
             e.setSeq(3);
             snd.send(e);
         },
         "Rcv", "Rcv", "Snd", 3},
        {"name and receiver",
         [](Controller& snd) { snd.send(QStringLiteral("Ping"), QStringLiteral("Rcv")); }, "Rcv", "Rcv",
         "Snd", 0},
        {"name alone goes to itself", [](Controller& snd) { snd.send(QStringLiteral("AppClosed")); }, "Snd",
         "Snd", "Snd", 0},
        {"explicit fields",
         [](Controller& snd) {
             ProbeResetReq e;
             snd.send(e, QStringLiteral("Rcv"), QStringLiteral("Other"), 12);
             // An explicit sender wins over the controller's own name, and all three values are
             // written back into the event.
             EXPECT_EQ(e.getReceiver(), "Rcv");
             EXPECT_EQ(e.getSender(), "Other");
             EXPECT_EQ(e.getSeq(), 12u);
         },
         "Rcv", "Rcv", "Other", 12},
        {"numbered request",
         [](Controller& snd) {
             ProbeResetReq e;
             // Takes the numbered form with its index left out. The first number of a new
             // controller is 0.
             snd.send(e, QStringLiteral("Rcv"));
         },
         "Rcv", "Rcv", "Snd", 0},
        {"reply to a request",
         [](Controller& snd) {
             ProbeResetReq req;
             // The reply goes to the request's sender, Rcv, under the request's number 7, and
             // carries Snd as its own sender.
             req.setSender(QStringLiteral("Rcv"));
             req.setReceiver(QStringLiteral("Snd"));
             req.setSeq(7);
             ProbeResetRsp rsp;
             snd.send(rsp, req);
             // Replying empties the request, so the same object cannot address a second reply.
             EXPECT_EQ(req.getName(), "(NullEvent)");
             EXPECT_EQ(req.getReceiver(), "(Unspecified)");
             EXPECT_EQ(req.getSender(), "(Unspecified)");
             EXPECT_EQ(req.getSeq(), 0u);
         },
         "Rcv", "Rcv", "Snd", 7},
        {"broadcast",
         [](Controller& snd) {
             // The preset receiver is dropped: the event arrives as (Unspecified), with Snd
             // stamped as its sender.
             Event e(QStringLiteral("Hello"), QStringLiteral("Somebody"));
             snd.sendAll(e);
         },
         "Rcv", "(Unspecified)", "Snd", 0},
    };
    for (const Addressing& c : cases) {
        SCOPED_TRACE(c.what);
        // New controllers for each case, so that the first received event belongs to this case and
        // numbering starts over.
        ProbeController snd(QStringLiteral("Snd"), 1);
        ProbeController rcv(QStringLiteral("Rcv"), 1);
        snd.start();
        rcv.start();
        c.act(snd);
        // Rcv takes the event in all rows but the one sent by name alone, which comes back to Snd.
        ProbeController& target = QString::fromLatin1(c.arrivesAt) == "Rcv" ? rcv : snd;
        ASSERT_TRUE(waitFor([&] { return !target.model(0).m_received.empty(); }));
        const auto& got = target.model(0).m_received.front();
        EXPECT_EQ(got.event.eventType(), QScxmlEvent::ExternalEvent);
        // Typed events decode as their own class only; read the addressing through the right class.
        const QString name = got.event.name();
        // The typed results are cut down to their Event part, which is enough for the addressing
        // read below.
        Event addressing = name == "ProbeResetReq"   ? Event(decoded<ProbeResetReq>(got))
                           : name == "ProbeResetRsp" ? Event(decoded<ProbeResetRsp>(got))
                                                     : decoded<Event>(got);
        EXPECT_EQ(addressing.getReceiver(), c.receiver);
        EXPECT_EQ(addressing.getSender(), c.sender);
        EXPECT_EQ(addressing.getSeq(), c.seq);
    }
}

// Sends ProbeResetReq to the named receivers with the given indexes and returns the numbers used.
std::vector<uint32_t> numberedSends(Controller& ctrl,
                                    const std::vector<std::pair<const char*, uint32_t>>& sends) {
    std::vector<uint32_t> seqs;
    for (const auto& [receiver, index] : sends) {
        ProbeResetReq req;
        // The integer as third argument selects the numbered form, not the one that takes a sender
        // name.
        ctrl.send(req, QString::fromLatin1(receiver), index);
        // Read after the send, which writes the number it used into the request.
        seqs.push_back(req.getSeq());
    }
    return seqs;
}

// Builds the response that `from` would give under `seq` and asks the sequence map whether it is
// expected. Nothing passes through the broker.
bool answered(Controller& ctrl, const char* from, uint32_t seq) {
    ProbeResetRsp rsp;
    rsp.setSender(QString::fromLatin1(from));
    rsp.setSeq(seq);
    return ctrl.getSequenceMap().matchSeq(rsp);
}

TEST(Controller, NumberedSendsExpectTheRightAnswers) {
    test::QtMessageCapture quiet; // the receivers do not exist: the broker's lines are not the point here
    {
        SCOPED_TRACE("index 0 twice: only the later receiver is expected");
        // Not started: these cases need the controller's numbering and sequence map, not its
        // chart.
        ProbeController ctrl(QStringLiteral("Snd"), 1);
        // Index 0 begins a new set of expected answers, so the send to B drops the expectation
        // left by the send to A.
        const auto seqs = numberedSends(ctrl, {{"A", 0}, {"B", 0}});
        EXPECT_EQ(seqs[1], seqs[0] + 1);
        EXPECT_FALSE(answered(ctrl, "A", seqs[0]));
        EXPECT_TRUE(answered(ctrl, "B", seqs[1]));
    }
    {
        SCOPED_TRACE("fan-out: both expected under consecutive numbers");
        ProbeController ctrl(QStringLiteral("Snd"), 1);
        // Index 1 adds to the set that index 0 began. The answers are tried in reverse, so they
        // need not come in the order of the sends.
        const auto seqs = numberedSends(ctrl, {{"A", 0}, {"B", 1}});
        EXPECT_EQ(seqs[1], seqs[0] + 1);
        EXPECT_TRUE(answered(ctrl, "B", seqs[1]));
        EXPECT_TRUE(answered(ctrl, "A", seqs[0]));
    }
    {
        SCOPED_TRACE("same receiver twice: the later number only");
        ProbeController ctrl(QStringLiteral("Snd"), 1);
        // Even with a nonzero index, a new request replaces the earlier expectation for the same
        // receiver: A is expected under its second number only.
        const auto seqs = numberedSends(ctrl, {{"A", 1}, {"A", 1}});
        EXPECT_FALSE(answered(ctrl, "A", seqs[0]));
        EXPECT_TRUE(answered(ctrl, "A", seqs[1]));
    }
}

TEST(Controller, SecondReplyToTheSameRequestGoesNowhere) {
    ProbeController sys(QStringLiteral("SysMgr"), 1);
    ProbeController mgr(QStringLiteral("ConfigMgr"), 1);
    sys.start();
    mgr.start();
    ProbeResetReq req;
    sys.send(req, QStringLiteral("ConfigMgr"), 0u);
    ASSERT_TRUE(waitFor([&] { return !mgr.model(0).m_received.empty(); }));
    // A modifiable copy, since replying clears the request. Both replies below are made from it.
    ProbeResetReq kept = decoded<ProbeResetReq>(mgr.model(0).m_received.front());

    test::QtMessageCapture messages;
    ProbeResetRsp first;
    mgr.send(first, kept);
    ProbeResetRsp second;
    // The first reply has emptied `kept`, so this one gets no receiver and number 0, and the
    // broker reports that it cannot deliver it.
    mgr.send(second, kept);
    ASSERT_TRUE(waitFor([&] { return !sys.model(0).m_received.empty(); }));
    // Leaves time for a second reply to turn up at SysMgr before they are counted.
    test::settle();
    ASSERT_EQ(sys.model(0).m_received.size(), 1u);
    const auto rsp = decoded<ProbeResetRsp>(sys.model(0).m_received.front());
    EXPECT_EQ(rsp.getSender(), "ConfigMgr");
    // The response still matches after its delivery: arriving in the chart does not use up the
    // expectation.
    EXPECT_TRUE(sys.getSequenceMap().matchSeq(rsp));
    EXPECT_EQ(second.getReceiver(), "(Unspecified)");
    EXPECT_EQ(second.getSeq(), 0u);
    EXPECT_EQ(
        messages.messages(),
        QStringList{QStringLiteral("info: [###ERROR] Sending event ProbeResetRsp to (Unspecified) failed")});
}

TEST(Controller, ActiveStatesAreReportedOnlyWhenTheyChange) {
    ProbeController ctrl(QStringLiteral("GuiMgr"), 2);
    EXPECT_EQ(ctrl.activeStatesIfChanged(), ""); // nothing active before the start, nothing stored
    ctrl.start();
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(1).isActive(QStringLiteral("idle")); }));
    // One state per chart, joined in pair order. The call also stores this text, so the next one
    // finds no change and returns an empty string.
    EXPECT_EQ(ctrl.activeStatesIfChanged(), "idle,idle");
    EXPECT_EQ(ctrl.activeStatesIfChanged(), "");

    // Submitted to chart 1 directly, past the controller, so that only one of the two charts
    // changes state.
    ctrl.chart(1).submitEvent(QStringLiteral("Wait"));
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(1).isActive(QStringLiteral("waiting")); }));
    // A change in one chart brings back the whole list, not just the changed part.
    EXPECT_EQ(ctrl.activeStatesIfChanged(), "idle,waiting");
}

TEST(Controller, OperationsAreInvokableByNameInTheirOrder) {
    const QMetaObject& mo = Controller::staticMetaObject;
    QStringList signatures;
    // Starts at the offset to leave out the methods that Controller inherits.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        signatures << QString::fromLatin1(mo.method(i).methodSignature());
    }
    // Qt lists a method with default arguments again for each argument that can be left out, hence
    // the shorter forms. The list is compared whole and in declaration order, so adding, removing
    // or moving an invokable method of Controller means changing it here.
    EXPECT_EQ(signatures, (QStringList{
                              "raise(kelda::Event&,bool)",
                              "raise(kelda::Event&)",
                              "raise(QString)",
                              "send(kelda::Event&)",
                              "send(QString,QString)",
                              "send(QString)",
                              "send(kelda::Event&,QString,QString,uint)",
                              "send(kelda::Event&,QString,uint)",
                              "send(kelda::Event&,QString)",
                              "send(kelda::Event&,kelda::Event&)",
                              "sendAll(kelda::Event&)",
                              "sendAll(QString)",
                          }));

    // The views' two uses: raise an operator action, send the window's closing to itself.
    ProbeController ctrl(QStringLiteral("GuiMgr"), 1);
    ctrl.start();
    // The method is looked up at run time by name and argument types, and the call returns false
    // if none fits, where a direct call would fail to compile.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(&ctrl, "raise", Q_ARG(QString, QStringLiteral("ConnectBtnClicked"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(&ctrl, "send", Q_ARG(QString, QStringLiteral("AppClosed"))));
    ASSERT_TRUE(waitFor([&] { return ctrl.model(0).m_received.size() == 2; }));
    EXPECT_EQ(ctrl.model(0).receivedNames(), (QStringList{"ConnectBtnClicked", "AppClosed"}));
    // The closing was sent, not raised, so it comes as an external event and after the operator
    // action.
    EXPECT_EQ(ctrl.model(0).m_received[1].event.eventType(), QScxmlEvent::ExternalEvent);
    EXPECT_EQ(decoded<Event>(ctrl.model(0).m_received[1]).getReceiver(), "GuiMgr");
}

} // namespace
