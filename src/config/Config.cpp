#include "config/Config.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace kelda {

using namespace cfgjson;

namespace {

constexpr qint64 COPY_CHUNK_BYTES = 64 * 1024;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// A radar file is only ever a .json file: a system file that names anything else would make the
// next save overwrite whatever that path holds.
bool isJsonPath(const QString& path) {
    return path.endsWith(latin1(Config::JSON_EXTENSION), Qt::CaseInsensitive);
}

// The whole file as one JSON object; a file that holds anything else reads as an empty object, which
// fails the first required-key check.
bool readJsonFile(const QString& path, QJsonObject& o) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    o = QJsonDocument::fromJson(file.readAll()).object();
    return true;
}

// Writes the document through a temporary file that replaces the target only when complete, so a
// failed write leaves the earlier file as it was.
// `kind` is the file's name in the log: "SysConfig" or "RadarConfig".
bool writeJsonFile(const QString& path, const QJsonObject& o, const char* kind) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to open %s file %s to save", kind,
                                 path.toLocal8Bit().constData());
        return false;
    }
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        Log::getInstance().print(WARN, CONFIG, "Failed to write %s file %s: %s", kind,
                                 path.toLocal8Bit().constData(),
                                 file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

void copyFailed(const QString& source, const QString& destination, const char* why) {
    Log::getInstance().print(ERROR, CONFIG, "Failed to copy %s to %s: %s", source.toLocal8Bit().constData(),
                             destination.toLocal8Bit().constData(), why);
}

} // namespace

QString Config::sysConfigPath() {
    return QStringLiteral("../") + latin1(SYS_CONFIG_NAME) + latin1(JSON_EXTENSION);
}

QString Config::radarConfigFolder() {
    return QStringLiteral("../") + latin1(RADAR_CONFIG_NAME);
}

QString Config::defaultRadarConfigPath() {
    return radarConfigFolder() + QLatin1Char('/') + latin1(RADAR_CONFIG_NAME) + latin1(JSON_EXTENSION);
}

QString Config::playbackRadarConfigPath() {
    return radarConfigFolder() + QLatin1Char('/') + latin1(RADAR_CONFIG_NAME) + latin1(PLAYBACK_SUFFIX) +
           latin1(JSON_EXTENSION);
}

Config* Config::getInstance() {
    // Never destroyed: managers keep pointers to it until the process ends.
    static Config* const s_instance = new Config;
    return s_instance;
}

void Config::setDefaults(int numRadars, int numWayPoints) {
    sysConfigVersion = latin1(SYS_CONFIG_VERSION);
    radarConfigVersion = latin1(RADAR_CONFIG_VERSION);
    fpgaVersion = latin1(DEFAULT_FPGA_VERSION);

    application.setDefaults();
    display.setDefaults();
    globalMasks.setDefaults();
    dataRecordEnable.setDefaults();
    dataPortEnable.setDefaults();
    outputTranslation.setDefaults();

    wayPoints.clear();
    for (int i = 0; i < numWayPoints; ++i) {
        WayPointConfig wayPoint;
        wayPoint.setDefaults(i != 0);
        wayPoints.append(wayPoint);
    }

    radars.clear();
    for (int i = 0; i < numRadars; ++i) {
        RadarConfig radar;
        radar.setDefaults(static_cast<unsigned>(i));
        radars.append(radar);
    }

    polygonZones.clear();
}

bool Config::load(const QString& sysPath) {
    if (!loadSysConfig(sysPath)) {
        return false;
    }
    const QString playbackBase = latin1(RADAR_CONFIG_NAME) + latin1(PLAYBACK_SUFFIX);
    if (QFileInfo(application.radarConfigPath).baseName() == playbackBase &&
        !application.radarConfigPathBackup.isEmpty()) {
        // The last run ended during playback: go back to the live radar file for good.
        application.radarConfigPath = application.radarConfigPathBackup;
        if (!saveSysConfig(sysPath) || !loadSysConfig(sysPath)) {
            return false;
        }
    }
    return loadRadarConfig(application.radarConfigPath);
}

bool Config::loadSysConfig(const QString& path) {
    QJsonObject o;
    if (!readJsonFile(path, o)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to open SysConfig file to load: %s",
                                 path.toLocal8Bit().constData());
        return false;
    }
    return readSysConfig(o);
}

bool Config::loadRadarConfig(const QString& path) {
    QJsonObject o;
    if (!readJsonFile(path, o)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to open RadarConfig file to load: %s",
                                 path.toLocal8Bit().constData());
        return false;
    }
    return readRadarConfig(o);
}

