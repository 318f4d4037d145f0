/*
 * Request, addressed and numbered by whoever builds it, that carries the recorded time to seek to.
 */
#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

class PlaybackMgrSeekPktReq : public Event {
    KELDA_EVENT_CLASS(PlaybackMgrSeekPktReq)

    explicit PlaybackMgrSeekPktReq(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                   const Timestamp& position = Timestamp())
        : Event(QStringLiteral("PlaybackMgrSeekPktReq"), receiver), m_position(position) {
        // The base call takes the name and receiver; the sequence number is set separately.
        setSeq(seq);
    }

    // The recorded time to seek to.
    const Timestamp& getPosition() const { return m_position; }

private:
    Timestamp m_position;
};

} // namespace kelda
