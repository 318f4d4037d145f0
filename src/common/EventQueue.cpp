/*
 * Raises the stored events oldest first; each one stays in the queue, and counts toward its size,
 * until its raise has returned.
 */
#include "common/EventQueue.h"

namespace kelda {

void EventQueue::popEvent() {
    while (!m_queue.empty()) {
        const std::shared_ptr<Event> front = m_queue.front();
        m_ctrl->raise(*front, false);
        Log::getInstance().print(INFO, GENERIC, "popEvent: popped %s from %s",
                                 front->getName().toLocal8Bit().constData(),
                                 front->getSender().toLocal8Bit().constData());
        m_queue.pop_front();
    }
}

} // namespace kelda
