#pragma once

#include <QJsonObject>

namespace kelda {

// Placement of one radar.
struct RadarPhysicalConfig {
    // Where a radar stands until the operator places it; also the first way point's default.
    static constexpr float DEFAULT_LATITUDE = 51.4779f;
    static constexpr float DEFAULT_LONGITUDE = -0.0015f;

    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitudeMeter = 0.0f;
    float headingDegree = 0.0f;
    float pitchDegree = 0.0f;
    float rollDegree = 0.0f;

    void setDefaults(unsigned radarIdx);
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const RadarPhysicalConfig& other) const;
};

} // namespace kelda
