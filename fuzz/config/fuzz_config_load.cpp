// The whole-file load of both configuration files, as at start-up: the system file, the radar file
// it names (with the playback hand-back and the path rules), the checks across records, and the
// backups of unusable files. Whatever a load accepts must save and load again to the same files.
//
// Input layout: the system file, a zero byte, the radar file (without a zero byte: the system file
// only). Both are written at their default places in a private folder, which is the working folder.
#include "common/FuzzFolder.h"
#include "config/Config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

using kelda_fuzz::check;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kelda_fuzz::WorkingFolder inside;
    const QString root = kelda_fuzz::privateRoot();
    // Each input starts from an empty folder: no backup or saved file of an earlier one.
    QDir(root + QStringLiteral("/RadarConfig")).removeRecursively();
    for (const QString& name : QDir(root).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile::remove(root + QLatin1Char('/') + name);
    }
    QDir().mkpath(kelda::Config::radarConfigFolder());

    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int split = input.indexOf('\0');
    writeFile(kelda::Config::sysConfigPath(), split < 0 ? input : input.left(split));
    if (split >= 0) {
        writeFile(kelda::Config::defaultRadarConfigPath(), input.mid(split + 1));
    }

    kelda::Config config;
    if (!config.load(kelda::Config::sysConfigPath())) {
        // Start-up backs up what it cannot use: every copy holds its original's bytes.
        const QByteArray sys = readFile(kelda::Config::sysConfigPath());
        const QByteArray radar = readFile(kelda::Config::defaultRadarConfigPath());
        QStringList kept;
        for (const QString& copy : config.backupOriginals(&kept)) {
            const QByteArray bytes = readFile(copy);
            check(bytes == sys || bytes == radar);
        }
        check(kept.isEmpty());
        return 0;
    }
    check(kelda::Config::isRadarConfigPath(config.application.radarConfigPath));
    check(config.radars.size() >= kelda::Config::MIN_RADARS);
    check(config.wayPoints.size() >= kelda::Config::MIN_WAYPOINTS);
    check(config.polygonZones.size() <= kelda::Config::MAX_POLYGON_ZONES);

    // Saved into this folder only, whatever path the file named.
    const QString sysCopy = QStringLiteral("../SysConfig_saved.json");
    config.application.radarConfigPath = QStringLiteral("../RadarConfig/RadarConfig_saved.json");
    check(config.save(sysCopy));
    kelda::Config again;
    check(again.loadSysConfig(sysCopy) && again.loadRadarConfig(again.application.radarConfigPath));
    QJsonObject first, second;
    config.writeRadarConfig(first);
    again.writeRadarConfig(second);
    check(first == second);
    return 0;
}
