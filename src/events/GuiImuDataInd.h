#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Pitch and roll of a slot's radar in degrees, for the settings dialog.
class GuiImuDataInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiImuDataInd)

    explicit GuiImuDataInd(int32_t index = 0, float pitch = 0.0f, float roll = 0.0f)
        : GuiEvents(QStringLiteral("GuiImuDataInd"), index), m_pitch(pitch), m_roll(roll) {}

    float getPitch() const { return m_pitch; }
    float getRoll() const { return m_roll; }

private:
    float m_pitch;
    float m_roll;
};

} // namespace kelda
