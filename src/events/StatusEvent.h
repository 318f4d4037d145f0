#pragma once

#include "events/Event.h"

namespace kelda {

// Base of every response and of the indications: what happened, why, and where a failure arose.
class StatusEvent : public Event {
    KELDA_EVENT_CLASS(StatusEvent)

    StatusEvent(const QString& name = NULL_EVENT, const QString& status = STATUS_SUCCESS,
                const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
        : Event(name), m_status(status), m_reason(reason), m_origin(origin) {}

    const QString& getStatus() const { return m_status; }
    const QString& getReason() const { return m_reason; }
    const QString& getOrigin() const { return m_origin; }

private:
    QString m_status;
    QString m_reason;
    QString m_origin;
};

} // namespace kelda
