#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

class ConfigMgrBackupRsp : public StatusEvent {
    KELDA_EVENT_CLASS(ConfigMgrBackupRsp)

    explicit ConfigMgrBackupRsp(const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
                                const QString& origin = UNSPECIFIED, const QString& timestamp = QString())
        : StatusEvent(QStringLiteral("ConfigMgrBackupRsp"), status, reason, origin), m_timestamp(timestamp) {}

    // "_yyyy-MM-ddThhmmss", the suffix of both backup files; empty when the backup failed.
    const QString& getTimestamp() const { return m_timestamp; }

private:
    QString m_timestamp;
};

} // namespace kelda
