/*
 * Status indication, addressed to one receiver, that carries the end time.
 */
#pragma once

#include "common/Timestamp.h"
#include "events/DeclareEvent.h"

namespace kelda {

// Every file of the recording is exhausted.
class PlaybackMgrEndInd : public StatusEvent {
    KELDA_EVENT_CLASS(PlaybackMgrEndInd)

    explicit PlaybackMgrEndInd(const QString& receiver = UNSPECIFIED, const Timestamp& endTime = Timestamp())
        : StatusEvent(QStringLiteral("PlaybackMgrEndInd"), STATUS_IND), m_endTime(endTime) {
        // The base constructor call passes only the name and status, so the receiver is set
        // separately here.
        setReceiver(receiver);
    }

    const Timestamp& getEndTime() const { return m_endTime; }

private:
    Timestamp m_endTime;
};

} // namespace kelda
