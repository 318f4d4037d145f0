/*
 * Gives a way point its start values and carries it to and from JSON; a load that requireAll
 * refuses changes none of the three fields.
 */
#include "config/WayPointConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"
#include "config/RadarPhysicalConfig.h"

namespace kelda {

using namespace cfgjson;

// Both branches set every field, so a reused way point keeps nothing of its old values.
void WayPointConfig::setDefaults(bool blank) {
    if (blank) {
        label.clear();
        latitude = 0.0f;
        longitude = 0.0f;
    } else {
        label = QStringLiteral("Operator");
        latitude = RadarPhysicalConfig::DEFAULT_LATITUDE;
        longitude = RadarPhysicalConfig::DEFAULT_LONGITUDE;
    }
}

bool WayPointConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"label", JSON_STRING}, {"latitude", JSON_NUMBER}, {"longitude", JSON_NUMBER}}))
        return false;
    label = readString(o, "label");
    latitude = readFloat(o, "latitude");
    longitude = readFloat(o, "longitude");
    return true;
}

void WayPointConfig::toJson(QJsonObject& o) const {
    o.insert("label", label);
    // Widening to double is exact, so the coordinate survives a save and load, though 51.4779f is
    // written with more digits.
    o.insert("latitude", double(latitude));
    o.insert("longitude", double(longitude));
}

void WayPointConfig::print(int indent) const {
    constexpr int w = 14;
    cfgdump::field(indent, "label", w, label);
    cfgdump::field(indent, "latitude", w, latitude);
    cfgdump::field(indent, "longitude", w, longitude);
}

} // namespace kelda
