#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Carries the sequence number of the GUI request it answers, and the slot's recording span (both 0
// when the start failed).
class GuiRadarPlaybackStartRsp : public GuiStatusEvents {
    KELDA_EVENT_CLASS(GuiRadarPlaybackStartRsp)

    explicit GuiRadarPlaybackStartRsp(uint32_t seq = 0, const QString& status = STATUS_SUCCESS,
                                      const QString& reason = REASON_NONE, int32_t index = 0,
                                      const Timestamp& startTime = Timestamp(),
                                      const Timestamp& endTime = Timestamp())
        : GuiStatusEvents(QStringLiteral("GuiRadarPlaybackStartRsp"), status, reason, index),
          m_startTime(startTime), m_endTime(endTime) {
        setSeq(seq);
    }

    const Timestamp& getStartTime() const { return m_startTime; }
    const Timestamp& getEndTime() const { return m_endTime; }

private:
    Timestamp m_startTime;
    Timestamp m_endTime;
};

} // namespace kelda
