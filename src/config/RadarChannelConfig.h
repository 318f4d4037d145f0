#pragma once

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// Channel settings of one radar; the values index the channel options of the settings table.
struct RadarChannelConfig {
    int8_t freqChannel = 0;
    int8_t tcmChannel = 0;
    bool tcmEnable = false;
    int8_t vexilMaxChannels = 0;
    int8_t vexilChannel = 0;
    bool vexilEnable = false;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const RadarChannelConfig& other) const;
};

} // namespace kelda
