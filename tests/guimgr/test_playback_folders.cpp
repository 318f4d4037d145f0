#include "GuiMgrHarness.h"

#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "models/playback/PlaybackFolderSearch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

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

    // The radar library writes a numeric serial with six digits at least.
    mk("rec/KELDA-000042/2024-05-01T101502");
    EXPECT_EQ(searchFrom(config, {{3, false, "42"}}, dataFolder)[3],
              at("rec/KELDA-000042/2024-05-01T101502"));
    struct Names {
        const char* serial;
        QStringList names;
    };
    for (const Names& n : {Names{"1234", {"KELDA-1234", "KELDA-001234"}}, Names{"001234", {"KELDA-001234"}},
                           Names{"AB12", {"KELDA-AB12"}}, Names{"1234567", {"KELDA-1234567"}}}) {
        EXPECT_EQ(PlaybackFolderSearch::talvexFolderNames(QString::fromLatin1(n.serial)), n.names)
            << n.serial;
    }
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

// The settings window's playback page over the GUI manager, with a probe for the configuration manager.
namespace {

using namespace kelda;
using namespace kelda::test;

class PlaybackSelection : public ::testing::Test {
protected:
    PlaybackSelection() {
        Config& config = *Config::getInstance();
        config.radars[0].general.serialNumber = QStringLiteral("1234");
        config.radars[2].general.productMode = ProductModeId::BRENVO;
        config.radars[2].general.serialNumber = QStringLiteral("77");
        // The started playbacks are left unanswered while the test looks at them: no wait runs out.
        h.model().setPlaybackTimes(10000, 5);
    }

