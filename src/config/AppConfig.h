#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace kelda {

// Settings of the console itself, kept in the system configuration file.
struct AppConfig {
    QString title;
    bool radarSim = false;
    bool radarMon = false;
    uint32_t logLevel = 0;
    uint32_t logMask = 0;
    QString appMode;
    QString radarConfigPath;
    QString radarConfigPathBackup;
    bool geoTiffEnable = false;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
