/*
 * Fills, loads, saves, dumps and compares the track filter settings. Loading goes through a gate:
 * requireAll checks the twelve mandatory keys before the first field is assigned, so a refused
 * object leaves the record as it was. Saving writes the limits without their fractions, so a
 * record that is saved and loaded again can differ from the one in memory and compare unequal to
 * it. The radar mask takes its own path, being optional on load and written through maskText.
 */
#include "config/TrackFilterConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <cmath>

namespace kelda {

using namespace cfgjson;

namespace {
// Bits 0 to 3 set. setDefaults and fromJson share it, so a file that has no mask loads with the
// same one as a fresh record.
constexpr uint32_t DEFAULT_RADAR_MASK = 0xF;
// Largest difference at which operator== still takes two limits as the same; it applies alike to
// the altitude, velocity and RCS limits.
constexpr float LIMIT_TOLERANCE = 0.05f;
} // namespace

// Switches every check off but still gives each limit pair a usable range, so a check that is
// turned on later starts from real bounds. A record that is only constructed has zeros instead,
// its radar mask included.
void TrackFilterConfig::setDefaults() {
    trackFilterConfCheck = false;
    trackFilterConf = 5;
    trackFilterAglCheck = false;
    trackFilterAglMin = 30.0;
    trackFilterAglMax = 10000.0;
    trackFilterVelCheck = false;
    trackFilterVelMin = 0.0f;
    trackFilterVelMax = 100.0f;
    trackFilterRcsCheck = false;
    trackFilterRcsMin = -25.0f;
    trackFilterRcsMax = -5.0f;
    trackFilterStateCheck = false;
    trackFilterRadarMask = DEFAULT_RADAR_MASK;
}

// Returns false before touching any field when a listed key is refused. Keep new mandatory keys in
// this list, because the reads below rely on it having passed.
bool TrackFilterConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"trackFilterConfCheck", JSON_BOOL},
                        {"trackFilterConf", JSON_NUMBER},
                        {"trackFilterAglCheck", JSON_BOOL},
                        {"trackFilterAglMin", JSON_NUMBER},
                        {"trackFilterAglMax", JSON_NUMBER},
                        {"trackFilterVelCheck", JSON_BOOL},
                        {"trackFilterVelMin", JSON_NUMBER},
                        {"trackFilterVelMax", JSON_NUMBER},
                        {"trackFilterRcsCheck", JSON_BOOL},
                        {"trackFilterRcsMin", JSON_NUMBER},
                        {"trackFilterRcsMax", JSON_NUMBER},
                        {"trackFilterStateCheck", JSON_BOOL}}))
        return false;
    trackFilterConfCheck = readBool(o, "trackFilterConfCheck");
    trackFilterConf = readInteger<uint32_t>(o, "trackFilterConf");
    trackFilterAglCheck = readBool(o, "trackFilterAglCheck");
    trackFilterAglMin = readDouble(o, "trackFilterAglMin");
    trackFilterAglMax = readDouble(o, "trackFilterAglMax");
    trackFilterVelCheck = readBool(o, "trackFilterVelCheck");
    trackFilterVelMin = readFloat(o, "trackFilterVelMin");
    trackFilterVelMax = readFloat(o, "trackFilterVelMax");
    trackFilterRcsCheck = readBool(o, "trackFilterRcsCheck");
    trackFilterRcsMin = readFloat(o, "trackFilterRcsMin");
    trackFilterRcsMax = readFloat(o, "trackFilterRcsMax");
    trackFilterStateCheck = readBool(o, "trackFilterStateCheck");
    // Left out of the list above on purpose of tolerance: an object without this key is still
    // accepted and gets the default mask.
    trackFilterRadarMask = optMask(o, "trackFilterRadarMask", DEFAULT_RADAR_MASK);
    return true;
}

