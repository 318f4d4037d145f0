#pragma once

#include <QJsonObject>

namespace kelda {

// Position offsets and rotation angles (degrees) of a radar relative to its reference.
struct KinematicsConfig {
    float position_relative_to_reference_x = 0.0f;
    float position_relative_to_reference_y = 0.0f;
    float position_relative_to_reference_z = 0.0f;
    float rotation_relative_to_reference_yaw = 0.0f;
    float rotation_relative_to_reference_pitch = 0.0f;
    float rotation_relative_to_reference_roll = 0.0f;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
