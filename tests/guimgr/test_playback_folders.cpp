#include "models/PlaybackFolderSearch.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kelda;
using Radar = PlaybackFolderSearch::Radar;

// Runs the search of an import: every search path in order, as the settings page does.
QStringList searchFrom(const QString& config, const QList<Radar>& radars, QString& dataFolder) {
    QStringList folders{"", "", "", ""};
    Timestamp time;
    EXPECT_TRUE(PlaybackFolderSearch::configTime(config, time));
    for (const QString& path : PlaybackFolderSearch::searchPaths(config)) {
        PlaybackFolderSearch::find(path, time, radars, folders, dataFolder);
    }
    return folders;
}

class PlaybackFolders : public ::testing::Test {
protected:
    void mk(const QString& relative) { ASSERT_TRUE(QDir(m_root.path()).mkpath(relative)); }
    QString at(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    QTemporaryDir m_root;
};

TEST_F(PlaybackFolders, AnImportFindsTheFoldersWithinTenSecondsInNameOrder) {
    // rec/ holds the configuration; the recordings lie beside it and one level up.
    mk("rec/KELDA-1234/2024-05-01T101511");
    mk("rec/KELDA-1234/2024-05-01T101507");
    mk("rec/KELDA-55/2024-05-01T101458");
    mk("rec/KELDA-55/2024-05-01T101503");
    mk("rec/KELDA-55/notatime");
    mk("rec/20240501T101500Z/Brenvo-77");
    mk("rec/20240501T101500Z/Brenvo-0003");
    mk("rec/vidara_data/Brenvo-77");
    mk("KELDA-9/2024-05-01T101500");
    const QString config = at("rec/RadarConfig_2024-05-01T101500.json");
    QString dataFolder;
    const QStringList folders = searchFrom(
        config, {{0, false, "1234"}, {1, false, "55"}, {2, true, "77"}, {3, true, "Unknown"}}, dataFolder);
    EXPECT_EQ(folders[0], at("rec/KELDA-1234/2024-05-01T101507")) << "11 s apart is too far";
    EXPECT_EQ(folders[1], at("rec/KELDA-55/2024-05-01T101458")) << "the first in name order";
    EXPECT_EQ(folders[2], at("rec/20240501T101500Z/Brenvo-77"));
    EXPECT_EQ(folders[3], at("rec/20240501T101500Z/Brenvo-0003"));
    // A Brenvo find names the time folder's parent, the configuration's folder.
    EXPECT_EQ(dataFolder, at("rec"));

    // The parent is searched last: the radar of another serial is found there.
    const QStringList parentFind = searchFrom(config, {{1, false, "9"}}, dataFolder);
    EXPECT_EQ(parentFind[1], at("KELDA-9/2024-05-01T101500"));
    EXPECT_EQ(dataFolder, m_root.path());
}

TEST_F(PlaybackFolders, SerialsThatCannotNameAFolderAreNeverSearched) {
    mk("rec/KELDA-/2024-05-01T101500");
    mk("KELDA-x/2024-05-01T101500");
    mk("rec/20240501T101500Z/Brenvo-0001");
    const QString config = at("rec/RadarConfig_2024-05-01T101500.json");
    QString dataFolder = QStringLiteral("unchanged");
    const QStringList folders = searchFrom(
        config, {{0, false, ""}, {1, false, "../KELDA-x"}, {2, true, "a/b"}, {3, false, "x y"}}, dataFolder);
    EXPECT_EQ(folders, (QStringList{"", "", "", ""}));
    EXPECT_EQ(dataFolder, "unchanged");

    struct Case {
        const char* serial;
        const char* name;
    };
    for (const Case& c : {Case{"UNKNOWN", "0002"}, Case{"ab_C-9", "ab_C-9"}, Case{"a.b", ""}, Case{"..", ""},
                          Case{"a\\b", ""}}) {
        EXPECT_EQ(PlaybackFolderSearch::serialFolderName(QString::fromLatin1(c.serial), 2), c.name)
            << c.serial;
    }
}

TEST(PlaybackFolderNames, ConfigurationTimesAndHandPickedFolders) {
    Timestamp time;
    EXPECT_FALSE(PlaybackFolderSearch::configTime(QStringLiteral("/a/Radar_2024.json"), time));
    EXPECT_TRUE(
        PlaybackFolderSearch::configTime(QStringLiteral("/a/RadarConfig_2024-05-01T101500.json"), time));
    EXPECT_EQ(time.toString(false), "2024-05-01T101500");
    EXPECT_EQ(
        PlaybackFolderSearch::radarInfoPath(QStringLiteral("/a/RadarConfig_2024-05-01T101500.json"), time),
        "/a/RadarInfo_2024-05-01T101500.json");
    // A name part that is no time still counts as a configuration, whose time matches nothing.
    EXPECT_TRUE(PlaybackFolderSearch::configTime(QStringLiteral("/a/RadarConfig_copy.json"), time));
    EXPECT_EQ(time, Timestamp());

    struct Case {
        bool brenvo;
        const char* path;
        bool valid;
    };
    for (const Case& c :
         {Case{false, "/d/KELDA-1234/2024-05-01T101500", true}, Case{false, "/d/KELDA-1234", false},
          Case{true, "/d/20240501T101500Z/Brenvo-7", true},
          Case{true, "/d/20240501T101500Z/brenvo-7", false}}) {
        EXPECT_EQ(PlaybackFolderSearch::isValidRadarFolder(c.brenvo, QString::fromLatin1(c.path)), c.valid)
            << c.path;
    }
}

} // namespace
