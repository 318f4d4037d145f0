#pragma once

#include "events/Event.h"

#include <cstdint>

namespace kelda {

// Base of the GUI events that concern one radar slot.
class GuiEvents : public Event {
    KELDA_EVENT_CLASS(GuiEvents)

    GuiEvents(const QString& name = NULL_EVENT, int32_t index = 0) : Event(name), m_index(index) {}

    int32_t getIndex() const { return m_index; }

private:
    int32_t m_index;
};

} // namespace kelda
