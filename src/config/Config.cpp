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
// Backups of one second beyond the first get "_1", "_2" and so on; past this many something else is
// wrong with the folder.
constexpr int MAX_BACKUP_NAMES = 100;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

void logUnusable(const char* kind, const QString& path, const QString& why, QString* problem) {
    Log::getInstance().print(WARN, CONFIG, "%s file %s is unusable: %s", kind,
                             Config::logText(path).constData(), Config::logText(why).constData());
    if (problem != nullptr) {
        *problem = QString::fromLocal8Bit(Config::logText(path)) + QStringLiteral(" is unusable: ") +
                   QString::fromLocal8Bit(Config::logText(why));
    }
}

// Why the readers refused a file: the first key they noted, when there is one.
QString readerFault() {
    const QString key = cfgjson::firstFault();
    return key.isEmpty() ? QStringLiteral("invalid content")
                         : QStringLiteral("missing or invalid key \"%1\"").arg(key);
}

// Reads a configuration file whole as one JSON object. `opened` tells a file that could not be
// opened from one whose content was refused; `why` says what was wrong with it. A file far larger
// than any configuration, or something other than a plain file, is refused before it is read, so
// that no file can keep the GUI thread busy.
bool readJsonFile(const QString& path, QJsonObject& o, bool& opened, QString& why) {
    QByteArray bytes;
    if (!Utilities::readBoundedFile(path, Config::MAX_FILE_BYTES, bytes, opened, why)) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        why = QStringLiteral("not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        why = QStringLiteral("not a JSON object");
        return false;
    }
    o = document.object();
    return true;
}

// Reads the file and hands its object to `read`, logging why a file was not taken. The values of a
// file that was taken but read as 0 are added to `zeroed`.
// `kind` is the file's name in the log: "SysConfig" or "RadarConfig".
template <typename Read>
bool loadJsonFile(const QString& path, const char* kind, QString* problem, QStringList* zeroed, Read read) {
    cfgjson::clearFault();
    cfgjson::clearZeroed();
    QJsonObject o;
    bool opened = false;
    QString why;
    if (!readJsonFile(path, o, opened, why)) {
        if (!opened) {
            Log::getInstance().print(WARN, CONFIG, "Failed to open %s file to load: %s", kind,
                                     Config::logText(path).constData());
        }
        if (!why.isEmpty()) {
            logUnusable(kind, path, why, problem);
        }
        return false;
    }
    if (!read(o)) {
        logUnusable(kind, path, readerFault(), problem);
        return false;
    }
    if (zeroed != nullptr) {
        *zeroed << cfgjson::zeroed();
    }
    return true;
}

// List elements are read only until the first invalid one, and not at all when `clean` is already
// false: a failed file is dropped whole, and the elements after it are only counted, so that no file
// keeps the reader busy with them or fills the log with their faults. Returns whether all were valid.
template <typename Item> bool readElements(const QJsonArray& array, QVector<Item>& list, bool clean) {
    for (const QJsonValue& element : array) {
        if (!clean) {
            break;
        }
        Item item;
        clean = item.fromJson(element.toObject());
        list.append(item);
    }
    return clean;
}

// A list with fewer than `minimum` elements makes the radar file unusable.
bool hasEnough(const QJsonArray& array, int minimum, const char* key, const char* label) {
    if (array.size() >= minimum) {
        return true;
    }
    Log::getInstance().print(ERROR, CONFIG, "Insufficient %s (%d) in radar config", label, array.size());
    cfgjson::noteFault(key);
    return false;
}

// Whether two files hold the same bytes.
bool sameContent(const QString& a, const QString& b) {
    QFile first(a), second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size()) {
        return false;
    }
    for (;;) {
        const QByteArray x = first.read(COPY_CHUNK_BYTES);
        const QByteArray y = second.read(COPY_CHUNK_BYTES);
        if (x != y || first.error() != QFileDevice::NoError || second.error() != QFileDevice::NoError) {
            return false;
        }
        if (x.isEmpty()) {
            return true;
        }
    }
}

// Copies `original` to stem + suffix + ".json", or to stem + suffix + "_N.json" with the first N whose
// name is free, and returns the copy's path. The copy counts only once it proves to hold the same
// bytes as the original; otherwise the result is empty and `why` says what failed.
QString backupFile(const QString& original, const QString& stem, const QString& suffix, QString& why) {
    for (int n = 0; n < MAX_BACKUP_NAMES; ++n) {
        const QString copy = stem + suffix + (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) +
                             latin1(Config::JSON_EXTENSION);
        const QFileInfo taken(copy);
        if (taken.exists() || taken.isSymLink()) {
            continue;
        }
        if (!Config::copyFile(original, copy, false, &why)) {
            return QString();
        }
        if (!sameContent(original, copy)) {
            // Ours, made a moment ago: a copy that differs is no backup.
            QFile::remove(copy);
            why = QStringLiteral("its copy %1 differs from it").arg(copy);
            return QString();
        }
        return copy;
    }
    why = QStringLiteral("no free backup name");
    return QString();
}

