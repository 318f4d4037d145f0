#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace kelda {

// One zone mask of one radar: a box in azimuth, elevation, range, velocity and RCS with a mask type.
// The float velocity pair is the one that counts; the integer pair is kept for older readers of the
// file and is derived from the floats.
struct ZoneMaskConfig {
    QString name;
    int32_t azMin = 0;
    int32_t azMax = 0;
    int32_t elMin = 0;
    int32_t elMax = 0;
    int32_t rangeMin = 0;
    int32_t rangeMax = 0;
    int32_t velocityMin = 0;
    int32_t velocityMax = 0;
    float velocityMinFloat = 0.0f;
    float velocityMaxFloat = 0.0f;
    int32_t rcsMin = 0;
    int32_t rcsMax = 0;
    int32_t maskIndex = 0;
    bool enabled = false;
    uint8_t maskType = 0;

    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const ZoneMaskConfig& other) const;
};

} // namespace kelda
