#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// The path of the written script; empty whenever nothing was written.
class RadarMgrGenScriptRsp : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrGenScriptRsp)

    explicit RadarMgrGenScriptRsp(const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
                                  const QString& origin = UNSPECIFIED, const QString& path = QString())
        : StatusEvent(QStringLiteral("RadarMgrGenScriptRsp"), status, reason, origin), m_path(path) {}

    const QString& getPath() const { return m_path; }

private:
    QString m_path;
};

} // namespace kelda
