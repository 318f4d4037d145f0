/*
 * Carries a playback speed for one slot.
 */
#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

class GuiRadarPlaybackSetSpeedReq : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarPlaybackSetSpeedReq)

    explicit GuiRadarPlaybackSetSpeedReq(int32_t index = 0, float speed = 1.0f)
        : GuiEvents(QStringLiteral("GuiRadarPlaybackSetSpeedReq"), index), m_speed(speed) {}

    float getSpeed() const { return m_speed; }

private:
    // Kept as given; the default of 1.0 matches the one in GuiRadarPlaybackStartReq.
    float m_speed;
};

} // namespace kelda
