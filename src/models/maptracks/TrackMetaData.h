#pragma once

#include "models/guimgr/GuiMgrModel.h"

#include <QGeoCoordinate>
#include <QString>

#include <cstdint>

namespace kelda {

// The latest state of one live track and the text of its label box on the map.
struct TrackMetaData {
    int32_t radarIdx = 0;
    // Label entries shown in state SHORT: bit n is GuiMgrModel::MetaDataFields value n.
    int32_t metaDataMask = 0;
    QString dispStr;
    uint32_t id = 0;
    float az = 0.0f;    // degrees
    float el = 0.0f;    // degrees
    float range = 0.0f; // metres
    float velX = 0.0f;  // m/s
    float velY = 0.0f;
    float velZ = 0.0f;
    int64_t toca = 0;  // milliseconds to the closest approach
    float doca = 0.0f; // metres
    int64_t time = 0;  // milliseconds
    int64_t startTime = 0;
    float confidence = 0.0f; // percent
    float rcs = 0.0f;        // dBsm
    float agl = 0.0f;        // metres above ground
    QGeoCoordinate position;
    uint8_t trackClass = GuiMgrModel::NUM_TRACK_CLASSES;
    float pClass = 0.0f; // probability of trackClass, 0 to 1
    // The class that colours the track: trackClass once pClass reaches the declaration threshold.
    uint8_t trackColor = GuiMgrModel::NUM_TRACK_CLASSES;
    double heading = 0.0; // degrees clockwise from north
    double bearing = 0.0; // degrees from the radar
    // The track's points in the tail ring; the row goes when this reaches 0.
    int32_t tailCount = 0;
    uint8_t state = 0; // TrackMetaDataModel::MetaDataState
    bool autoHidden = false;
    bool decimated = false;
    // Orvel-platform radars report the height above ground, the others an altitude.
    bool showAgl = false;
};

} // namespace kelda
