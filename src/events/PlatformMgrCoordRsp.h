/*
 * Status answer that carries a coordinate together with a separate validity value, both set at
 * construction.
 */
#pragma once

#include "events/DeclareEvent.h"

#include <QGeoCoordinate>

#include <cstdint>

namespace kelda {

// The laptop's position. (0, 0, 0) is a coordinate Qt counts as valid: receivers look at getValid().
class PlatformMgrCoordRsp : public StatusEvent {
    KELDA_EVENT_CLASS(PlatformMgrCoordRsp)

    explicit PlatformMgrCoordRsp(const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
                                 const QString& origin = UNSPECIFIED, int32_t valid = 0,
                                 const QGeoCoordinate& coordinate = QGeoCoordinate(0.0, 0.0, 0.0))
        : StatusEvent(QStringLiteral("PlatformMgrCoordRsp"), status, reason, origin), m_valid(valid),
          m_coordinate(coordinate) {}

    int32_t getValid() const { return m_valid; }
    const QGeoCoordinate& getCoordinate() const { return m_coordinate; }

private:
    // Defaults to 0, so a response built from only a status and reason, such as a failure, is not
    // taken for a position at (0, 0, 0).
    int32_t m_valid;
    QGeoCoordinate m_coordinate;
};

} // namespace kelda
