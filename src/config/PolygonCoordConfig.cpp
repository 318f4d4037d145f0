/*
 * Converts one polygon corner from and to JSON; both coordinates are required, and a refused
 * object leaves the corner as it was.
 */
#include "config/PolygonCoordConfig.h"

#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

bool PolygonCoordConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"latitude", JSON_NUMBER}, {"longitude", JSON_NUMBER}}))
        return false;
    latitude = readFloat(o, "latitude");
    longitude = readFloat(o, "longitude");
    return true;
}

void PolygonCoordConfig::toJson(QJsonObject& o) const {
    o.insert("latitude", double(latitude));
    o.insert("longitude", double(longitude));
}

} // namespace kelda
