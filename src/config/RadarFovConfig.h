#pragma once

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// Search and track field of view of one radar, in whole degrees and metres.
struct RadarFovConfig {
    int32_t fovAzMinSearchDegree = 0;
    int32_t fovAzMaxSearchDegree = 0;
    int32_t fovElMinSearchDegree = 0;
    int32_t fovElMaxSearchDegree = 0;
    int32_t fovAzMinTrackDegree = 0;
    int32_t fovAzMaxTrackDegree = 0;
    int32_t fovElMinTrackDegree = 0;
    int32_t fovElMaxTrackDegree = 0;
    int32_t minRangeMeter = 0;
    int32_t maxRangeMeter = 0;

    void setDefaults(unsigned radarIdx);
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const RadarFovConfig& other) const;
};

} // namespace kelda
