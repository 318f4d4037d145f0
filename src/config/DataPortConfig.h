#pragma once

#include "config/DataStreamFlags.h"

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// Which data streams are collected from the radars.
struct DataPortConfig : DataStreamFlags {
    // Slot index plus one of the one radar whose range-velocity map is used.
    int8_t rvmapRadarNum = 0;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const DataPortConfig& other) const;
};

} // namespace kelda
