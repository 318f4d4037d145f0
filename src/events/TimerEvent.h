#pragma once

#include "events/Event.h"

#include <cstdint>

namespace kelda {

// A timer's time-out, named after the timer. The generation number tells a current time-out from
// one left over from an earlier start.
class TimerEvent : public Event {
    KELDA_EVENT_CLASS(TimerEvent)

    TimerEvent() = default;
    TimerEvent(const QString& name, const QString& receiver, int32_t id, int32_t value)
        : Event(name, receiver), m_id(id), m_value(value) {}

    int32_t getId() const { return m_id; }
    int32_t getValue() const { return m_value; }

private:
    int32_t m_id = 0;
    int32_t m_value = 0;
};

} // namespace kelda
