#pragma once

#include <QString>

#include <cstdint>

namespace kelda {

// One zone mask as the masks tab edits it and the zone-mask list shows it; the editor's events carry it
// whole. Limits are in degrees, metres, m/s and dBsm.
struct ZoneData {
    QString name;
    int32_t azMin = 0;
    int32_t azMax = 0;
    int32_t elMin = 0;
    int32_t elMax = 0;
    int32_t rangeMin = 0;
    int32_t rangeMax = 0;
    float velocityMinFloat = 0.0f;
    float velocityMaxFloat = 0.0f;
    int32_t rcsMin = 0;
    int32_t rcsMax = 0;
    int32_t maskIndex = 0;
    int32_t radarIndex = 0;
    bool currentlySelected = false;
    bool enabled = true;
    // A ZoneMaskModel::ZoneMaskType value; 0 is SOFT.
    uint8_t maskType = 0;
    bool alerted = false;

    // The two zones share a region of azimuth, elevation and range (end points count); velocity and RCS
    // limits play no part. A limit pair given upside down is taken as it is.
    bool overlaps(const ZoneData& other) const;
};

} // namespace kelda
