/*
 * Matches radars to recording folders by serial number and start time. A caller takes the time
 * from configTime(), the candidates from searchPaths(), and runs find() on a candidate path. The
 * two families nest their folders in opposite order: a Brenvo path is itself the time folder and
 * holds the serial folders, while a Talvex path holds serial folders with time folders inside.
 * Nothing is kept between calls; results go into the caller's list, indexed by slot.
 */
#include "models/playback/PlaybackFolderSearch.h"

#include "common/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelda {

namespace {

const char* const KELDA_PREFIX = "KELDA-";
const char* const BRENVO_PREFIX = "Brenvo-";
const char* const OWN_DATA_FOLDER = "vidara_data";

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// Subfolders of `folder` in name order, at most `limit` of them.
QStringList subfolders(const QString& folder, int limit) {
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (names.size() > limit) {
        Log::getInstance().print(WARN, UI,
                                 "Playback search: only the first %d of %d folders in %s are looked at",
                                 limit, int(names.size()), local(folder).constData());
        // The names are sorted, so the same folders survive the cut on each run while the disk is
        // unchanged.
        names = names.mid(0, limit);
    }
    return names;
}

} // namespace

bool PlaybackFolderSearch::configTime(const QString& configPath, Timestamp& time) {
    // The look-behind and look-ahead keep the fixed text out of the capture: "RadarConfig_X.json"
    // captures "X".
    static const QRegularExpression pattern(QStringLiteral("(?<=RadarConfig_)(.*)(?=.json)"));
    const QRegularExpressionMatch match = pattern.match(configPath);
    if (!match.hasMatch()) {
        return false;
    }
    time = Timestamp(match.captured(1), false);
    return true;
}

QString PlaybackFolderSearch::radarInfoPath(const QString& configPath, const Timestamp& time) {
    return QFileInfo(configPath).absolutePath() + QStringLiteral("/RadarInfo_") + time.toString(false) +
           QStringLiteral(".json");
}

QStringList PlaybackFolderSearch::searchPaths(const QString& configPath) {
    QStringList paths;
    QDir folder = QFileInfo(configPath).absoluteDir();
    // The configuration's own folder is not added here; it turns up among its parent's subfolders
    // below.
    for (const QString& name : subfolders(folder.absolutePath(), MAX_SEARCH_PATHS)) {
        paths << folder.absoluteFilePath(name);
    }
    // On success `folder` itself becomes the parent, so the paths built below are relative to
    // that. At a root there is no parent and the list ends here.
    if (folder.cdUp()) {
        // Both listings share one limit: 200 subfolders above leave room for 56 here, and 256
        // leave none.
        for (const QString& name : subfolders(folder.absolutePath(), MAX_SEARCH_PATHS - int(paths.size()))) {
            paths << folder.absoluteFilePath(name);
        }
        if (paths.size() < MAX_SEARCH_PATHS) {
            paths << folder.absolutePath();
        }
    }
    return paths;
}

QString PlaybackFolderSearch::serialFolderName(const QString& serialNumber, int slot) {
    // An unknown radar in slot 2 gives "0002".
    if (serialNumber.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("000") + QString::number(slot);
    }
    // The result becomes one component of a path, so a serial such as "a/b" or ".." must be
    // refused. An empty serial fails as well.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!allowed.match(serialNumber).hasMatch()) {
        return QString();
    }
    return serialNumber;
}

QStringList PlaybackFolderSearch::talvexFolderNames(const QString& serial) {
    QStringList names{QLatin1String(KELDA_PREFIX) + serial};
    // The radar library names its recordings by the serial number with at least six digits.
    bool ok = false;
    // "1234" gives KELDA-1234 and KELDA-001234. "123456" pads to itself and is listed once; a
    // serial with letters or too large for an int keeps just the first name.
    const int number = serial.toInt(&ok, 10);
    if (ok && number >= 0) {
        const QString padded =
            QLatin1String(KELDA_PREFIX) + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
        if (!names.contains(padded)) {
            names << padded;
        }
    }
    return names;
}