bool Config::readSysConfig(const QJsonObject& o) {
    if (!hasAll(o, {{"sysConfigVersion", JSON_STRING}, {"application", JSON_OBJECT}})) {
        return false;
    }
    // Read aside, so that a refused application record leaves this one as it was.
    AppConfig app = application;
    if (!app.fromJson(value(o, "application").toObject())) {
        return false;
    }
    if (!isJsonPath(app.radarConfigPath) ||
        (!app.radarConfigPathBackup.isEmpty() && !isJsonPath(app.radarConfigPathBackup))) {
        Log::getInstance().print(
            WARN, CONFIG, "Radar config path is not a .json file: %s",
            (isJsonPath(app.radarConfigPath) ? app.radarConfigPathBackup : app.radarConfigPath)
                .toLocal8Bit()
                .constData());
        return false;
    }
    application = app;
    sysConfigVersion = latin1(SYS_CONFIG_VERSION);
    return true;
}

bool Config::readRadarConfig(const QJsonObject& o) {
    if (!hasAll(o, {{"radarConfigVersion", JSON_STRING},
                    {"fpgaVersion", JSON_STRING},
                    {"display", JSON_OBJECT},
                    {"dataRecordEnable", JSON_OBJECT},
                    {"dataPortEnable", JSON_OBJECT},
                    {"wayPoints", JSON_ARRAY},
                    {"radars", JSON_ARRAY}})) {
        return false;
    }
    radarConfigVersion = readString(o, "radarConfigVersion");
    fpgaVersion = readString(o, "fpgaVersion");

    // Every reader runs, so that all of a file's faults are logged in one go.
    bool ok = display.fromJson(value(o, "display").toObject());
    ok = dataRecordEnable.fromJson(value(o, "dataRecordEnable").toObject()) && ok;
    ok = dataPortEnable.fromJson(value(o, "dataPortEnable").toObject()) && ok;

    wayPoints.clear();
    for (const QJsonValue& element : value(o, "wayPoints").toArray()) {
        WayPointConfig wayPoint;
        ok = wayPoint.fromJson(element.toObject()) && ok;
        wayPoints.append(wayPoint);
    }
    if (wayPoints.size() < MIN_WAYPOINTS) {
        Log::getInstance().print(ERROR, CONFIG, "Insufficient waypoints (%d) in radar config",
                                 wayPoints.size());
        ok = false;
    }

    radars.clear();
    for (const QJsonValue& element : value(o, "radars").toArray()) {
        RadarConfig radar;
        ok = radar.fromJson(element.toObject()) && ok;
        radars.append(radar);
    }
    if (radars.size() < MIN_RADARS) {
        Log::getInstance().print(ERROR, CONFIG, "Insufficient radars (%d) in radar config", radars.size());
        ok = false;
    }

    if (has(o, "globalMasks", JSON_OBJECT)) {
        ok = globalMasks.fromJson(value(o, "globalMasks").toObject()) && ok;
    } else {
        globalMasks.setDefaults();
    }

    if (has(o, "outputTranslation", JSON_OBJECT)) {
        ok = outputTranslation.fromJson(value(o, "outputTranslation").toObject()) && ok;
    } else {
        outputTranslation.setDefaults();
    }

    polygonZones.clear();
    if (has(o, "polygonZones", JSON_ARRAY)) {
        for (const QJsonValue& element : value(o, "polygonZones").toArray()) {
            PolygonZoneConfig zone;
            // Once the file has failed, the record is discarded: the zones are only counted.
            if (ok) {
                ok = zone.fromJson(element.toObject());
            }
            polygonZones.append(zone);
        }
        if (polygonZones.size() > MAX_POLYGON_ZONES) {
            Log::getInstance().print(ERROR, CONFIG, "Too many polygonZones (%d) in radar config",
                                     polygonZones.size());
            return false;
        }
    }

    if (ok) {
        radarConfigVersion = latin1(RADAR_CONFIG_VERSION);
    }
    return ok;
}

void Config::writeSysConfig(QJsonObject& o) const {
    o.insert("sysConfigVersion", sysConfigVersion);
    o.insert("application", objectOf(application));
}

void Config::writeRadarConfig(QJsonObject& o) const {
    o.insert("radarConfigVersion", radarConfigVersion);
    o.insert("fpgaVersion", fpgaVersion);
    o.insert("display", objectOf(display));
    o.insert("globalMasks", objectOf(globalMasks));
    o.insert("dataRecordEnable", objectOf(dataRecordEnable));
    o.insert("dataPortEnable", objectOf(dataPortEnable));
    o.insert("wayPoints", arrayOf(wayPoints));
    o.insert("radars", arrayOf(radars));
    o.insert("outputTranslation", objectOf(outputTranslation));
    o.insert("polygonZones", arrayOf(polygonZones));
}

bool Config::save(const QString& sysPath) const {
    // Radar file first: the system file must never name a radar file that was not written.
    if (!saveRadarConfig(application.radarConfigPath)) {
        return false;
    }
    return saveSysConfig(sysPath);
}

