/*
 * Loads, saves, dumps and compares the position and orientation of one radar. All six numbers are
 * mandatory and checked before any assignment. Equality is approximate, with a finer tolerance for
 * latitude and longitude than for altitude and angles.
 */
#include "config/RadarPhysicalConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <cmath>

namespace kelda {

using namespace cfgjson;

namespace {
// For latitude in degrees this is roughly half a metre on the ground. Near 45 degrees adjacent
// floats lie about 3.8e-6 apart, so one step of rounding still counts as equal and two steps do
// not.
constexpr float POSITION_TOLERANCE = 5e-6f;
constexpr float TOLERANCE = 0.05f;

bool near(float a, float b, float tolerance) {
    // The bound is exclusive, and a NaN on either side gives false.
    return std::fabs(a - b) < tolerance;
}
} // namespace

void RadarPhysicalConfig::setDefaults(unsigned radarIdx) {
    latitude = DEFAULT_LATITUDE;
    longitude = DEFAULT_LONGITUDE;
    altitudeMeter = 10.0f;
    // Fanned out so that the default radars do not all look the same way on the map.
    headingDegree = 10.0f * static_cast<float>(radarIdx);
    pitchDegree = 0.0f;
    rollDegree = 0.0f;
}

bool RadarPhysicalConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"latitude", JSON_NUMBER},
                        {"longitude", JSON_NUMBER},
                        {"altitudeMeter", JSON_NUMBER},
                        {"pitchDegree", JSON_NUMBER},
                        {"rollDegree", JSON_NUMBER},
                        {"headingDegree", JSON_NUMBER}}))
        return false;
    latitude = readFloat(o, "latitude");
    longitude = readFloat(o, "longitude");
    altitudeMeter = readFloat(o, "altitudeMeter");
    pitchDegree = readFloat(o, "pitchDegree");
    rollDegree = readFloat(o, "rollDegree");
    headingDegree = readFloat(o, "headingDegree");
    return true;
}

void RadarPhysicalConfig::toJson(QJsonObject& o) const {
    o.insert("latitude", double(latitude));
    o.insert("longitude", double(longitude));
    o.insert("altitudeMeter", double(altitudeMeter));
    o.insert("pitchDegree", double(pitchDegree));
    o.insert("rollDegree", double(rollDegree));
    o.insert("headingDegree", double(headingDegree));
}

void RadarPhysicalConfig::print(int indent) const {
    constexpr int w = 22;
    cfgdump::field(indent, "latitude", w, latitude);
    cfgdump::field(indent, "longitude", w, longitude);
    cfgdump::field(indent, "altitudeMeter", w, altitudeMeter);
    cfgdump::field(indent, "pitchDegree", w, pitchDegree);
    cfgdump::field(indent, "rollDegree", w, rollDegree);
    cfgdump::field(indent, "headingDegree", w, headingDegree);
}

bool RadarPhysicalConfig::operator==(const RadarPhysicalConfig& other) const {
    // With the coarser tolerance, altitudes of 10.00 and 10.04 match but 10.00 and 10.06 do not.
    // Such equality is not transitive: small steps that each compare equal can add up to a
    // difference.
    return near(latitude, other.latitude, POSITION_TOLERANCE) &&
           near(longitude, other.longitude, POSITION_TOLERANCE) &&
           near(altitudeMeter, other.altitudeMeter, TOLERANCE) &&
           near(headingDegree, other.headingDegree, TOLERANCE) &&
           near(pitchDegree, other.pitchDegree, TOLERANCE) && near(rollDegree, other.rollDegree, TOLERANCE);
}

} // namespace kelda
