/*
 * Decides whether two zones meet in space: their azimuth, elevation and range intervals must all
 * overlap, so one separate pair is enough for false.
 */
#include "models/mapmodels/ZoneData.h"

namespace kelda {

namespace {
bool within(int32_t value, int32_t min, int32_t max) {
    return min <= value && value <= max;
}

// Both directions are tested so that containment counts: 0 to 90 against 20 to 30 passes only
// because 20 and 30 lie within 0 to 90.
bool intervalsOverlap(int32_t aMin, int32_t aMax, int32_t bMin, int32_t bMax) {
    return within(aMin, bMin, bMax) || within(aMax, bMin, bMax) || within(bMin, aMin, aMax) ||
           within(bMax, aMin, aMax);
}
} // namespace

bool ZoneData::overlaps(const ZoneData& other) const {
    return intervalsOverlap(azMin, azMax, other.azMin, other.azMax) &&
           intervalsOverlap(elMin, elMax, other.elMin, other.elMax) &&
           intervalsOverlap(rangeMin, rangeMax, other.rangeMin, other.rangeMax);
}

} // namespace kelda