bool Config::saveSysConfig(const QString& path) const {
    QJsonObject o;
    writeSysConfig(o);
    return writeJsonFile(path, o, SYS_CONFIG_NAME);
}

bool Config::saveRadarConfig(const QString& path) const {
    QJsonObject o;
    writeRadarConfig(o);
    return writeJsonFile(path, o, RADAR_CONFIG_NAME);
}

QString Config::backupSuffix() {
    return QDateTime::currentDateTime().toString(latin1(BACKUP_SUFFIX_FORMAT));
}

QStringList Config::backupOriginals() const {
    const QString suffix = backupSuffix();
    QStringList copies;

    const QString sysPath = sysConfigPath();
    if (QFileInfo::exists(sysPath)) {
        const QString copy =
            QStringLiteral("../") + latin1(SYS_CONFIG_NAME) + suffix + latin1(JSON_EXTENSION);
        if (copyFile(sysPath, copy, false)) {
            copies << copy;
        }
    }

    QDir().mkpath(radarConfigFolder());

    const QString radarPath = defaultRadarConfigPath();
    if (QFileInfo::exists(radarPath)) {
        const QString copy = radarConfigFolder() + QLatin1Char('/') + latin1(RADAR_CONFIG_NAME) + suffix +
                             latin1(JSON_EXTENSION);
        if (copyFile(radarPath, copy, false)) {
            copies << copy;
        }
    }
    return copies;
}

bool Config::backup(const QString& folder, QString& suffix) {
    suffix = backupSuffix();
    const QString f = Utilities::stripTrailingSeparators(folder);
    const QString sysPath = f + QLatin1Char('/') + latin1(SYS_CONFIG_NAME) + suffix + latin1(JSON_EXTENSION);
    // The saved system file must name the saved radar file.
    application.radarConfigPath =
        f + QLatin1Char('/') + latin1(RADAR_CONFIG_NAME) + suffix + latin1(JSON_EXTENSION);

    Log::getInstance().print(TRACE, CONFIG, "backup() - SysConfig backup path   = %s",
                             sysPath.toLocal8Bit().constData());
    Log::getInstance().print(TRACE, CONFIG, "           RadarConfig backup path = %s",
                             application.radarConfigPath.toLocal8Bit().constData());

    if (f.isEmpty() || !QDir().mkpath(f)) {
        return false;
    }
    return save(sysPath);
}

bool Config::copyFile(const QString& source, const QString& destination, bool overwrite) {
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile()) {
        copyFailed(source, destination, "no such file");
        return false;
    }
    if (sourceInfo.canonicalFilePath() == QFileInfo(destination).canonicalFilePath()) {
        return true;
    }
    if (!overwrite && QFileInfo::exists(destination)) {
        copyFailed(source, destination, "destination exists");
        return false;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        copyFailed(source, destination, in.errorString().toLocal8Bit().constData());
        return false;
    }
    // The destination is replaced by the commit only, once every byte is written.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        copyFailed(source, destination, out.errorString().toLocal8Bit().constData());
        return false;
    }
    for (;;) {
        const QByteArray chunk = in.read(COPY_CHUNK_BYTES);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                out.cancelWriting();
                copyFailed(source, destination, in.errorString().toLocal8Bit().constData());
                return false;
            }
            break;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            copyFailed(source, destination, out.errorString().toLocal8Bit().constData());
            return false;
        }
    }
    if (!out.commit()) {
        copyFailed(source, destination, out.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

void Config::print(int indent) const {
    cfgdump::line(indent, QStringLiteral("sysConfigVersion:     ") + sysConfigVersion);
    cfgdump::line(indent, QStringLiteral("radarConfigVersion:   ") + radarConfigVersion);
    cfgdump::line(indent, QStringLiteral("fpgaVersion:          ") + fpgaVersion);
    cfgdump::section(indent, "application", application);
    cfgdump::section(indent, "display", display);
    cfgdump::section(indent, "globalMasks", globalMasks);
    cfgdump::section(indent, "dataRecordEnable", dataRecordEnable);
    cfgdump::section(indent, "dataPortEnable", dataPortEnable);
    cfgdump::section(indent, "outputTranslation", outputTranslation);

    cfgdump::line(indent, QStringLiteral("wayPoints"));
    for (const WayPointConfig& wayPoint : wayPoints) {
        wayPoint.print(indent + 1);
    }
    cfgdump::list(indent, "radars", "radar", radars);
    cfgdump::list(indent, "polygonZones", "polygonZone", polygonZones);
}

bool isOrvelRadar(uint32_t index) {
    const Config* config = Config::getInstance();
    return index < static_cast<uint32_t>(config->radars.size()) &&
           config->radars[static_cast<int>(index)].general.productMode == ProductModeId::BRENVO;
}

} // namespace kelda
