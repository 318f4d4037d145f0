#pragma once

#include "events/DeclareEvent.h"

#include <QGeoCoordinate>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelda {

// The position and heading of a slot's radar from its last INS data, for the settings dialog. The
// default (0, 0, 0) is a valid coordinate, not an invalid one; a latitude or longitude that is not
// finite (an invalid coordinate) means the radar gave no position on this connection.
class GuiGpsDataInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiGpsDataInd)

    static constexpr float NO_VALUE = std::numeric_limits<float>::quiet_NaN();

    explicit GuiGpsDataInd(int32_t index = 0,
                           const QGeoCoordinate& coordinate = QGeoCoordinate(0.0, 0.0, 0.0),
                           float heading = 0.0f)
        : GuiEvents(QStringLiteral("GuiGpsDataInd"), index), m_coordinate(coordinate), m_heading(heading) {}

    const QGeoCoordinate& getCoordinate() const { return m_coordinate; }
    float getHeading() const { return m_heading; }
    bool hasPosition() const {
        return std::isfinite(m_coordinate.latitude()) && std::isfinite(m_coordinate.longitude());
    }

private:
    QGeoCoordinate m_coordinate;
    float m_heading;
};

} // namespace kelda
