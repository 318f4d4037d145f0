#pragma once

namespace kelda {

// Position and attitude from an Orvel radar's inertial navigation system: degrees, degrees and metres,
// then yaw, pitch and roll in degrees, the yaw within 0 to 360.
struct InsData {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
};

} // namespace kelda
