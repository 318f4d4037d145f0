#pragma once

#include <QGeoCoordinate>

#include <cstdint>

namespace kelda {

// One measurement or detection dot of the latest packet. A default record is the value of a free row.
struct MeasPoint {
    QGeoCoordinate position{0.0, 0.0, 0.0};
    float rcs = 0.0f;     // dBsm
    float vradial = 0.0f; // m/s
    int32_t nDetections = 0;
    bool isInUse = false;
};

} // namespace kelda
