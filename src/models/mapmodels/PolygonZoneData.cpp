#include "models/mapmodels/PolygonZoneData.h"

namespace kelda {

PolygonZoneData::PolygonZoneData(const QString& name, PolygonCoordsModel* coords, float agl_m,
                                 uint32_t zoneIndex, bool currentlySelected, bool enabled)
    : name(name), agl_m(agl_m), zoneIndex(zoneIndex), currentlySelected(currentlySelected), enabled(enabled) {
    if (coords == nullptr) {
        coords = new PolygonCoordsModel();
    }
    // The record owns the model from here on; a QObject parent would delete it a second time.
    coords->setParent(nullptr);
    this->coords.reset(coords);
}

} // namespace kelda