bool PlaybackFolderSearch::matches(const Timestamp& folderTime, const Timestamp& configTime) {
    // The epoch stands for a name that is no time: it matches nothing, not even itself.
    if (folderTime == Timestamp() || configTime == Timestamp()) {
        return false;
    }
    const int64_t apart = folderTime - configTime;
    // The window is closed at both ends: 9999 ms apart matches, 10000 ms does not.
    return apart >= -MATCH_WINDOW_MS && apart <= MATCH_WINDOW_MS;
}

bool PlaybackFolderSearch::find(const QString& path, const Timestamp& configTime, const QList<Radar>& radars,
                                QStringList& folders, QString& dataFolder) {
    bool found = false;
    bool brenvoFound = false;
    const QFileInfo pathInfo(path);
    for (const Radar& radar : radars) {
        // The slot indexes `folders`, so an entry outside the list is skipped before anything is
        // written.
        if (radar.serialNumber.isEmpty() || radar.slot < 0 || radar.slot >= folders.size()) {
            continue;
        }
        const QString serial = serialFolderName(radar.serialNumber, radar.slot);
        if (serial.isEmpty()) {
            Log::getInstance().print(
                WARN, UI, "Playback search: serial number of radar %d cannot name a folder", radar.slot + 1);
            continue;
        }
        if (radar.brenvo) {
            // The first test looks at the last folder name, the second at the whole path, so
            // anything below a KELDA- folder is passed over too.
            if (pathInfo.fileName() == QLatin1String(OWN_DATA_FOLDER) ||
                path.contains(QLatin1String(KELDA_PREFIX))) {
                continue;
            }
            // For this family the time is in the name of `path` itself, not in a subfolder.
            if (!matches(Timestamp(pathInfo.fileName(), true), configTime)) {
                Log::getInstance().print(DEBUG, UI, "time stamped folder doesn't exist, skip to next");
                continue;
            }
            const QString radarFolder = path + QLatin1Char('/') + QLatin1String(BRENVO_PREFIX) + serial;
            if (QFileInfo(radarFolder).isDir()) {
                folders[radar.slot] = radarFolder;
                brenvoFound = true;
                found = true;
                Log::getInstance().print(TRACE, UI, "Found matching radar folder: %s",
                                         local(radarFolder).constData());
            } else {
                Log::getInstance().print(DEBUG, UI, "radarfolder doesn't exist, skip to next");
            }
            continue;
        }
        QString radarFolder;
        for (const QString& name : talvexFolderNames(serial)) {
            radarFolder = path + QLatin1Char('/') + name;
            Log::getInstance().print(DEBUG, UI, "_____ radarFolder: %s", local(radarFolder).constData());
            if (QFileInfo(radarFolder).isDir()) {
                break;
            }
            // Cleared after a miss, so that an empty text after the loop means that none of the
            // names exists.
            radarFolder.clear();
        }
        if (radarFolder.isEmpty()) {
            Log::getInstance().print(DEBUG, UI, "radarFolder doesn't exist, skip to next");
            continue;
        }
        for (const QString& name : subfolders(radarFolder, MAX_FOLDER_ENTRIES)) {
            // The first match in name order wins, even if a later folder lies nearer to the
            // configuration's time.
            if (matches(Timestamp(name, false), configTime)) {
                folders[radar.slot] = radarFolder + QLatin1Char('/') + name;
                found = true;
                Log::getInstance().print(TRACE, UI, "Found matching radar timestamp folder: %s",
                                         local(folders[radar.slot]).constData());
                break;
            }
        }
    }
    if (found) {
        dataFolder = path;
        if (brenvoFound) {
            // A Brenvo find was made inside a time folder, so the data folder is one level up: a
            // find in /rec/T gives /rec. One such find decides this for the whole path, also when
            // Talvex radars were found there. Without a find `dataFolder` keeps its text.
            QDir parent = pathInfo.absoluteDir();
            dataFolder = parent.absolutePath();
        }
    }
    return found;
}

bool PlaybackFolderSearch::isValidRadarFolder(bool brenvo, const QString& path) {
    if (brenvo) {
        // The prefix may stand anywhere in the path, so a folder below the radar's own passes too;
        // the other family is judged by its last folder name alone.
        return path.contains(QLatin1String(BRENVO_PREFIX));
    }
    return Timestamp::isValidString(QFileInfo(path).fileName());
}

} // namespace kelda
