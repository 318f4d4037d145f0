/*
 * Carries a slot index and the recorded position to seek to, as one self-contained value.
 */
#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

class GuiRadarPlaybackSeekPktReq : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarPlaybackSeekPktReq)

    explicit GuiRadarPlaybackSeekPktReq(int32_t index = 0, const Timestamp& position = Timestamp())
        : GuiEvents(QStringLiteral("GuiRadarPlaybackSeekPktReq"), index), m_position(position) {}

    const Timestamp& getPosition() const { return m_position; }

private:
    // A copy, so the caller's timestamp may change or go away once the event is built.
    Timestamp m_position;
};

} // namespace kelda
