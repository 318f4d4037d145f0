#pragma once

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// Which tracks the display hides: each check flag, when set, hides the tracks that fail that check.
struct TrackFilterConfig {
    bool trackFilterConfCheck = false;
    uint32_t trackFilterConf = 0;
    bool trackFilterAglCheck = false;
    double trackFilterAglMin = 0.0;
    double trackFilterAglMax = 0.0;
    bool trackFilterVelCheck = false;
    float trackFilterVelMin = 0.0f;
    float trackFilterVelMax = 0.0f;
    bool trackFilterRcsCheck = false;
    float trackFilterRcsMin = 0.0f;
    float trackFilterRcsMax = 0.0f;
    bool trackFilterStateCheck = false;
    uint32_t trackFilterRadarMask = 0;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const TrackFilterConfig& other) const;
};

} // namespace kelda
