#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// The playback position in milliseconds from the start of the recording.
class GuiPlaybackSetOffset : public Event {
    KELDA_EVENT_CLASS(GuiPlaybackSetOffset)

    explicit GuiPlaybackSetOffset(int64_t offsetMs = 0)
        : Event(QStringLiteral("GuiPlaybackSetOffset")), m_offsetMs(offsetMs) {}

    int64_t getOffsetMs() const { return m_offsetMs; }

    // The offset of a slider position given in permil of the recording's duration, rounded down.
    // Worked in 64 bits without forming permil x duration, which passes 32 bits on recordings longer
    // than about 36 minutes. Positions outside 0 to 1000 count as the nearer end.
    static int64_t offsetFromSlider(int32_t offsetPermil, int64_t durationMs);

    // The offset after a jump, kept within 0 and the duration.
    static int64_t offsetAfterJump(int64_t offsetMs, int64_t intervalMs, int64_t durationMs);

private:
    int64_t m_offsetMs;
};

} // namespace kelda
