/*
 * Carries the position offsets and rotation angles of a radar between memory, JSON and a printed
 * dump. Loading checks all six keys before it assigns anything, so a refused object leaves the
 * previous values in place. Saving writes the same six keys that loading demands. A new field
 * therefore has to be added to the defaults, to both JSON directions and to the dump.
 */
#include "config/KinematicsConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

// These values differ from the zeros of the member initializers, so a newly constructed object
// does not hold the defaults until this has run.
void KinematicsConfig::setDefaults() {
    position_relative_to_reference_x = -0.035f;
    position_relative_to_reference_y = 0.0f;
    position_relative_to_reference_z = -0.255f;
    rotation_relative_to_reference_yaw = -90.0f;
    rotation_relative_to_reference_pitch = 0.0f;
    rotation_relative_to_reference_roll = 90.0f;
}

bool KinematicsConfig::fromJson(const QJsonObject& o) {
    // No key is optional: five out of six is a refusal. RadarConfig::fromJson() passes that
    // refusal on and uses setDefaults() only when the whole kinematics object is absent.
    if (!requireAll(o, {{"position_relative_to_reference_x", JSON_NUMBER},
                        {"position_relative_to_reference_y", JSON_NUMBER},
                        {"position_relative_to_reference_z", JSON_NUMBER},
                        {"rotation_relative_to_reference_yaw", JSON_NUMBER},
                        {"rotation_relative_to_reference_pitch", JSON_NUMBER},
                        {"rotation_relative_to_reference_roll", JSON_NUMBER}}))
        return false;
    position_relative_to_reference_x = readFloat(o, "position_relative_to_reference_x");
    position_relative_to_reference_y = readFloat(o, "position_relative_to_reference_y");
    position_relative_to_reference_z = readFloat(o, "position_relative_to_reference_z");
    rotation_relative_to_reference_yaw = readFloat(o, "rotation_relative_to_reference_yaw");
    rotation_relative_to_reference_pitch = readFloat(o, "rotation_relative_to_reference_pitch");
    rotation_relative_to_reference_roll = readFloat(o, "rotation_relative_to_reference_roll");
    return true;
}

void KinematicsConfig::toJson(QJsonObject& o) const {
    // Widening a float to double is exact but exposes its rounding: -0.035f is written as about
    // -0.03500000015.
    o.insert("position_relative_to_reference_x", double(position_relative_to_reference_x));
    o.insert("position_relative_to_reference_y", double(position_relative_to_reference_y));
    o.insert("position_relative_to_reference_z", double(position_relative_to_reference_z));
    o.insert("rotation_relative_to_reference_yaw", double(rotation_relative_to_reference_yaw));
    o.insert("rotation_relative_to_reference_pitch", double(rotation_relative_to_reference_pitch));
    o.insert("rotation_relative_to_reference_roll", double(rotation_relative_to_reference_roll));
}

void KinematicsConfig::print(int indent) const {
    // Two more than the longest label, which has 36 characters.
    constexpr int w = 38;
    cfgdump::field(indent, "position_relative_to_reference_x", w, position_relative_to_reference_x);
    cfgdump::field(indent, "position_relative_to_reference_y", w, position_relative_to_reference_y);
    cfgdump::field(indent, "position_relative_to_reference_z", w, position_relative_to_reference_z);
    cfgdump::field(indent, "rotation_relative_to_reference_yaw", w, rotation_relative_to_reference_yaw);
    cfgdump::field(indent, "rotation_relative_to_reference_pitch", w, rotation_relative_to_reference_pitch);
    cfgdump::field(indent, "rotation_relative_to_reference_roll", w, rotation_relative_to_reference_roll);
}

} // namespace kelda
