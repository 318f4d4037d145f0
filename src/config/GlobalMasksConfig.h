#pragma once

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// The masks that apply to every radar.
struct GlobalMasksConfig {
    uint32_t clutterMaskWidth = 0;
    int32_t rcsMin = 0;
    int32_t rcsMax = 0;
    int32_t aglMin = 0;
    int32_t aglMax = 0;
    bool aglMaskEnable = false;

    void setDefaults();
    // Never fails: a group that is incomplete takes its defaults.
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const GlobalMasksConfig& other) const;
};

} // namespace kelda
