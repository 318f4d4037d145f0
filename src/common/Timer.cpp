#include "common/Timer.h"

#include "common/EventBroker.h"
#include "events/TimerEvent.h"

#include <QScxmlEvent>

namespace kelda {

namespace {
// Shared by all timers. Starts at 1 and never hands out 0: a time-out that fails to decode reads
// generation 0, which must never pass as current.
std::atomic<int32_t> s_generation{1};
} // namespace

int32_t Timer::nextGeneration() {
    int32_t id = s_generation.fetch_add(1);
    while (id == 0) {
        id = s_generation.fetch_add(1);
    }
    return id;
}

Timer::Timer(const QString& name, const QString& owner) : m_name(name), m_owner(owner) {
    m_timer.setTimerType(Qt::PreciseTimer);
}

void Timer::stop() {
    m_id = nextGeneration();
    QObject::disconnect(&m_timer, &QTimer::timeout, nullptr, nullptr);
    m_timer.stop();
}

void Timer::start(int ms, bool repeat, int value) {
    stop();
    m_timer.setSingleShot(!repeat);
    const int32_t id = m_id;
    connect(
        &m_timer, &QTimer::timeout, this,
        [this, id, value] {
            TimerEvent e(m_name, m_owner, id, value);
            EventBroker::getInstance().send(e);
        },
        Qt::DirectConnection);
    m_timer.start(ms);
}

bool Timer::isCurrent(int32_t id, const QScxmlEvent& event) {
    // Generation 0 is what a failed decode reads and what a never-started timer holds: never current.
    const int32_t received = Event::FromVariant<TimerEvent>(event).getId();
    return received != 0 && received == id;
}

} // namespace kelda
