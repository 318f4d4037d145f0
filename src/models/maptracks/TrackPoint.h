#pragma once

#include "models/guimgr/GuiMgrModel.h"

#include <cstdint>

namespace kelda {

// One dot of a track's tail. A default record is the value of a free slot of the tail ring.
struct TrackPoint {
    double latitude = 0.0;  // degrees, WGS-84
    double longitude = 0.0; // degrees
    double altitude = 0.0;  // metres
    // Wall-clock milliseconds since 1970 while live, the playback time during playback.
    int64_t time = 0;
    uint32_t id = 0;
    // The class that colours the dot (the metadata record's trackColor).
    uint8_t trackClass = GuiMgrModel::NUM_TRACK_CLASSES;
    bool isInUse = false;
};

} // namespace kelda
