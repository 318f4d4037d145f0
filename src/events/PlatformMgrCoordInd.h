#pragma once

#include "events/DeclareEvent.h"

#include <QGeoCoordinate>

#include <cstdint>

namespace kelda {

// The platform manager's periodic report of its GPS fix, sent straight to the broker, hence the
// receiver in the constructor. (0, 0, 0) is a coordinate Qt counts as valid: receivers look at getValid().
class PlatformMgrCoordInd : public StatusEvent {
    KELDA_EVENT_CLASS(PlatformMgrCoordInd)

    explicit PlatformMgrCoordInd(const QString& receiver = UNSPECIFIED, const QString& reason = REASON_NONE,
                                 const QString& origin = UNSPECIFIED, int32_t valid = 0,
                                 const QGeoCoordinate& coordinate = QGeoCoordinate(0.0, 0.0, 0.0))
        : StatusEvent(QStringLiteral("PlatformMgrCoordInd"), STATUS_IND, reason, origin), m_valid(valid),
          m_coordinate(coordinate) {
        setReceiver(receiver);
    }

    int32_t getValid() const { return m_valid; }
    const QGeoCoordinate& getCoordinate() const { return m_coordinate; }

private:
    int32_t m_valid;
    QGeoCoordinate m_coordinate;
};

} // namespace kelda
