#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Goes on from a recorded time at a given system time; every playing slot gets the same pair, so the
// slots play in step.
class PlaybackMgrResumeReq : public Event {
    KELDA_EVENT_CLASS(PlaybackMgrResumeReq)

    explicit PlaybackMgrResumeReq(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                  const Timestamp& playbackTime = Timestamp(),
                                  const Timestamp& sysTime = Timestamp())
        : Event(QStringLiteral("PlaybackMgrResumeReq"), receiver), m_playbackTime(playbackTime),
          m_sysTime(sysTime) {
        setSeq(seq);
    }

    const Timestamp& getPlaybackTime() const { return m_playbackTime; }
    const Timestamp& getSysTime() const { return m_sysTime; }

private:
    Timestamp m_playbackTime;
    Timestamp m_sysTime;
};

} // namespace kelda