    QString mk(const QString& relative) {
        const QString path = h.m_work.path(QStringLiteral("../") + relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    void choose(const QString& path) {
        h.model().fileSelected(QUrl::fromLocalFile(path).toString());
        handled();
    }
    // The newest load the configuration manager was asked for, answered with `status`.
    ConfigMgrLoadReq answerLoad(const char* status, int seqOffset = 0) {
        const auto loads = h.sentTo(h.m_config, "ConfigMgrLoadReq");
        EXPECT_FALSE(loads.empty());
        if (loads.empty()) {
            return ConfigMgrLoadReq();
        }
        const auto req = decoded<ConfigMgrLoadReq>(*loads.back());
        ConfigMgrLoadRsp rsp(status, status == QLatin1String(STATUS_SUCCESS) ? REASON_NONE : REASON_FILE,
                             QStringLiteral("ConfigMgr"));
        rsp.setSeq(req.getSeq() + uint32_t(seqOffset));
        h.deliver(rsp, QStringLiteral("ConfigMgr"));
        return req;
    }
    // The file dialogs asked for, each as its mode and start folder.
    QList<QVariantList> fileDialogs() const {
        QList<QVariantList> out;
        for (const QVariantList& args : h.m_signals.of("openFileDialog")) {
            if (args.size() == 2) { // not the clone without the folder
                out << args;
            }
        }
        return out;
    }
    QStringList dialogs() const {
        QStringList out;
        for (const QVariantList& args : h.m_signals.of("settingsDialog")) {
            out << args[0].toString() + ": " + args[1].toString();
        }
        return out;
    }

    GuiMgrHarness h;
};

TEST_F(PlaybackSelection, AnImportLoadsThePlaybackCopyFindsTheRecordingsAndStartsThem) {
    const QString config = mk(QStringLiteral("rec")) + QStringLiteral("/RadarConfig_2024-05-01T101500.json");
    const QString talvex = mk(QStringLiteral("rec/KELDA-1234/2024-05-01T101507"));
    const QString brenvo = mk(QStringLiteral("rec/20240501T101500Z/Brenvo-77"));
    h.start();
    // Live, the page changes nothing: the configuration is the radars' own.
    h.raise("SettingsImportClicked");
    EXPECT_TRUE(fileDialogs().isEmpty());
    EXPECT_TRUE(h.active("settingsIdle"));

    h.raise("PlaybackControlClicked");
    h.raise("SettingsImportClicked");
    ASSERT_EQ(fileDialogs().size(), 1);
    EXPECT_EQ(fileDialogs()[0][0].toInt(), int(GuiMgrModel::IMPORT));
    choose(config);
    answerLoad(STATUS_SUCCESS, 1); // a late answer to something else
    EXPECT_TRUE(h.active("settingsPlaybackImport"));
    const ConfigMgrLoadReq load = answerLoad(STATUS_SUCCESS);
    EXPECT_EQ(load.getFilePath(), Config::playbackRadarConfigPath());
    EXPECT_EQ(load.getSourcePath(), config);

    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_EQ(h.m_signals.of("playbackConfigImported"), (QList<QVariantList>{{config}}));
    const QStringList folders{talvex, "", brenvo, ""};
    ASSERT_EQ(h.m_signals.count("playbackDataFolderAvailable"), 1);
    EXPECT_EQ(h.m_signals.of("playbackDataFolderAvailable")[0][0].toString(), h.m_work.path("../rec"));
    EXPECT_EQ(h.m_signals.of("playbackDataFolderAvailable")[0][1].toStringList(), folders);
    ASSERT_TRUE(h.active("playbackInit"));
    const auto starts = h.raised("GuiRadarPlaybackStartReq");
    ASSERT_EQ(starts.size(), 2u);
    const auto brenvoStart = decoded<GuiRadarPlaybackStartReq>(*starts[1]);
    EXPECT_EQ(brenvoStart.getIndex(), 2);
    EXPECT_EQ(brenvoStart.getFolder(), brenvo);
    EXPECT_EQ(brenvoStart.getRadarInfoPath(), h.m_work.path("../rec/RadarInfo_2024-05-01T101500.json"));
    EXPECT_TRUE(dialogs().isEmpty());
}

// The window closed while the configuration manager loads the playback copy: the copy is in place when
// the answer comes, so the playback tab is told all the same, and the closed window stays as it is.
TEST_F(PlaybackSelection, AnImportOrReuseAnsweredAfterCloseStillReachesThePlaybackTab) {
    const QString config = mk(QStringLiteral("rec")) + QStringLiteral("/RadarConfig_2024-05-01T101500.json");
    const QString talvex = mk(QStringLiteral("rec/KELDA-1234/2024-05-01T101507"));
    const QString live = Config::getInstance()->application.radarConfigPath;
    h.start();
    h.raise("PlaybackControlClicked");
    auto closeWindow = [&] {
        h.raise("SettingsCancelBtnClicked");
        EXPECT_TRUE(h.active("settingsDialogClosed") && h.active("settingsIdle"));
        h.m_signals.clear();
    };

    h.raise("SettingsBtnClicked");
    h.raise("SettingsUseCurrentClicked");
    ASSERT_TRUE(h.active("settingsPlaybackUseCurrent"));
    closeWindow();
    answerLoad(STATUS_SUCCESS);
    EXPECT_EQ(h.m_signals.of("playbackConfigUseCurrent"), (QList<QVariantList>{{live}}));
    EXPECT_TRUE(h.active("playbackFolderWaiting"));

    h.raise("SettingsBtnClicked");
    h.raise("SettingsImportClicked");
    choose(config);
    ASSERT_TRUE(h.active("settingsPlaybackImport"));
    closeWindow();
    // Reopened and on to another choice when the answer lands: that choice is left alone.
    h.raise("SettingsBtnClicked");
    h.raise("SettingsDataFolderSelect");
    ASSERT_TRUE(h.active("settingsPlaybackDataFolder"));
    answerLoad(STATUS_SUCCESS);
    EXPECT_EQ(h.m_signals.of("playbackConfigImported"), (QList<QVariantList>{{config}}));
    ASSERT_EQ(h.m_signals.count("playbackDataFolderAvailable"), 1);
    EXPECT_EQ(h.m_signals.of("playbackDataFolderAvailable")[0][1].toStringList(),
              (QStringList{talvex, "", "", ""}));
    EXPECT_TRUE(h.active("playbackInit"));
    EXPECT_TRUE(h.active("settingsPlaybackDataFolder"));
    EXPECT_TRUE(dialogs().isEmpty());
    // Answered once: the same answer again changes nothing.
    answerLoad(STATUS_SUCCESS);
    EXPECT_EQ(h.m_signals.count("playbackConfigImported"), 1);
}

// An import left by Close and answered while the reopened window imports again is told as after Close, as
// the import of its own file; the second import keeps its window and completes with its own file.
TEST_F(PlaybackSelection, AnImportAnsweredAfterCloseLeavesTheNextImportAlone) {
    const QString first = mk(QStringLiteral("rec")) + QStringLiteral("/RadarConfig_2024-05-01T101500.json");
    const QString second = mk(QStringLiteral("rec")) + QStringLiteral("/RadarConfig_2024-05-01T111500.json");
    const QStringList firstFolders{mk(QStringLiteral("rec/KELDA-1234/2024-05-01T101507")), "", "", ""};
    const QStringList secondFolders{mk(QStringLiteral("rec/KELDA-1234/2024-05-01T111503")), "", "", ""};
    auto answer = [&](const ConfigMgrLoadReq& load) {
        ConfigMgrLoadRsp rsp(STATUS_SUCCESS, REASON_NONE, QStringLiteral("ConfigMgr"));
        rsp.setSeq(load.getSeq());
        h.deliver(rsp, QStringLiteral("ConfigMgr"));
    };
    auto lastLoad = [&] {
        return decoded<ConfigMgrLoadReq>(*h.sentTo(h.m_config, "ConfigMgrLoadReq").back());
    };
    h.start();
    h.raise("PlaybackControlClicked");
    for (const bool secondChosenFirst : {false, true}) {
        SCOPED_TRACE(secondChosenFirst ? "answered after the second file is chosen"
                                       : "answered while the second file dialog is open");
        h.raise("SettingsBtnClicked");
        h.raise("SettingsImportClicked");
        choose(first);
        const ConfigMgrLoadReq firstLoad = lastLoad();
        h.raise("SettingsCancelBtnClicked");
        ASSERT_TRUE(h.active("settingsDialogClosed"));
        h.raise("SettingsBtnClicked");
        h.raise("SettingsImportClicked");
        if (secondChosenFirst) {
            choose(second);
        }
        h.m_signals.clear();

        answer(firstLoad);
        EXPECT_EQ(h.m_signals.of("playbackConfigImported"), (QList<QVariantList>{{first}}));
        EXPECT_EQ(h.m_signals.of("playbackDataFolderAvailable").last()[1].toStringList(), firstFolders);
        ASSERT_TRUE(h.active("settingsPlaybackImport"));

        if (!secondChosenFirst) {
            choose(second);
        }
        EXPECT_EQ(lastLoad().getSourcePath(), second);
        answer(lastLoad());
        EXPECT_TRUE(h.active("settingsIdle"));
        EXPECT_EQ(h.m_signals.of("playbackConfigImported"), (QList<QVariantList>{{first}, {second}}));
        EXPECT_EQ(h.m_signals.of("playbackDataFolderAvailable").last()[1].toStringList(), secondFolders);
        EXPECT_EQ(h.model().playbackConfig(), second);
        EXPECT_TRUE(dialogs().isEmpty());
        h.raise("SettingsCancelBtnClicked");
    }
}

TEST_F(PlaybackSelection, NamesThatCannotBeRecordingsAreRefusedAndTheLiveConfigurationCanBeReused) {
    const QString live = Config::getInstance()->application.radarConfigPath;
    const QString radarFolder = mk(QStringLiteral("rec/KELDA-1234"));
    mk(QStringLiteral("rec/KELDA-1234/2024-05-01T101500"));
    h.start();
    h.raise("PlaybackControlClicked");

    // A configuration without a time in its name is no recording's.
    h.raise("SettingsImportClicked");
    choose(h.m_work.path(QStringLiteral("../rec/Radar.json")));
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrLoadReq").empty());
    EXPECT_EQ(dialogs(), (QStringList{"Import Failed: Config filename must contain a valid timestamp."}));
    EXPECT_TRUE(h.active("playbackConfigWaiting") && h.active("settingsIdle"));
    EXPECT_TRUE(h.model().playbackConfig().isEmpty());

    // Reused, the live configuration is loaded as the playback copy; no folder is searched.
    h.raise("SettingsUseCurrentClicked");
    const ConfigMgrLoadReq load = answerLoad(STATUS_SUCCESS);
    EXPECT_EQ(load.getSourcePath(), live);
    EXPECT_EQ(h.m_signals.of("playbackConfigUseCurrent"), (QList<QVariantList>{{live}}));
    EXPECT_TRUE(h.active("playbackFolderWaiting") && h.active("settingsIdle"));
    EXPECT_EQ(h.model().playbackRadarFolders(), (QStringList{"", "", "", ""}));

    // Nothing found in a chosen data folder.
    h.raise("SettingsDataFolderSelect");
    choose(radarFolder);
    EXPECT_EQ(dialogs().last(), "Auto-Locate Failed: Failed to auto-locate radar folders.");

    // By hand: a Talvex slot takes only a time folder, a Brenvo slot only a "Brenvo-" folder.
    h.model().selectPlaybackRadarFolder(2);
    choose(radarFolder + QStringLiteral("/2024-05-01T101500"));
    EXPECT_EQ(dialogs().last(), "Load Failed: Brenvo playback folder must be named with 'Brenvo-[S/N]'.");
    h.model().selectPlaybackRadarFolder(0);
    choose(radarFolder);
    EXPECT_EQ(dialogs().last(), "Load Failed: Talvex playback folder must be named with a valid timestamp.");
    EXPECT_TRUE(h.active("playbackFolderWaiting"));
    h.model().selectPlaybackRadarFolder(0);
    // The dialog opens two levels above a folder chosen before, or where the recordings go.
    EXPECT_EQ(fileDialogs().last()[1].toUrl().toLocalFile(),
              QFileInfo(Config::getInstance()->dataRecordEnable.recordingFolder).absoluteFilePath());
    choose(radarFolder + QStringLiteral("/2024-05-01T101500"));
    EXPECT_EQ(h.m_signals.of("playbackRadarFolderSelect").last(),
              (QVariantList{0, radarFolder + QStringLiteral("/2024-05-01T101500")}));
    ASSERT_TRUE(h.active("playbackInit"));
    const auto starts = h.raised("GuiRadarPlaybackStartReq");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(decoded<GuiRadarPlaybackStartReq>(*starts[0]).getRadarInfoPath().isEmpty());
    EXPECT_EQ(dialogs().size(), 4);
}

} // namespace
