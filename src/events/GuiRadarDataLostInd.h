#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// True while at least one data port of the slot reports lost data.
class GuiRadarDataLostInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarDataLostInd)

    explicit GuiRadarDataLostInd(int32_t index = 0, bool dataLost = false)
        : GuiEvents(QStringLiteral("GuiRadarDataLostInd"), index), m_dataLost(dataLost) {}

    bool getDataLost() const { return m_dataLost; }

private:
    bool m_dataLost;
};

} // namespace kelda
