#pragma once

#include "common/Log.h"
#include "controllers/Controller.h"
#include "events/Event.h"

#include <QScxmlEvent>

#include <deque>
#include <memory>

namespace kelda {

// Events that a data model cannot act on while its chart waits, held (at most CAPACITY) and raised
// again, oldest first, into every chart of the owning controller when the wait ends.
class EventQueue {
public:
    static constexpr size_t CAPACITY = 8;

    explicit EventQueue(Controller* ctrl) : m_ctrl(ctrl) {}
    virtual ~EventQueue() = default;

    // Stores the chart's current event, decoded as T so that it is raised again in its own class.
    // A full queue refuses the event without a trace. An event that does not decode as T is refused
    // too (after the decoding's ERROR line): raising its default in its place would make the charts
    // act on a request nobody sent, for slot 0.
    template <typename T> bool pushEvent(const QScxmlEvent& event);

    // Raises every stored event with the sender and sequence number it arrived with, so that its
    // answer still reaches whoever sent it.
    void popEvent();

    // Forgets every stored event without raising it.
    void clear() { m_queue.clear(); }

    size_t size() const { return m_queue.size(); }

private:
    Controller* m_ctrl;
    std::deque<std::shared_ptr<Event>> m_queue;
};

template <typename T> bool EventQueue::pushEvent(const QScxmlEvent& event) {
    if (m_queue.size() >= CAPACITY) {
        return false;
    }
    bool decoded = false;
    auto stored = std::make_shared<T>(Event::FromVariant<T>(event, &decoded));
    if (!decoded) {
        return false;
    }
    m_queue.push_back(stored);
    Log::getInstance().print(INFO, GENERIC, "pushEvent: pushed %s from %s",
                             stored->getName().toLocal8Bit().constData(),
                             stored->getSender().toLocal8Bit().constData());
    return true;
}

} // namespace kelda
