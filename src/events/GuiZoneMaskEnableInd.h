#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// A row of the zone-mask list and its new enabled state.
class GuiZoneMaskEnableInd : public Event {
    KELDA_EVENT_CLASS(GuiZoneMaskEnableInd)

    explicit GuiZoneMaskEnableInd(int32_t listIndex = 0, bool enabled = true)
        : Event(QStringLiteral("GuiZoneMaskEnableInd")), m_listIndex(listIndex), m_enabled(enabled) {}

    int32_t getListIndex() const { return m_listIndex; }
    bool getEnabled() const { return m_enabled; }

private:
    int32_t m_listIndex;
    bool m_enabled;
};

} // namespace kelda