void TrackFilterConfig::toJson(QJsonObject& o) const {
    // The file carries the limits as whole numbers. The rounding is done in floating point, so no value
    // can overflow an integer on the way.
    o.insert("trackFilterConfCheck", trackFilterConfCheck);
    o.insert("trackFilterConf", int32Value(trackFilterConf));
    o.insert("trackFilterAglCheck", trackFilterAglCheck);
    // The altitude limits are cut towards zero, while the velocity and RCS limits below go to the
    // nearest whole number. An altitude of 30.9 is written as 30, but a velocity of 30.9 as 31.
    o.insert("trackFilterAglMin", std::trunc(trackFilterAglMin));
    o.insert("trackFilterAglMax", std::trunc(trackFilterAglMax));
    o.insert("trackFilterVelCheck", trackFilterVelCheck);
    o.insert("trackFilterVelMin", std::round(double(trackFilterVelMin)));
    o.insert("trackFilterVelMax", std::round(double(trackFilterVelMax)));
    o.insert("trackFilterRcsCheck", trackFilterRcsCheck);
    // std::round takes halves away from zero, so -24.5 becomes -25 and -24.4 becomes -24. Widening
    // to double is exact and does not shift the result.
    o.insert("trackFilterRcsMin", std::round(double(trackFilterRcsMin)));
    o.insert("trackFilterRcsMax", std::round(double(trackFilterRcsMax)));
    o.insert("trackFilterStateCheck", trackFilterStateCheck);
    o.insert("trackFilterRadarMask", maskText(trackFilterRadarMask));
}

// Hands over the limits as they stand in memory, without the rounding that toJson applies, so the
// dump and the saved file can show different numbers.
void TrackFilterConfig::print(int indent) const {
    constexpr int w = 26;
    cfgdump::field(indent, "trackFilterConfCheck", w, trackFilterConfCheck);
    cfgdump::field(indent, "trackFilterConf", w, trackFilterConf);
    cfgdump::field(indent, "trackFilterAglCheck", w, trackFilterAglCheck);
    cfgdump::field(indent, "trackFilterAglMin", w, trackFilterAglMin);
    cfgdump::field(indent, "trackFilterAglMax", w, trackFilterAglMax);
    cfgdump::field(indent, "trackFilterVelCheck", w, trackFilterVelCheck);
    cfgdump::field(indent, "trackFilterVelMin", w, trackFilterVelMin);
    cfgdump::field(indent, "trackFilterVelMax", w, trackFilterVelMax);
    cfgdump::field(indent, "trackFilterRcsCheck", w, trackFilterRcsCheck);
    cfgdump::field(indent, "trackFilterRcsMin", w, trackFilterRcsMin);
    cfgdump::field(indent, "trackFilterRcsMax", w, trackFilterRcsMax);
    cfgdump::field(indent, "trackFilterStateCheck", w, trackFilterStateCheck);
    cfgdump::field(indent, "trackFilterRadarMask", w, trackFilterRadarMask);
}

bool TrackFilterConfig::operator==(const TrackFilterConfig& other) const {
    // A NaN limit fails every comparison, so such records are never equal.
    return trackFilterConfCheck == other.trackFilterConfCheck && trackFilterConf == other.trackFilterConf &&
           trackFilterAglCheck == other.trackFilterAglCheck &&
           std::fabs(trackFilterAglMin - other.trackFilterAglMin) <= LIMIT_TOLERANCE &&
           std::fabs(trackFilterAglMax - other.trackFilterAglMax) <= LIMIT_TOLERANCE &&
           trackFilterVelCheck == other.trackFilterVelCheck &&
           std::fabs(trackFilterVelMin - other.trackFilterVelMin) <= LIMIT_TOLERANCE &&
           std::fabs(trackFilterVelMax - other.trackFilterVelMax) <= LIMIT_TOLERANCE &&
           trackFilterRcsCheck == other.trackFilterRcsCheck &&
           std::fabs(trackFilterRcsMin - other.trackFilterRcsMin) <= LIMIT_TOLERANCE &&
           std::fabs(trackFilterRcsMax - other.trackFilterRcsMax) <= LIMIT_TOLERANCE &&
           trackFilterStateCheck == other.trackFilterStateCheck &&
           trackFilterRadarMask == other.trackFilterRadarMask;
}

} // namespace kelda
