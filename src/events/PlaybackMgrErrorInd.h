#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Playback failed; the reason and origin are those of the playback manager's failure.
class PlaybackMgrErrorInd : public StatusEvent {
    KELDA_EVENT_CLASS(PlaybackMgrErrorInd)

    explicit PlaybackMgrErrorInd(const QString& receiver = UNSPECIFIED, const QString& reason = REASON_NONE,
                                 const QString& origin = UNSPECIFIED, const QString& message = QString())
        : StatusEvent(QStringLiteral("PlaybackMgrErrorInd"), STATUS_IND, reason, origin), m_message(message) {
        setReceiver(receiver);
    }

    const QString& getMessage() const { return m_message; }

private:
    QString m_message;
};

} // namespace kelda
