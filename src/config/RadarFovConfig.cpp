/*
 * Loads, saves, dumps and compares the search and track limits of one radar. All ten numbers are
 * mandatory, and they are checked together before the first assignment, so a refused object
 * changes nothing. There are no fallbacks within a load: defaults come only from a separate call
 * to setDefaults(). Each field appears in every method, so adding one means extending all five,
 * and files without the new key would then be refused unless it is made optional.
 */
#include "config/RadarFovConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

// The index is unused because every slot gets the same limits. The parameter keeps the call in
// RadarConfig::setDefaults() uniform with the general and physical sections, which do depend on
// it.
void RadarFovConfig::setDefaults(unsigned /*radarIdx*/) {
    fovAzMinSearchDegree = -60;
    fovAzMaxSearchDegree = 60;
    fovElMinSearchDegree = -24;
    fovElMaxSearchDegree = 12;
    // The track limits cover the search limits: azimuth is the same -60 to 60, and elevation -40
    // to 40 encloses the search span of -24 to 12.
    fovAzMinTrackDegree = -60;
    fovAzMaxTrackDegree = 60;
    fovElMinTrackDegree = -40;
    fovElMaxTrackDegree = 40;
    minRangeMeter = 21;
    maxRangeMeter = 2000;
}

bool RadarFovConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"fovAzMinSearchDegree", JSON_NUMBER},
                        {"fovAzMaxSearchDegree", JSON_NUMBER},
                        {"fovElMinSearchDegree", JSON_NUMBER},
                        {"fovElMaxSearchDegree", JSON_NUMBER},
                        {"fovAzMinTrackDegree", JSON_NUMBER},
                        {"fovAzMaxTrackDegree", JSON_NUMBER},
                        {"fovElMinTrackDegree", JSON_NUMBER},
                        {"fovElMaxTrackDegree", JSON_NUMBER},
                        {"minRangeMeter", JSON_NUMBER},
                        {"maxRangeMeter", JSON_NUMBER}}))
        return false;
    // The values are stored as read, without comparing a minimum with its maximum, so code that
    // uses them should not take that order as guaranteed by a successful load.
    fovAzMinSearchDegree = readInteger<int32_t>(o, "fovAzMinSearchDegree");
    fovAzMaxSearchDegree = readInteger<int32_t>(o, "fovAzMaxSearchDegree");
    fovElMinSearchDegree = readInteger<int32_t>(o, "fovElMinSearchDegree");
    fovElMaxSearchDegree = readInteger<int32_t>(o, "fovElMaxSearchDegree");
    fovAzMinTrackDegree = readInteger<int32_t>(o, "fovAzMinTrackDegree");
    fovAzMaxTrackDegree = readInteger<int32_t>(o, "fovAzMaxTrackDegree");
    fovElMinTrackDegree = readInteger<int32_t>(o, "fovElMinTrackDegree");
    fovElMaxTrackDegree = readInteger<int32_t>(o, "fovElMaxTrackDegree");
    minRangeMeter = readInteger<int32_t>(o, "minRangeMeter");
    maxRangeMeter = readInteger<int32_t>(o, "maxRangeMeter");
    return true;
}

void RadarFovConfig::toJson(QJsonObject& o) const {
    // The keys must match those demanded by fromJson() letter for letter, since a single differing
    // name would make a saved file fail to load.
    o.insert("fovAzMinSearchDegree", fovAzMinSearchDegree);
    o.insert("fovAzMaxSearchDegree", fovAzMaxSearchDegree);
    o.insert("fovElMinSearchDegree", fovElMinSearchDegree);
    o.insert("fovElMaxSearchDegree", fovElMaxSearchDegree);
    o.insert("fovAzMinTrackDegree", fovAzMinTrackDegree);
    o.insert("fovAzMaxTrackDegree", fovAzMaxTrackDegree);
    o.insert("fovElMinTrackDegree", fovElMinTrackDegree);
    o.insert("fovElMaxTrackDegree", fovElMaxTrackDegree);
    o.insert("minRangeMeter", minRangeMeter);
    o.insert("maxRangeMeter", maxRangeMeter);
}

void RadarFovConfig::print(int indent) const {
    // Two more than the longest labels, which have 20 characters.
    constexpr int w = 22;
    cfgdump::field(indent, "fovAzMinSearchDegree", w, fovAzMinSearchDegree);
    cfgdump::field(indent, "fovAzMaxSearchDegree", w, fovAzMaxSearchDegree);
    cfgdump::field(indent, "fovElMinSearchDegree", w, fovElMinSearchDegree);
    cfgdump::field(indent, "fovElMaxSearchDegree", w, fovElMaxSearchDegree);
    cfgdump::field(indent, "fovAzMinTrackDegree", w, fovAzMinTrackDegree);
    cfgdump::field(indent, "fovAzMaxTrackDegree", w, fovAzMaxTrackDegree);
    cfgdump::field(indent, "fovElMinTrackDegree", w, fovElMinTrackDegree);
    cfgdump::field(indent, "fovElMaxTrackDegree", w, fovElMaxTrackDegree);
    cfgdump::field(indent, "minRangeMeter", w, minRangeMeter);
    cfgdump::field(indent, "maxRangeMeter", w, maxRangeMeter);
}

bool RadarFovConfig::operator==(const RadarFovConfig& other) const {
    // Whole numbers allow an exact comparison, unlike the float values of RadarPhysicalConfig,
    // which need a tolerance. A difference of one degree or one metre in a single field makes the
    // configurations unequal.
    return fovAzMinSearchDegree == other.fovAzMinSearchDegree &&
           fovAzMaxSearchDegree == other.fovAzMaxSearchDegree &&
           fovElMinSearchDegree == other.fovElMinSearchDegree &&
           fovElMaxSearchDegree == other.fovElMaxSearchDegree &&
           fovAzMinTrackDegree == other.fovAzMinTrackDegree &&
           fovAzMaxTrackDegree == other.fovAzMaxTrackDegree &&
           fovElMinTrackDegree == other.fovElMinTrackDegree &&
           fovElMaxTrackDegree == other.fovElMaxTrackDegree && minRangeMeter == other.minRangeMeter &&
           maxRangeMeter == other.maxRangeMeter;
}

} // namespace kelda
