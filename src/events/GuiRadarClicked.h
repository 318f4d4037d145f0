#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// A radar check box of the side panel: the checked slots are those the connect and start buttons act on.
class GuiRadarClicked : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarClicked)

    explicit GuiRadarClicked(int32_t index = 0, bool state = false)
        : GuiEvents(QStringLiteral("GuiRadarClicked"), index), m_state(state) {}

    bool getState() const { return m_state; }

private:
    bool m_state;
};

} // namespace kelda
