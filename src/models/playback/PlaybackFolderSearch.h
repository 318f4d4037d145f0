#pragma once

#include "common/Timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelda {

// Finds the recording folders that belong to a recorded radar configuration: its time comes from the
// configuration's file name, and each radar's recording lies in a folder named by its serial number and
// a start time within ten seconds of it. The search reads the disk on the calling thread, so it looks at
// a bounded number of folders: a huge tree costs a truncated search, never a frozen window.
class PlaybackFolderSearch {
public:
    // At most this many folders are searched after an import, and this many entries of one radar
    // folder are looked at.
    static constexpr int MAX_SEARCH_PATHS = 256;
    static constexpr int MAX_FOLDER_ENTRIES = 4096;
    // Two times match when they lie at most this far apart.
    static constexpr int64_t MATCH_WINDOW_MS = 9999;

    struct Radar {
        int slot = 0;
        bool brenvo = false;
        QString serialNumber;
    };

    // The time in "RadarConfig_<time>.json"; false when the name has no such part. A part that is no
    // time gives the epoch, which matches no folder.
    static bool configTime(const QString& configPath, Timestamp& time);
    // "RadarInfo_<time>.json" beside the configuration.
    static QString radarInfoPath(const QString& configPath, const Timestamp& time);
    // The configuration's folder, its subfolders, its parent's subfolders, then the parent itself.
    static QStringList searchPaths(const QString& configPath);
    // The folder name a serial number gives, or empty when the serial cannot name a folder: only
    // [A-Za-z0-9_-] passes; "unknown" (any case) becomes "000" and the slot number.
    static QString serialFolderName(const QString& serialNumber, int slot);
    // Fills `folders` (one entry per slot) with what is found in `path` for each radar, and
    // `dataFolder` with the folder the finds were made in; true when any radar was found. Entries of
    // radars not found keep their text.
    static bool find(const QString& path, const Timestamp& configTime, const QList<Radar>& radars,
                     QStringList& folders, QString& dataFolder);
    // The folder names a Talvex radar's recordings may lie in: "KELDA-" and the serial as configured, then
    // as the radar library writes a number, with at least six digits.
    static QStringList talvexFolderNames(const QString& serial);
    // Whether a hand-picked folder can be a recording of the radar's family.
    static bool isValidRadarFolder(bool brenvo, const QString& path);

private:
    static bool matches(const Timestamp& folderTime, const Timestamp& configTime);
};

} // namespace kelda
