#pragma once

#include "events/DeclareEvent.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelda {

// Pitch and roll of a slot's radar in degrees, for the settings dialog. Values that are not finite mean
// the radar gave no attitude: a window without a sound sample, or no INS record on this connection.
class GuiImuDataInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiImuDataInd)

    static constexpr float NO_VALUE = std::numeric_limits<float>::quiet_NaN();

    explicit GuiImuDataInd(int32_t index = 0, float pitch = 0.0f, float roll = 0.0f)
        : GuiEvents(QStringLiteral("GuiImuDataInd"), index), m_pitch(pitch), m_roll(roll) {}

    float getPitch() const { return m_pitch; }
    float getRoll() const { return m_roll; }
    bool hasAttitude() const { return std::isfinite(m_pitch) && std::isfinite(m_roll); }

private:
    float m_pitch;
    float m_roll;
};

} // namespace kelda
