#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// The slot's current playback time, on every packet its view is told of.
class GuiRadarPlaybackTimeInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarPlaybackTimeInd)

    explicit GuiRadarPlaybackTimeInd(int32_t index = 0, const Timestamp& playbackTime = Timestamp())
        : GuiEvents(QStringLiteral("GuiRadarPlaybackTimeInd"), index), m_playbackTime(playbackTime) {}

    const Timestamp& getPlaybackTime() const { return m_playbackTime; }

private:
    Timestamp m_playbackTime;
};

} // namespace kelda