// Writes the document through a temporary file that replaces the target only when complete, so a
// failed write leaves the earlier file as it was.
// `kind` is the file's name in the log: "SysConfig" or "RadarConfig".
bool writeJsonFile(const QString& path, const QJsonObject& o, const char* kind) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to open %s file %s to save", kind,
                                 Config::logText(path).constData());
        return false;
    }
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        Log::getInstance().print(WARN, CONFIG, "Failed to write %s file %s: %s", kind,
                                 Config::logText(path).constData(),
                                 Config::logText(file.errorString()).constData());
        return false;
    }
    return true;
}

bool copyFailed(const QString& source, const QString& destination, const QString& why, QString* error) {
    Log::getInstance().print(ERROR, CONFIG, "Failed to copy %s to %s: %s",
                             Config::logText(source).constData(), Config::logText(destination).constData(),
                             Config::logText(why).constData());
    if (error != nullptr) {
        *error = why;
    }
    return false;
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

bool Config::load(const QString& sysPath, QString* problem, QStringList* zeroed) {
    if (!loadSysConfig(sysPath, problem, zeroed)) {
        return false;
    }
    const QString playbackBase = latin1(RADAR_CONFIG_NAME) + latin1(PLAYBACK_SUFFIX);
    if (QFileInfo(application.radarConfigPath).baseName() == playbackBase &&
        !application.radarConfigPathBackup.isEmpty()) {
        // The last run ended during playback: go back to the live radar file for good. The system file
        // is rewritten like every change the operator did not make, only once a byte-identical copy of
        // it exists; without one the live file serves this run only.
        application.radarConfigPath = application.radarConfigPathBackup;
        const QFileInfo sys(sysPath);
        QString why;
        if (backupFile(sysPath, sys.path() + QLatin1Char('/') + sys.completeBaseName(), backupSuffix(), why)
                .isEmpty()) {
            Log::getInstance().print(WARN, CONFIG,
                                     "The live radar file is back in use for this run only: %s is left as "
                                     "it is, because no backup of it could be made: %s",
                                     logText(sysPath).constData(), why.toLocal8Bit().constData());
        } else if (!saveSysConfig(sysPath) || !loadSysConfig(sysPath, problem)) {
            // Its values were noted at the first read.
            return false;
        }
    }
    return loadRadarConfig(application.radarConfigPath, problem, zeroed);
}

bool Config::loadSysConfig(const QString& path, QString* problem, QStringList* zeroed) {
    return loadJsonFile(path, SYS_CONFIG_NAME, problem, zeroed,
                        [this](const QJsonObject& o) { return readSysConfig(o); });
}

bool Config::loadRadarConfig(const QString& path, QString* problem, QStringList* zeroed) {
    return loadJsonFile(path, RADAR_CONFIG_NAME, problem, zeroed,
                        [this](const QJsonObject& o) { return readRadarConfig(o); });
}

bool Config::readSysConfig(const QJsonObject& o) {
    if (!requireAll(o, {{"sysConfigVersion", JSON_STRING}, {"application", JSON_OBJECT}})) {
        return false;
    }
    // Read aside, so that a refused application record leaves this one as it was.
    AppConfig app = application;
    if (!app.fromJson(value(o, "application").toObject())) {
        return false;
    }
    const bool backupOk = app.radarConfigPathBackup.isEmpty() || isRadarConfigPath(app.radarConfigPathBackup);
    if (!isRadarConfigPath(app.radarConfigPath) || !backupOk) {
        const QString& path = backupOk ? app.radarConfigPath : app.radarConfigPathBackup;
        Log::getInstance().print(WARN, CONFIG,
                                 path.endsWith(latin1(JSON_EXTENSION), Qt::CaseInsensitive)
                                     ? "Radar config path holds a control character: %s"
                                     : "Radar config path is not a .json file: %s",
                                 logText(path).constData());
        cfgjson::noteFault(backupOk ? "radarConfigPath" : "radarConfigPathBackup");
        return false;
    }
    application = app;
    sysConfigVersion = latin1(SYS_CONFIG_VERSION);
    return true;
}

bool Config::readRadarConfig(const QJsonObject& o) {
    if (!requireAll(o, {{"radarConfigVersion", JSON_STRING},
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

    // The three sections are all read, so that their faults are logged in one go.
    bool clean = display.fromJson(value(o, "display").toObject());
    clean = dataRecordEnable.fromJson(value(o, "dataRecordEnable").toObject()) && clean;
    clean = dataPortEnable.fromJson(value(o, "dataPortEnable").toObject()) && clean;
    bool ok = clean;

    const QJsonArray wayPointArray = value(o, "wayPoints").toArray();
    wayPoints.clear();
    clean = readElements(wayPointArray, wayPoints, clean);
    ok = ok && clean;
    ok = hasEnough(wayPointArray, MIN_WAYPOINTS, "wayPoints", "waypoints") && ok;

    const QJsonArray radarArray = value(o, "radars").toArray();
    radars.clear();
    clean = readElements(radarArray, radars, clean);
    ok = ok && clean;
    ok = hasEnough(radarArray, MIN_RADARS, "radars", "radars") && ok;

    if (has(o, "globalMasks", JSON_OBJECT)) {
        clean = globalMasks.fromJson(value(o, "globalMasks").toObject()) && clean;
    } else {
        globalMasks.setDefaults();
    }

    if (has(o, "outputTranslation", JSON_OBJECT)) {
        clean = outputTranslation.fromJson(value(o, "outputTranslation").toObject()) && clean;
    } else {
        outputTranslation.setDefaults();
    }
    ok = ok && clean;

    polygonZones.clear();
    if (has(o, "polygonZones", JSON_ARRAY)) {
        const QJsonArray zoneArray = value(o, "polygonZones").toArray();
        ok = readElements(zoneArray, polygonZones, ok);
        if (zoneArray.size() > MAX_POLYGON_ZONES) {
            Log::getInstance().print(ERROR, CONFIG, "Too many polygonZones (%d) in radar config",
                                     zoneArray.size());
            cfgjson::noteFault("polygonZones");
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

QStringList Config::backupOriginals(QStringList* kept, const QString& radarPath) const {
    const QString suffix = backupSuffix();
    QStringList copies;
    auto backUp = [&](const QString& original, const QString& stem) {
        if (!QFileInfo::exists(original)) {
            return;
        }
        QString why;
        const QString copy = backupFile(original, stem, suffix, why);
        if (!copy.isEmpty()) {
            copies << copy;
        } else if (kept != nullptr) {
            *kept << original + QStringLiteral(": ") + why;
        }
    };
    backUp(sysConfigPath(), QStringLiteral("../") + latin1(SYS_CONFIG_NAME));
    if (!radarPath.isEmpty()) {
        const QFileInfo radar(radarPath);
        backUp(radarPath, radar.path() + QLatin1Char('/') + radar.completeBaseName());
        return copies;
    }
    QDir().mkpath(radarConfigFolder());
    backUp(defaultRadarConfigPath(), radarConfigFolder() + QLatin1Char('/') + latin1(RADAR_CONFIG_NAME));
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

bool Config::copyFile(const QString& source, const QString& destination, bool overwrite, QString* error) {
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile()) {
        return copyFailed(source, destination,
                          sourceInfo.exists() ? QStringLiteral("not a regular file")
                                              : QStringLiteral("no such file"),
                          error);
    }
    if (sourceInfo.canonicalFilePath() == QFileInfo(destination).canonicalFilePath()) {
        return true;
    }
    if (!overwrite && QFileInfo::exists(destination)) {
        return copyFailed(source, destination, QStringLiteral("destination exists"), error);
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return copyFailed(source, destination, in.errorString(), error);
    }
    // The destination is replaced by the commit only, once every byte is written.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        return copyFailed(source, destination, out.errorString(), error);
    }
    for (;;) {
        const QByteArray chunk = in.read(COPY_CHUNK_BYTES);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                out.cancelWriting();
                return copyFailed(source, destination, in.errorString(), error);
            }
            break;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return copyFailed(source, destination, out.errorString(), error);
        }
    }
    if (!out.commit()) {
        return copyFailed(source, destination, out.errorString(), error);
    }
    return true;
}

bool Config::isRadarConfigPath(const QString& path) {
    if (!path.endsWith(latin1(JSON_EXTENSION), Qt::CaseInsensitive)) {
        return false;
    }
    return std::none_of(path.begin(), path.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

QByteArray Config::logText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out.toLocal8Bit();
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
