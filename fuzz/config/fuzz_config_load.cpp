// The whole-file load of both configuration files, as at start-up: the system file, the radar file
// it names (with the playback hand-back and the path rules), the checks across records, and the
// backups of unusable files. Whatever a load accepts must save and load again to the same files.
//
// Input layout: the system file, a zero byte, the radar file (without a zero byte: the system file
// only). Both are written at their default places in a private folder, which is the working folder.
#include "config/Config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's "../" paths resolve inside the private folder while an input runs.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : m_previous(QDir::currentPath()) {
        check(QDir::setCurrent(folder));
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_previous;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    static const bool ready = QDir(root.path()).mkpath(QStringLiteral("bin"));
    check(ready);
    // The fuzzer writes its corpus relative to its own working folder between inputs.
    const WorkingFolder inside(root.path() + QStringLiteral("/bin"));
    // Each input starts from an empty folder: no backup or saved file of an earlier one.
    QDir(root.path() + QStringLiteral("/RadarConfig")).removeRecursively();
    for (const QString& name : QDir(root.path()).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile::remove(root.path() + QLatin1Char('/') + name);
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
