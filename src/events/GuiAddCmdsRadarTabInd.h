#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// The additional-commands editor switched radar tabs: its text as it stood before, and the new slot.
class GuiAddCmdsRadarTabInd : public Event {
    KELDA_EVENT_CLASS(GuiAddCmdsRadarTabInd)

    explicit GuiAddCmdsRadarTabInd(const QString& text = QString(), int32_t radarIndex = 0)
        : Event(QStringLiteral("GuiAddCmdsRadarTabInd")), m_text(text), m_radarIndex(radarIndex) {}

    const QString& getText() const { return m_text; }
    int32_t getRadarIndex() const { return m_radarIndex; }

private:
    QString m_text;
    int32_t m_radarIndex;
};

} // namespace kelda
