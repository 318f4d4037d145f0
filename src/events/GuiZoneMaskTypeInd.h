#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// A row of the zone-mask list and its new type (ZoneMaskModel::ZoneMaskType: 0 soft, 1 hard, 2 alert).
class GuiZoneMaskTypeInd : public Event {
    KELDA_EVENT_CLASS(GuiZoneMaskTypeInd)

    explicit GuiZoneMaskTypeInd(int32_t listIndex = 0, int32_t maskType = 0)
        : Event(QStringLiteral("GuiZoneMaskTypeInd")), m_listIndex(listIndex), m_maskType(maskType) {}

    int32_t getListIndex() const { return m_listIndex; }
    int32_t getMaskType() const { return m_maskType; }

private:
    int32_t m_listIndex;
    int32_t m_maskType;
};

} // namespace kelda
