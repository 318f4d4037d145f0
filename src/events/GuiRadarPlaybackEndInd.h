/*
 * Carries a slot index and an end time, held as a copy so that the event does not depend on the
 * sender's object.
 */
#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

class GuiRadarPlaybackEndInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarPlaybackEndInd)

    explicit GuiRadarPlaybackEndInd(int32_t index = 0, const Timestamp& endTime = Timestamp())
        : GuiEvents(QStringLiteral("GuiRadarPlaybackEndInd"), index), m_endTime(endTime) {}

    const Timestamp& getEndTime() const { return m_endTime; }

private:
    // Default-constructed when the sender gives no time.
    Timestamp m_endTime;
};

} // namespace kelda
