/*
 * Drives a chart into a waiting state, has it hold back the events that arrive there, and checks
 * what returns once it leaves. Hooks on the first model push each waiting event into its queue and
 * pop the queue on leaving. The tests send events through the controller or the broker, then
 * Resume, and compare push results, recorded events and log lines. The results vector is captured
 * by pointer, so it has to be declared before the controller and outlive it.
 */
#include "common/EventBroker.h"
#include "common/EventQueue.h"
#include "common/FrameworkTest.h"
#include "common/ProbeEvents.h"

namespace {

using namespace kelda;
using kelda::test::decoded;
using kelda::test::ProbeController;
using kelda::test::waitFor;

// A controller whose first chart waits and holds back what arrives meanwhile, popping on leaving.
struct Holding : ProbeController {
    // T is the class the queue stores events as. The hooks are set after the constructor has
    // brought chart 0 into waiting, so start-up events do not reach the queue. The caller owns the
    // returned object.
    template <typename T> static Holding* make(int charts, std::vector<bool>* results) {
        auto* h = new Holding(charts);
        h->model(0).m_onWaitingEvent = [results](test::ProbeModel& m, const QScxmlEvent& ev) {
            results->push_back(m.m_queue.pushEvent<T>(ev));
        };
        h->model(0).m_onLeaveWaiting = [](test::ProbeModel& m) { m.m_queue.popEvent(); };
        return h;
    }
    // Only chart 0 is sent Wait. The records are cleared at the end so that the tests see just the
    // events they send themselves. A constructor cannot use ASSERT_TRUE, which returns from the
    // function, hence EXPECT_TRUE.
    explicit Holding(int charts) : ProbeController(QStringLiteral("GuiMgr"), charts) {
        start();
        chart(0).submitEvent(QStringLiteral("Wait"));
        const bool ready = waitFor([&] { return chart(0).isActive(QStringLiteral("waiting")); });
        EXPECT_TRUE(ready);
        for (int i = 0; i < charts; ++i) {
            model(i).m_received.clear();
        }
    }
};

// Filters by the state recorded with each event, so "idle" leaves out the first arrival of an
// event that was held while waiting.
QStringList takenIn(const test::ProbeModel& m, const char* state) {
    QStringList names;
    for (const auto& r : m.m_received) {
        if (r.state == state) {
            names << r.event.name();
        }
    }
    return names;
}

TEST(EventQueue, NinthEventIsRefusedAndTheEightComeBackFirstInArrivalOrder) {
    test::LogCapture log;
    std::vector<bool> results;
    std::unique_ptr<Holding> ctrl(Holding::make<Event>(1, &results));
    for (int i = 0; i < 9; ++i) {
        Event e(QStringLiteral("E%1").arg(i));
        ctrl->send(e, QStringLiteral("GuiMgr"), QStringLiteral("SysMgr"), uint32_t(i));
    }
    ctrl->send(QStringLiteral("Resume"));
    ctrl->send(QStringLiteral("Later")); // already waiting when the queue is popped
    // Later is expected last, so once it shows up in idle the raised events have been taken too.
    ASSERT_TRUE(waitFor([&] { return takenIn(ctrl->model(0), "idle").contains("Later"); }));

    // E8 is the ninth push: its result is false and it is absent from the idle list below.
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, true, true, true, false}));
    EXPECT_EQ(takenIn(ctrl->model(0), "idle"),
              (QStringList{"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "Later"}));
    EXPECT_EQ(ctrl->model(0).m_queue.size(), 0u);
    // Eight pushed lines followed by eight popped lines make up the whole log; the refused E8 adds
    // none.
    QStringList expected;
    for (int i = 0; i < 8; ++i) {
        expected << QStringLiteral("INFO : pushEvent: pushed E%1 from SysMgr").arg(i);
    }
    for (int i = 0; i < 8; ++i) {
        expected << QStringLiteral("INFO : popEvent: popped E%1 from SysMgr").arg(i);
    }
    EXPECT_EQ(log.lines(), expected);
}

// A held request is answered later: it must come back as its own class, with the sender and number it
// arrived with, and into every chart of the controller.
TEST(EventQueue, HeldEventReturnsWholeToEveryChart) {
    test::LogCapture log;
    std::vector<bool> results;
    std::unique_ptr<Holding> ctrl(Holding::make<ProbeConnectReq>(2, &results));
    ProbeConnectReq req(2);
    EventBroker::getInstance().send(req, QStringLiteral("GuiMgr"), QStringLiteral("SysMgr"), 5);
    ctrl->send(QStringLiteral("Resume"));
    ASSERT_TRUE(waitFor([&] { return takenIn(ctrl->model(0), "idle").contains("ProbeConnectReq"); }));
    // The wait above watches chart 0 only; this gives chart 1 time to take its copy and a surplus
    // copy time to appear.
    test::settle(20);

    // One result for two charts, because only chart 0 has the push hook.
    ASSERT_EQ(results, std::vector<bool>{true});
    // Each chart takes the original from the broker and, after the pop, the raised copy.
    for (int chart = 0; chart < 2; ++chart) {
        SCOPED_TRACE(chart);
        std::vector<ProbeConnectReq> raised;
        for (const auto& r : ctrl->model(chart).m_received) {
            // The raised copy is an internal event, which tells it apart from the original of the
            // same name.
            if (r.event.name() == "ProbeConnectReq" && r.event.eventType() == QScxmlEvent::InternalEvent) {
                raised.push_back(decoded<ProbeConnectReq>(r));
            }
        }
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].getIndex(), 2);
        EXPECT_EQ(raised[0].getSender(), "SysMgr");
        EXPECT_EQ(raised[0].getReceiver(), "GuiMgr");
        EXPECT_EQ(raised[0].getSeq(), 5u);
        EXPECT_EQ(ctrl->model(chart).receivedNames().count("ProbeConnectReq"), 2);
    }
}

// A held event that is not of the stored class must not come back as a default request for slot 0.
TEST(EventQueue, EventOfAnotherClassIsRefused) {
    test::LogCapture log;
    std::vector<bool> results;
    std::unique_ptr<Holding> ctrl(Holding::make<ProbeConnectReq>(1, &results));
    // Carries the name of the stored class but is a GuiEvents, so a check by name alone would let
    // it through.
    GuiEvents plain(QStringLiteral("ProbeConnectReq"), 3);
    EventBroker::getInstance().send(plain, QStringLiteral("GuiMgr"), QStringLiteral("SysMgr"), 4);
    ctrl->send(QStringLiteral("Resume"));
    ASSERT_TRUE(waitFor([&] { return ctrl->chart(0).isActive(QStringLiteral("idle")); }));
    test::settle(20);
    EXPECT_EQ(results, std::vector<bool>{false});
    // A single ProbeConnectReq is the original arrival; a raised copy would add a second after
    // Resume.
    EXPECT_EQ(ctrl->model(0).receivedNames(), (QStringList{"ProbeConnectReq", "Resume"}));
    EXPECT_EQ(log.lines(),
              QStringList{"ERROR: Event::FromVariant() failed (ProbeConnectReq -> ProbeConnectReq)"});
}

TEST(EventQueue, PopOnAnEmptyQueueDoesNothing) {
    test::LogCapture log;
    ProbeController ctrl(QStringLiteral("GuiMgr"), 1);
    ctrl.start();
    ctrl.model(0).m_queue.popEvent();
    test::settle(20);
    EXPECT_TRUE(ctrl.model(0).m_received.empty());
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
