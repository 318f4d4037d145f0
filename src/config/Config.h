#pragma once

#include "common/Utilities.h"
#include "config/AppConfig.h"
#include "config/DataPortConfig.h"
#include "config/DataRecordConfig.h"
#include "config/DisplayConfig.h"
#include "config/GlobalMasksConfig.h"
#include "config/OutputTranslationConfig.h"
#include "config/PolygonZoneConfig.h"
#include "config/RadarConfig.h"
#include "config/WayPointConfig.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace kelda {

// The console's whole configuration. One instance, reached through getInstance, is the live one; the
// managers pass value copies of it around in shared pointers. The system file holds the application
// record and names the radar file, which holds everything else.
//
// Lives on the GUI thread only; it has no lock.
class Config {
public:
    static constexpr int DEFAULT_NUM_RADARS = 4;
    static constexpr int DEFAULT_NUM_WAYPOINTS = 4;
    static constexpr int MIN_WAYPOINTS = 4;
    static constexpr int MIN_RADARS = 4;
    static constexpr int MAX_POLYGON_ZONES = 32;
    // Far above any real configuration file: a larger one is refused before it is parsed.
    static constexpr qint64 MAX_FILE_BYTES = Utilities::MAX_FILE_BYTES;

    static constexpr const char* SYS_CONFIG_VERSION = "1.3.0";
    static constexpr const char* RADAR_CONFIG_VERSION = "1.17.0";
    static constexpr const char* DEFAULT_FPGA_VERSION = "A1a";

    static constexpr const char* SYS_CONFIG_NAME = "SysConfig";
    static constexpr const char* RADAR_CONFIG_NAME = "RadarConfig";
    static constexpr const char* PLAYBACK_SUFFIX = "_Playback";
    static constexpr const char* JSON_EXTENSION = ".json";
    static constexpr const char* BACKUP_SUFFIX_FORMAT = "_yyyy-MM-ddThhmmss";

    // The default locations, relative to the working folder: "../SysConfig.json",
    // "../RadarConfig", "../RadarConfig/RadarConfig.json", "../RadarConfig/RadarConfig_Playback.json".
    static QString sysConfigPath();
    static QString radarConfigFolder();
    static QString defaultRadarConfigPath();
    static QString playbackRadarConfigPath();

    static Config* getInstance();

    Config() = default;
    Config(const Config&) = default;
    Config& operator=(const Config&) = default;
    ~Config() = default;

    void setDefaults(int numRadars, int numWayPoints);

    // Reads the system file and the radar file it names. A system file left pointing at the playback
    // radar file by an earlier run is first pointed back at the live file and rewritten.
    // `problem`, when given, receives what made a file that exists unusable (the file and, for
    // refused content, the first key at fault), for the operator; it stays empty for a missing file.
    // `zeroed`, when given, receives the values of a file that was read but that their fields cannot
    // hold, each as "key (number)": they read as 0, and the file itself keeps them.
    bool load(const QString& sysPath, QString* problem = nullptr, QStringList* zeroed = nullptr);
    bool loadSysConfig(const QString& path, QString* problem = nullptr, QStringList* zeroed = nullptr);
    bool loadRadarConfig(const QString& path, QString* problem = nullptr, QStringList* zeroed = nullptr);

    // Writes the radar file named by the application record, then, only once that is safely on disk,
    // the system file that names it. Each file is replaced whole or not at all.
    bool save(const QString& sysPath) const;
    bool saveSysConfig(const QString& path) const;
    bool saveRadarConfig(const QString& path) const;

    // Copies the files at the default locations that exist to time-stamped names beside them (a name
    // already taken gets a number after the time stamp) and returns the copies' paths, the system
    // file's first. A copy counts only once it holds the same bytes as its original; each file that
    // could not be copied is added to `kept` as "<path>: <why>". `radarPath`, when given, is the radar
    // file copied in place of the default one.
    QStringList backupOriginals(QStringList* kept = nullptr, const QString& radarPath = QString()) const;
    // Writes this record as a time-stamped pair of files into `folder`, pointing its own radar path at
    // the written radar file. `suffix` receives the time stamp used.
    bool backup(const QString& folder, QString& suffix);
    static QString backupSuffix();

    // Copies `source` onto `destination`. The destination is replaced only once the complete copy
    // is on disk; a missing source is a failure. The same file on both sides is left alone.
    // `error`, when given, receives why a copy failed.
    static bool copyFile(const QString& source, const QString& destination, bool overwrite,
                         QString* error = nullptr);

    // A radar file path the system file may name: a .json file, with no control character (NUL
    // included) that could make the path name another file than it shows.
    static bool isRadarConfigPath(const QString& path);
    // Text from a file or the operator, fit for one log line: control characters are written as
    // \xHH, so that no text can start a line of its own.
    static QByteArray logText(const QString& text);

    void print(int indent) const;

    bool readSysConfig(const QJsonObject& o);
    bool readRadarConfig(const QJsonObject& o);
    void writeSysConfig(QJsonObject& o) const;
    void writeRadarConfig(QJsonObject& o) const;

    QString sysConfigVersion;
    QString radarConfigVersion;
    QString fpgaVersion;
    AppConfig application;
    DisplayConfig display;
    GlobalMasksConfig globalMasks;
    DataRecordConfig dataRecordEnable;
    DataPortConfig dataPortEnable;
    QVector<WayPointConfig> wayPoints;
    QVector<RadarConfig> radars;
    OutputTranslationConfig outputTranslation;
    QVector<PolygonZoneConfig> polygonZones;
};

// Whether radar slot `index` is configured and served by the Orvel family (product mode 2).
bool isOrvelRadar(uint32_t index);

} // namespace kelda
