/*
 * Request, addressed and numbered by its builder, that carries a playback speed.
 */
#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

class PlaybackMgrSetSpeedReq : public Event {
    KELDA_EVENT_CLASS(PlaybackMgrSetSpeedReq)

    explicit PlaybackMgrSetSpeedReq(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                    float speed = 1.0f)
        : Event(QStringLiteral("PlaybackMgrSetSpeedReq"), receiver), m_speed(speed) {
        setSeq(seq);
    }

    float getSpeed() const { return m_speed; }

private:
    // Kept exactly as passed; a request built without a speed carries 1.0, as PlaybackMgrStartReq
    // does.
    float m_speed;
};

} // namespace kelda
