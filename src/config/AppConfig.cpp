/*
 * Moves the console settings between memory, the "application" object of the system file and a
 * printed dump. On a load, Config::readSysConfig runs fromJson on a copy and takes that over only
 * after checking both radar paths in it. A setting survives a save and reload only when toJson and
 * fromJson use the same key and JSON type for it.
 */
#include "config/AppConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

void AppConfig::setDefaults() {
    title = QStringLiteral("Vidara");
    radarSim = false;
    radarMon = false;
    logLevel = 3;
    logMask = 0xFFFFFFFFu;
    appMode = QStringLiteral("product");
    radarConfigPath = QStringLiteral("../RadarConfig/RadarConfig.json");
    // Config::load switches to the backup path only when it is not empty and radarConfigPath names
    // the playback file.
    radarConfigPathBackup = radarConfigPath;
    geoTiffEnable = false;
}

bool AppConfig::fromJson(const QJsonObject& o) {
    // All six keys are checked before the first assignment, so a refused object leaves every
    // member unchanged.
    if (!requireAll(o, {{"title", JSON_STRING},
                        {"radarSim", JSON_BOOL},
                        {"logLevel", JSON_NUMBER},
                        {"logMask", JSON_STRING},
                        {"appMode", JSON_STRING},
                        {"radarConfigPath", JSON_STRING}}))
        return false;
    title = readString(o, "title");
    radarSim = readBool(o, "radarSim");
    logLevel = readInteger<uint32_t>(o, "logLevel");
    logMask = readMask(o, "logMask");
    appMode = readString(o, "appMode");
    radarConfigPath = readString(o, "radarConfigPath");
    // Empty unless a playback radar file was in use when the file was written.
    radarConfigPathBackup = optString(o, "radarConfigPathBackup", QString());
    // Without its key an optional flag becomes false; it does not keep its earlier value.
    radarMon = optBool(o, "radarMon", false);
    geoTiffEnable = optBool(o, "geoTiffEnable", false);
    return true;
}

void AppConfig::toJson(QJsonObject& o) const {
    o.insert("title", title);
    o.insert("radarSim", radarSim);
    o.insert("radarMon", radarMon);
    o.insert("logLevel", int32Value(logLevel));
    // Written as text because fromJson requires a string here.
    o.insert("logMask", maskText(logMask));
    o.insert("appMode", appMode);
    o.insert("radarConfigPath", radarConfigPath);
    o.insert("radarConfigPathBackup", radarConfigPathBackup);
    o.insert("geoTiffEnable", geoTiffEnable);
}

void AppConfig::print(int indent) const {
    constexpr int w = 24;
    cfgdump::field(indent, "title", w, title);
    cfgdump::field(indent, "radarSim", w, radarSim);
    cfgdump::field(indent, "radarMon", w, radarMon);
    cfgdump::field(indent, "logLevel", w, logLevel);
    cfgdump::field(indent, "logMask", w, maskText(logMask));
    cfgdump::field(indent, "appMode", w, appMode);
    cfgdump::field(indent, "radarConfigPath", w, radarConfigPath);
    cfgdump::field(indent, "radarConfigPathBackup", w, radarConfigPathBackup);
    cfgdump::field(indent, "geoTiffEnable", w, geoTiffEnable);
}

} // namespace kelda
