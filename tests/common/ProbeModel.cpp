/*
 * Records what a probe chart takes and runs the test's callbacks while it waits.
 */
#include "common/ProbeModel.h"

namespace kelda::test {

namespace {
int s_ordinal = 0; // GUI thread only, like the charts
} // namespace

ProbeModel::ProbeModel(Controller* ctrl)
    : m_ctrl(ctrl), m_timer(QStringLiteral("ProbeTimeout"), ctrl->getName()), m_queue(ctrl) {}

QStringList ProbeModel::receivedNames() const {
    QStringList names;
    for (const Received& r : m_received) {
        names << r.event.name();
    }
    return names;
}

void ProbeModel::record(const char* state) {
    // The ordinal is shared by all models, so a test can compare the order of events in different
    // charts.
    m_received.push_back({QString::fromLatin1(state), scxmlEvent(), QThread::currentThread(), s_ordinal++});
}

void ProbeModel::waitingEvent() {
    if (m_onWaitingEvent) {
        m_onWaitingEvent(*this, scxmlEvent());
    }
}

void ProbeModel::leaveWaiting() {
    // Stopped before the callback, so that a timer the callback starts keeps running.
    m_timer.stop();
    if (m_onLeaveWaiting) {
        m_onLeaveWaiting(*this);
    }
}

bool ProbeModel::timerIsCurrent() const {
    return Timer::isCurrent(m_timer.getId(), scxmlEvent());
}

} // namespace kelda::test
