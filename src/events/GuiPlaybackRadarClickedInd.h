#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// One of the playback tab's radar check boxes changed.
class GuiPlaybackRadarClickedInd : public Event {
    KELDA_EVENT_CLASS(GuiPlaybackRadarClickedInd)

    explicit GuiPlaybackRadarClickedInd(int32_t radarIdx = 0, bool state = false)
        : Event(QStringLiteral("GuiPlaybackRadarClickedInd")), m_radarIdx(radarIdx), m_state(state) {}

    int32_t getRadarIdx() const { return m_radarIdx; }
    bool getState() const { return m_state; }

private:
    int32_t m_radarIdx;
    bool m_state;
};

} // namespace kelda
