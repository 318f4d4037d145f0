#pragma once

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// Which data streams are collected from the radars.
struct DataPortConfig {
    bool detection = false;
    bool measurement = false;
    bool status = false;
    bool track = false;
    bool cookies = false;
    bool beams = false;
    bool kinematics = false;
    bool rvmap = false;
    // Slot index plus one of the one radar whose range-velocity map is used.
    int8_t rvmapRadarNum = 0;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const DataPortConfig& other) const;
};

} // namespace kelda
