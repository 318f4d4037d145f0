#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// The recorded time to go on from and the system time at which it applies, the same for every slot.
class GuiRadarPlaybackResumeReq : public GuiEvents {
    KELDA_EVENT_CLASS(GuiRadarPlaybackResumeReq)

    explicit GuiRadarPlaybackResumeReq(int32_t index = 0, const Timestamp& playbackTime = Timestamp(),
                                       const Timestamp& sysTime = Timestamp())
        : GuiEvents(QStringLiteral("GuiRadarPlaybackResumeReq"), index), m_playbackTime(playbackTime),
          m_sysTime(sysTime) {}

    const Timestamp& getPlaybackTime() const { return m_playbackTime; }
    const Timestamp& getSysTime() const { return m_sysTime; }

private:
    Timestamp m_playbackTime;
    Timestamp m_sysTime;
};

} // namespace kelda
