#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// The side panel's "Master Record Enable" check box; it concerns no slot, so the index stays 0.
class GuiMasterRecClicked : public GuiEvents {
    KELDA_EVENT_CLASS(GuiMasterRecClicked)

    explicit GuiMasterRecClicked(bool state = false)
        : GuiEvents(QStringLiteral("GuiMasterRecClicked"), 0), m_state(state) {}

    bool getState() const { return m_state; }

private:
    bool m_state;
};

} // namespace kelda
