/*
 * Sends events through the broker between probe controllers and checks which charts take them, on
 * which thread and in which order. Controllers register by name when built and handle events once
 * started, so the tests build, start and send, then run the event loop until the models hold what
 * is expected. Order across charts is read from the ordinal the models share. Where something must
 * not arrive, the loop runs a little longer before the check.
 */
#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/ProbeEvents.h"

#include <atomic>
#include <thread>

namespace {

using namespace kelda;
using kelda::test::decoded;
using kelda::test::ProbeController;
using kelda::test::QtMessageCapture;
using kelda::test::waitFor;

TEST(EventBroker, DeliversToEveryChartOfTheReceiverInPairOrder) {
    ProbeController gui(QStringLiteral("GuiMgr"), 6);
    gui.start();
    // Waits for the last chart before sending, so that the send does not mix with the charts'
    // start.
    ASSERT_TRUE(waitFor([&] { return gui.chart(5).isActive(QStringLiteral("idle")); }));
    ProbeConnectReq e(3);
    EventBroker::getInstance().send(e, QStringLiteral("GuiMgr"), QStringLiteral("SysMgr"), 12);
    // The send writes the addressing into the caller's event too, not only into the delivered one.
    EXPECT_EQ(e.getReceiver(), "GuiMgr");
    EXPECT_EQ(e.getSender(), "SysMgr");
    EXPECT_EQ(e.getSeq(), 12u);
    ASSERT_TRUE(waitFor([&] { return gui.model(5).m_received.size() == 1; }));
    // Starts at -1 because the first ordinal of the process is 0. Gaps between charts pass, a
    // swapped pair does not.
    int previous = -1;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(gui.model(i).m_received.size(), 1u) << "chart " << i;
        const auto& got = gui.model(i).m_received.front();
        EXPECT_EQ(got.event.eventType(), QScxmlEvent::ExternalEvent);
        EXPECT_GT(got.ordinal, previous) << "chart " << i;
        previous = got.ordinal;
        EXPECT_EQ(decoded<ProbeConnectReq>(got).getIndex(), 3);
    }
}

TEST(EventBroker, UnknownReceiverIsReportedAndNothingDelivered) {
    ProbeController radar(QStringLiteral("RadarMgr0"), 1);
    radar.start();
    // Captures only from here on, so that the list holds the one line of the failed send.
    QtMessageCapture messages;
    ProbeConnectReq e;
    e.setReceiver(QStringLiteral("RadarMgr9"));
    EventBroker::getInstance().send(e);
    // Gives a wrong delivery time to show before the model is checked to be empty.
    test::settle();
    EXPECT_EQ(
        messages.messages(),
        QStringList{QStringLiteral("info: [###ERROR] Sending event ProbeConnectReq to RadarMgr9 failed")});
    EXPECT_TRUE(radar.model(0).m_received.empty());
}

TEST(EventBroker, SendAllReachesEveryControllerOnceInNameOrder) {
    // Built in an order that differs from the name order, so that the ordinals below can tell the
    // two apart. The sender, Bravo, is neither first nor last by name.
    ProbeController charlie(QStringLiteral("Charlie"), 1);
    ProbeController alpha(QStringLiteral("Alpha"), 1);
    ProbeController bravo(QStringLiteral("Bravo"), 1);
    for (auto* c : {&charlie, &alpha, &bravo}) {
        c->start();
    }
    // Charts handle their queues in the order in which work was queued for them: let the start settle,
    // so that the order of handling shows the order of submission.
    ASSERT_TRUE(waitFor([&] {
        return charlie.chart(0).isActive(QStringLiteral("idle")) &&
               alpha.chart(0).isActive(QStringLiteral("idle")) &&
               bravo.chart(0).isActive(QStringLiteral("idle"));
    }));
    bravo.sendAll(QStringLiteral("Hello"));
    ASSERT_TRUE(waitFor([&] { return !charlie.model(0).m_received.empty(); }));
    // Leaves time for a second delivery, which the exact sizes of 1 below would catch.
    test::settle();
    ASSERT_EQ(alpha.model(0).m_received.size(), 1u);
    ASSERT_EQ(bravo.model(0).m_received.size(), 1u);
    ASSERT_EQ(charlie.model(0).m_received.size(), 1u);
    EXPECT_LT(alpha.model(0).m_received[0].ordinal, bravo.model(0).m_received[0].ordinal);
    EXPECT_LT(bravo.model(0).m_received[0].ordinal, charlie.model(0).m_received[0].ordinal);
    const Event got = decoded<Event>(alpha.model(0).m_received[0]);
    // A broadcast arrives with no receiver name, only with its sender.
    EXPECT_EQ(got.getReceiver(), "(Unspecified)");
    EXPECT_EQ(got.getSender(), "Bravo");
}

