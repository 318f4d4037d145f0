#include "common/FrameworkTest.h"
#include "common/Timer.h"
#include "events/TimerEvent.h"

#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using namespace kelda;
using kelda::test::decoded;
using kelda::test::ProbeController;
using kelda::test::waitFor;

std::vector<TimerEvent> timeouts(const test::ProbeModel& model) {
    std::vector<TimerEvent> result;
    for (const auto& r : model.m_received) {
        if (r.event.name() == "ProbeTimeout") {
            result.push_back(decoded<TimerEvent>(r));
        }
    }
    return result;
}

// A probe controller whose first chart waits for its timer.
struct Waiting : ProbeController {
    explicit Waiting(int charts = 1) : ProbeController(QStringLiteral("PlatformMgr"), charts) {
        start();
        for (int i = 0; i < charts; ++i) {
            chart(i).submitEvent(QStringLiteral("Wait"));
        }
        const bool ready = waitFor([&] { return chart(charts - 1).isActive(QStringLiteral("waiting")); });
        EXPECT_TRUE(ready);
        for (int i = 0; i < charts; ++i) {
            model(i).m_onLeaveWaiting = [this, i](test::ProbeModel& m) {
                m_leftOn[i].push_back(Event::FromVariant<TimerEvent>(m.scxmlEvent()).getId());
            };
        }
    }
    std::map<int, std::vector<int32_t>> m_leftOn; // per chart: generation of the time-out that ended the wait
};

TEST(Timer, StoppedBeforeExpiryProducesNothing) {
    Waiting ctrl;
    ctrl.model(0).m_timer.start(20, false, 0);
    ctrl.model(0).m_timer.stop();
    test::settle(80);
    EXPECT_TRUE(timeouts(ctrl.model(0)).empty());
    EXPECT_TRUE(ctrl.chart(0).isActive(QStringLiteral("waiting")));
}

TEST(Timer, SingleShotTimeoutIsAnEventNamedAfterTheTimerForItsOwner) {
    Waiting ctrl;
    Timer& timer = ctrl.model(0).m_timer;
    timer.start(10, false, 7);
    const int32_t id = timer.getId();
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(0).isActive(QStringLiteral("idle")); }));
    test::settle(40);
    const auto events = timeouts(ctrl.model(0));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].getId(), id);
    EXPECT_EQ(events[0].getValue(), 7);
    EXPECT_EQ(ctrl.m_leftOn[0], std::vector<int32_t>{id});
    EXPECT_EQ(events[0].getReceiver(), "PlatformMgr");
    EXPECT_EQ(events[0].getSender(), "(Unspecified)");
    EXPECT_EQ(events[0].getSeq(), 0u);
}

// The time-out fires while its event cannot be handled yet; the timer is restarted before the chart
// reads it. The leftover event must not end the wait; the restarted one must.
TEST(Timer, StaleTimeoutIsIgnoredAndTheCurrentOneTaken) {
    Waiting ctrl;
    Timer& timer = ctrl.model(0).m_timer;
    timer.start(10, false, 0);
    const int32_t staleId = timer.getId();
    QTimer restart;
    restart.setTimerType(Qt::PreciseTimer);
    restart.setSingleShot(true);
    int32_t currentId = 0;
    QObject::connect(&restart, &QTimer::timeout, [&] {
        timer.start(40, false, 0);
        currentId = timer.getId();
    });
    restart.start(12);
    // Both expire before the loop runs again: the first time-out is queued in the chart, then the
    // timer is restarted, and only then does the chart see the queued event.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(0).isActive(QStringLiteral("idle")); }));
    const auto events = timeouts(ctrl.model(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].getId(), staleId);
    EXPECT_NE(currentId, staleId);
    EXPECT_EQ(events[1].getId(), currentId);
    EXPECT_EQ(ctrl.m_leftOn[0], std::vector<int32_t>{currentId});
}

TEST(Timer, RepeatingTimerKeepsItsGenerationAndValueUntilStopped) {
    Waiting ctrl;
    test::ProbeModel& model = ctrl.model(0);
    model.m_onLeaveWaiting = nullptr;
    // Leave the chart waiting: the repeating events are read, not acted on.
    ctrl.chart(0).submitEvent(QStringLiteral("Resume"));
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(0).isActive(QStringLiteral("idle")); }));
    model.m_timer.start(10, true, 3);
    const int32_t id = model.m_timer.getId();
    ASSERT_TRUE(waitFor([&] { return timeouts(model).size() >= 3; }));
    model.m_timer.stop();
    test::settle(20); // time-outs sent before the stop may still be queued in the chart
    const size_t count = timeouts(model).size();
    test::settle(60);
    const auto events = timeouts(model);
    EXPECT_EQ(events.size(), count);
    for (const TimerEvent& e : events) {
        EXPECT_EQ(e.getId(), id);
        EXPECT_EQ(e.getValue(), 3);
    }
}

TEST(Timer, SameNamedTimersOfOneControllerEachTakeOnlyTheirOwn) {
    Waiting ctrl(2);
    ctrl.model(1).m_timer.start(10, false, 0);
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(1).isActive(QStringLiteral("idle")); }));
    test::settle(30);
    EXPECT_EQ(timeouts(ctrl.model(0)).size(), 1u);                  // it saw the event,
    EXPECT_TRUE(ctrl.chart(0).isActive(QStringLiteral("waiting"))); // but it was not its timer's
}

TEST(Timer, GenerationsAreFreshPerStartAndNeverZero) {
    Timer a(QStringLiteral("InitTimeout"), QStringLiteral("X"));
    Timer b(QStringLiteral("ResetTimeout"), QStringLiteral("X"));
    EXPECT_EQ(a.getId(), 0);
    a.stop();
    b.stop();
    const int32_t first = a.getId();
    EXPECT_GE(first, 1);
    EXPECT_EQ(b.getId(), first + 1);
    b.stop();
    EXPECT_EQ(b.getId(), first + 2);
}

TEST(Timer, EventThatFailsToDecodeIsNeverCurrent) {
    test::LogCapture log; // the failed decode writes its ERROR line there, not into the test output
    Timer neverStarted(QStringLiteral("InitTimeout"), QStringLiteral("X"));
    QScxmlEvent noData;
    noData.setName(QStringLiteral("InitTimeout"));
    EXPECT_FALSE(Timer::isCurrent(neverStarted.getId(), noData));

    QScxmlEvent plain;
    plain.setName(QStringLiteral("InitTimeout"));
    plain.setData(QVariantMap{{QStringLiteral("event"), Event(QStringLiteral("InitTimeout")).ToVariant()}});
    EXPECT_FALSE(Timer::isCurrent(0, plain));
    EXPECT_EQ(log.lines().size(), 2);
}

} // namespace
