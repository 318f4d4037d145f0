#pragma once

#include "events/DeclareEvent.h"

#include <memory>

namespace kelda {

class RadarInfo;

// The radar is connected (again, after a lost connection); carries what was read from it. The
// information is shared with the radar manager and the radar view, never copied.
class RadarMgrConnectInd : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrConnectInd)

    explicit RadarMgrConnectInd(const QString& receiver = UNSPECIFIED, const QString& reason = REASON_NONE,
                                const QString& origin = UNSPECIFIED,
                                const std::shared_ptr<RadarInfo>& radarInfo = nullptr)
        : StatusEvent(QStringLiteral("RadarMgrConnectInd"), STATUS_IND, reason, origin),
          m_radarInfo(radarInfo) {
        setReceiver(receiver);
    }

    const std::shared_ptr<RadarInfo>& getRadarInfo() const { return m_radarInfo; }

private:
    std::shared_ptr<RadarInfo> m_radarInfo;
};

} // namespace kelda
