// The recording folder search reads folder names from disk and serial numbers from a recorded radar
// configuration: a folder tree and the radars are built from the input, and every folder the search
// offers is searched for every radar's recording. What it finds must be a folder of the tree, and it
// looks at no more folders than it promises.
//
// Input layout: UTF-8 lines. The first is the configuration's path in the tree, the second the radars'
// serial numbers by slot, separated by commas, each marked "*" in front for a Brenvo radar; every
// further line is a folder of the tree, its parts separated by "/".

#include "common/FuzzFolder.h"

#include "models/playback/PlaybackFolderSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using kelda::PlaybackFolderSearch;
using kelda_fuzz::check;

namespace {

constexpr int MAX_FOLDERS = 64;
constexpr int MAX_PART = 64;

QString treeRoot() {
    return kelda_fuzz::privateRoot() + QStringLiteral("/search/data");
}

// A path below the tree root: the parts that can name a folder, each cut to a sensible length.
QString inTree(const QString& line) {
    QStringList parts;
    for (const QString& part : line.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".") && part != QLatin1String("..") && !part.contains(QChar(0))) {
            parts << part.left(MAX_PART);
        }
    }
    return parts.isEmpty() ? QString() : parts.join(QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)).split(QLatin1Char('\n'));
    if (lines.size() < 2) {
        return 0;
    }
    const QString root = treeRoot();
    QDir(root).removeRecursively();
    check(QDir().mkpath(root));
    QStringList created;
    for (int i = 2; i < lines.size() && created.size() < MAX_FOLDERS; ++i) {
        const QString folder = inTree(lines[i]);
        // Joined as text: QDir takes a name that begins with ":" for a resource path, which would
        // put the folder outside the tree.
        const QString path = root + QLatin1Char('/') + folder;
        if (!folder.isEmpty() && QDir().mkpath(path)) {
            created << path;
        }
    }
    const QString configPath = root + QLatin1Char('/') + inTree(lines[0]);

    QList<PlaybackFolderSearch::Radar> radars;
    const QStringList serials = lines[1].split(QLatin1Char(','));
    for (int slot = 0; slot < serials.size() && slot < 4; ++slot) {
        PlaybackFolderSearch::Radar radar;
        radar.slot = slot;
        radar.brenvo = serials[slot].startsWith(QLatin1Char('*'));
        radar.serialNumber = radar.brenvo ? serials[slot].mid(1) : serials[slot];
        radars << radar;
        const QString name = PlaybackFolderSearch::serialFolderName(radar.serialNumber, slot);
        check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1String("..")));
    }

    kelda::Timestamp time;
    PlaybackFolderSearch::configTime(configPath, time);
    (void)PlaybackFolderSearch::radarInfoPath(configPath, time);
    const QStringList paths = PlaybackFolderSearch::searchPaths(configPath);
    check(paths.size() <= PlaybackFolderSearch::MAX_SEARCH_PATHS);
    for (const QString& path : paths) {
        QStringList folders{QString(), QString(), QString(), QString()};
        QString dataFolder;
        if (!PlaybackFolderSearch::find(path, time, radars, folders, dataFolder)) {
            continue;
        }
        check(!dataFolder.isEmpty());
        for (const QString& folder : folders) {
            check(folder.isEmpty() || (QFileInfo(folder).isDir() && folder.startsWith(root)));
        }
    }
    for (const QString& folder : created) {
        (void)PlaybackFolderSearch::isValidRadarFolder(false, folder);
        (void)PlaybackFolderSearch::isValidRadarFolder(true, folder);
    }
    return 0;
}
