#pragma once

#include "config/KinematicsConfig.h"
#include "config/RadarChannelConfig.h"
#include "config/RadarFovConfig.h"
#include "config/RadarGeneralConfig.h"
#include "config/RadarPhysicalConfig.h"
#include "config/ZoneMaskConfig.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>

namespace kelda {

// The configuration of one radar slot.
struct RadarConfig {
    static constexpr int MAX_ZONE_MASKS = 32;
    // A list of this many commands is refused; one fewer is the most a slot carries.
    static constexpr int ADDITIONAL_CMDS_LIMIT = 200;

    RadarGeneralConfig general;
    RadarFovConfig fov;
    RadarPhysicalConfig physical;
    RadarChannelConfig channel;
    QVector<ZoneMaskConfig> zoneMasks;
    QStringList additionalCmds;
    KinematicsConfig kinematics;

    void setDefaults(unsigned radarIdx);
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
