/*
 * Declares the general settings of a radar slot with their default, JSON and print operations.
 */
#pragma once

#include "common/Component.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace kelda {

// General settings of one radar slot.
struct RadarGeneralConfig {
    QString label;
    QString ipAddress;
    int8_t operationMode = 0;
    ProductModeId productMode = ProductModeId::TALVEX;
    QString scriptPath;
    bool selected = false;
    bool additionalCmdsEnable = false;
    QString serialNumber;
    // Starts as false here, whereas setDefaults() turns autoconnect and autoconfig on, so
    // construction alone does not give the defaults.
    bool autoconnect = false;
    bool autoconfig = false;
    bool autorun = false;

    void setDefaults(unsigned radarIdx);
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
