#pragma once

#include "models/mapmodels/PolygonCoordsModel.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kelda {

// One polygon zone. Copies of the record share one corner model, which goes with the last of them.
struct PolygonZoneData {
    // The height limit that means none.
    static constexpr float AGL_UNLIMITED_M = 1000000.0f;

    // Takes ownership of `coords`; without one the zone starts with no corners.
    explicit PolygonZoneData(const QString& name = QString(), PolygonCoordsModel* coords = nullptr,
                             float agl_m = AGL_UNLIMITED_M, uint32_t zoneIndex = 0,
                             bool currentlySelected = false, bool enabled = true);

    QString name;
    std::shared_ptr<PolygonCoordsModel> coords;
    float agl_m = AGL_UNLIMITED_M; // metres above ground
    uint32_t zoneIndex = 0;
    bool currentlySelected = false;
    bool enabled = true;
};

} // namespace kelda
