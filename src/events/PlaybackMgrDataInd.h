#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// A packet was published for a reader that had read everything before. It carries no packet: the
// reader reads the buffer of the data type with its id. Data types: 0 status, 1 track, 2 measurement,
// 3 detection, 4 kinematics.
class PlaybackMgrDataInd : public StatusEvent {
    KELDA_EVENT_CLASS(PlaybackMgrDataInd)

    explicit PlaybackMgrDataInd(const QString& receiver = UNSPECIFIED,
                                const Timestamp& playbackTime = Timestamp(), int32_t dataType = 0,
                                int32_t readerId = 0)
        : StatusEvent(QStringLiteral("PlaybackMgrDataInd"), STATUS_IND), m_playbackTime(playbackTime),
          m_dataType(dataType), m_readerId(readerId) {
        setReceiver(receiver);
    }

    const Timestamp& getPlaybackTime() const { return m_playbackTime; }
    int32_t getDataType() const { return m_dataType; }
    int32_t getReaderId() const { return m_readerId; }

private:
    Timestamp m_playbackTime;
    int32_t m_dataType;
    int32_t m_readerId;
};

} // namespace kelda