TEST(EventBroker, EventsSentBeforeTheChartsRunAreHandledInOrderOnceTheyDo) {
    ProbeController ctrl(QStringLiteral("ConfigMgr"), 1);
    for (const char* name : {"First", "Second", "Third"}) {
        // A name alone addresses the controller itself. Its chart is not running yet, so the three
        // events have to be kept until the start.
        ctrl.send(QString::fromLatin1(name));
    }
    ctrl.start();
    ASSERT_TRUE(waitFor([&] { return ctrl.model(0).m_received.size() == 3; }));
    EXPECT_EQ(ctrl.model(0).receivedNames(), (QStringList{"First", "Second", "Third"}));
}

TEST(EventBroker, DuplicateNameKeepsTheFirstController) {
    ProbeController first(QStringLiteral("SysMgr"), 1);
    QtMessageCapture messages;
    // Registration happens in the constructor, so the warning is there before either controller
    // starts.
    ProbeController second(QStringLiteral("SysMgr"), 1);
    EXPECT_EQ(messages.messages(),
              QStringList{QStringLiteral(
                  "warning: [###ERROR] Controller SysMgr is already registered; the second one is ignored")});
    first.start();
    second.start();
    // Even when the second controller is the sender, the shared name leads to the first.
    second.send(QStringLiteral("Ping"), QStringLiteral("SysMgr"));
    ASSERT_TRUE(waitFor([&] { return !first.model(0).m_received.empty(); }));
    test::settle();
    EXPECT_TRUE(second.model(0).m_received.empty());
}

// Radar library callbacks send from their own threads: every event must be handled on the GUI thread,
// and each sender's events in the order it sent them.
TEST(EventBroker, EventsFromOtherThreadsArriveOnTheGuiThreadInSendingOrder) {
    constexpr int kPerThread = 300;
    ProbeController radar(QStringLiteral("RadarMgr1"), 2);
    radar.start();
    ASSERT_TRUE(waitFor([&] { return radar.chart(1).isActive(QStringLiteral("idle")); }));

    std::atomic<bool> go{false};
    auto sender = [&](const QString& name) {
        // Both threads spin here until released, so that their sends can overlap instead of one
        // finishing before the other starts.
        while (!go.load()) {
            std::this_thread::yield();
        }
        for (int i = 0; i < kPerThread; ++i) {
            // Named per thread so that each sender's order can be checked on its own.
            Event named(name, QStringLiteral("RadarMgr1"));
            named.setSeq(static_cast<uint32_t>(i));
            radar.send(named);
        }
    };
    std::thread a(sender, QStringLiteral("FromA"));
    std::thread b(sender, QStringLiteral("FromB"));
    go = true;
    // The GUI thread keeps sending too: its own events go straight into the charts.
    radar.send(QStringLiteral("FromGui"));
    // Each chart works through its own queue: wait for both.
    const bool all = waitFor(
        [&] {
            // 300 events from each of two threads and one from the GUI thread make 601 for each
            // chart.
            return radar.model(0).m_received.size() == 2 * kPerThread + 1 &&
                   radar.model(1).m_received.size() == 2 * kPerThread + 1;
        },
        20000);
    // Joined before the assertion, which returns from the test on failure: destroying a
    // std::thread that is still joinable ends the process.
    a.join();
    b.join();
    ASSERT_TRUE(all) << radar.model(0).m_received.size() << " " << radar.model(1).m_received.size();

    for (int chart = 0; chart < 2; ++chart) {
        // The next number due from each sender. The two may interleave freely, but each must run
        // 0, 1, 2 up to 299, so both counters end at 300. FromGui is not counted.
        uint32_t nextA = 0;
        uint32_t nextB = 0;
        for (const auto& r : radar.model(chart).m_received) {
            EXPECT_EQ(r.thread, QCoreApplication::instance()->thread());
            const Event e = decoded<Event>(r);
            EXPECT_EQ(e.getSender(), "RadarMgr1");
            if (e.getName() == "FromA") {
                EXPECT_EQ(e.getSeq(), nextA++);
            } else if (e.getName() == "FromB") {
                EXPECT_EQ(e.getSeq(), nextB++);
            }
        }
        EXPECT_EQ(nextA, uint32_t(kPerThread));
        EXPECT_EQ(nextB, uint32_t(kPerThread));
    }
}

TEST(EventBroker, BroadcastFromAnotherThreadArrivesOnTheGuiThread) {
    ProbeController alpha(QStringLiteral("Alpha"), 1);
    ProbeController bravo(QStringLiteral("Bravo"), 1);
    alpha.start();
    bravo.start();
    std::thread t([&] { bravo.sendAll(QStringLiteral("Hello")); });
    // The join blocks this thread, so the broadcast has to return without help from the event
    // loop. The events are handled in the wait below.
    t.join();
    ASSERT_TRUE(waitFor(
        [&] { return alpha.model(0).m_received.size() == 1 && bravo.model(0).m_received.size() == 1; }));
    EXPECT_EQ(alpha.model(0).m_received[0].thread, QCoreApplication::instance()->thread());
}

} // namespace
