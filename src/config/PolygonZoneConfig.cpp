/*
 * Loads, saves and dumps a polygon zone together with its corners, each of which is parsed by
 * PolygonCoordConfig. The scalar fields are assigned before the corners are examined, so a load
 * that returns false can leave the zone partly overwritten, and the caller should discard it.
 */
#include "config/PolygonZoneConfig.h"

#include "common/Log.h"
#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <QJsonArray>

namespace kelda {

using namespace cfgjson;

bool PolygonZoneConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"name", JSON_STRING},
                        {"zoneIndex", JSON_NUMBER},
                        {"enabled", JSON_BOOL},
                        {"agl_m", JSON_NUMBER},
                        {"coords", JSON_ARRAY}}))
        return false;

    name = readString(o, "name");
    zoneIndex = readInteger<int32_t>(o, "zoneIndex");
    enabled = readBool(o, "enabled");
    agl_m = readFloat(o, "agl_m");

    const QJsonArray array = value(o, "coords").toArray();
    bool ok = true;
    coords.clear();
    // Once a corner failed the zone is rejected anyway; the rest are only counted.
    for (const QJsonValue& element : array) {
        // The flag is tested before parsing, so the first bad corner is still appended and is the
        // last one in the list.
        if (!ok)
            break;
        PolygonCoordConfig coord;
        // An element that is not an object converts to an empty one, which lacks both coordinates
        // and so fails.
        ok = coord.fromJson(element.toObject());
        coords.append(coord);
    }

    // Tests the size of the JSON array, since coords may be shorter after an early stop. 32
    // corners pass and 33 are refused.
    if (array.size() > MAX_COORDS) {
        Log::getInstance().print(LogLevel::ERROR, LogCategory::CONFIG,
                                 "Too many coordinates (%d) in polygon zone config", array.size());
        noteFault("coords");
        ok = false;
    }
    return ok;
}

void PolygonZoneConfig::toJson(QJsonObject& o) const {
    o.insert("name", name);
    o.insert("zoneIndex", zoneIndex);
    o.insert("enabled", enabled);
    o.insert("agl_m", double(agl_m));
    o.insert("coords", arrayOf(coords));
}

void PolygonZoneConfig::print(int indent) const {
    constexpr int w = 12;
    cfgdump::field(indent, "name", w, name);
    cfgdump::field(indent, "zoneIndex", w, zoneIndex);
    cfgdump::field(indent, "enabled", w, enabled);
    cfgdump::field(indent, "agl_m", w, agl_m);
    cfgdump::line(indent, QStringLiteral("coordinates"));
    for (int i = 0; i < coords.size(); ++i) {
        cfgdump::line(indent, QStringLiteral("coord[%1]:").arg(i));
        cfgdump::field(indent, " latitude", w, coords[i].latitude);
        cfgdump::field(indent, " longitude", w, coords[i].longitude);
    }
}

} // namespace kelda
