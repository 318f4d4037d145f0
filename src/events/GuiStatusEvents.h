#pragma once

#include "events/StatusEvent.h"

#include <cstdint>

namespace kelda {

// Base of the radar views' answers that concern one radar slot.
class GuiStatusEvents : public StatusEvent {
    KELDA_EVENT_CLASS(GuiStatusEvents)

    GuiStatusEvents(const QString& name = NULL_EVENT, const QString& status = STATUS_SUCCESS,
                    const QString& reason = REASON_NONE, int32_t index = 0)
        : StatusEvent(name, status, reason), m_index(index) {}

    int32_t getIndex() const { return m_index; }

private:
    int32_t m_index;
};

} // namespace kelda
