/*
 * Drives the GUI manager with requests, indications and clicks, and checks what comes out: model
 * signals, events raised beside its chart, and requests sent to the supervisor or the
 * configuration manager. Each scenario builds a GuiMgrHarness, whose constructor puts the defaults
 * into the global Config, so a test edits the configuration after building the harness and before
 * the start that is to see it. The lifecycle, dialog and update tests let a probe record what the
 * configuration manager is asked. The start-write tests call useRealConfigMgr() instead and
 * compare the bytes of the files in the work folder. Signals and events accumulate until cleared,
 * so a count is a running total, not the effect of the last step.
 */
#include "GuiMgrHarness.h"

#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/GuiMgrDialogReq.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <functional>

namespace {

using namespace kelda;
using namespace kelda::test;

// Gives the titles in emission order, so comparing the result with a list checks the number of
// dialogs and their sequence at once. The title is the signal's first argument and the message its
// second.
QStringList dialogTitles(const SignalLog& log) {
    QStringList titles;
    for (const QVariantList& args : log.of(QStringLiteral("displayDialog"))) {
        titles << args[0].toString();
    }
    return titles;
}

// The one refused combination is an init in the main state: it answers FAIL with reason STATE and
// leaves the chart where it was. A reset succeeds from either state, so a repeated reset is
// harmless to the caller.
TEST(GuiMgrLifecycle, InitAndResetAreAnsweredByStateAndInitLeadsIntoTheMainWindowState) {
    enum class Req { Init, Reset };
    struct Case {
        const char* name;
        bool initialisedBefore;
        Req request;
        const char* status;
        const char* reason;
        bool vidaraAfter;
    };
    const std::vector<Case> cases = {
        {"init in reset", false, Req::Init, "SUCCESS", "NONE", true},
        {"reset in reset", false, Req::Reset, "SUCCESS", "NONE", false},
        {"init in the main state", true, Req::Init, "FAIL", "STATE", true},
        {"reset in the main state", true, Req::Reset, "SUCCESS", "NONE", false},
    };
    for (const Case& c : cases) {
        // Names the row in any failure below, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        GuiMgrHarness h;
        // Starts the charts without the init that start() would send, so that the manager is still
        // in reset and the row decides whether an init comes first.
        h.startCharts();
        if (c.initialisedBefore) {
            ASSERT_EQ(h.init().getStatus(), "SUCCESS");
        }
        const StatusEvent rsp = c.request == Req::Init ? h.init() : h.resetReq();
        EXPECT_EQ(rsp.getStatus(), c.status);
        EXPECT_EQ(rsp.getReason(), c.reason);
        // The two states are checked as opposites: a request that left the chart in both or in
        // neither would fail one of the lines.
        EXPECT_EQ(h.active("vidara"), c.vidaraAfter);
        EXPECT_EQ(h.active("reset"), !c.vidaraAfter);
    }
}

// The signals are not cleared between the two entries, so the expected counts go from 1 to 2. An
// entry action that ran only the first time would leave its count at 1.
TEST(GuiMgrLifecycle, LeavingAndReenteringTheMainStateRunsItsEntryAgain) {
    GuiMgrHarness h;
    h.start();
    EXPECT_EQ(h.m_signals.count("openSidebar"), 1);
    EXPECT_EQ(h.m_signals.count("displayDisconnectedMode"), 1);
    ASSERT_EQ(h.resetReq().getStatus(), "SUCCESS");
    ASSERT_EQ(h.init().getStatus(), "SUCCESS");
    EXPECT_EQ(h.m_signals.count("openSidebar"), 2);
    EXPECT_EQ(h.m_signals.count("displayDisconnectedMode"), 2);
    EXPECT_EQ(h.m_signals.count("closeEngPanel"), 2);
}

// A close that arrives in reset is remembered, not dropped: the supervisor gets its reset request
// only after the init. The final total of 2 shows that the remembered close is spent once, as a
// second close then adds exactly one request.
TEST(GuiMgrLifecycle, ACloseBeforeTheMainStateShutsDownOnceItIsReached) {
    GuiMgrHarness h;
    h.startCharts();
    h.m_gui.send(QStringLiteral("AppClosed"));
    // The event was sent straight to the controller and not through raise(), which waits for
    // handling itself, so the test has to wait here before it can claim that nothing was sent.
    settle();
    EXPECT_TRUE(h.sentTo(h.m_sys, "SysMgrResetReq").empty());
    ASSERT_EQ(h.init().getStatus(), "SUCCESS");
    settle();
    EXPECT_EQ(h.sentTo(h.m_sys, "SysMgrResetReq").size(), 1u);
    h.m_gui.send(QStringLiteral("AppClosed"));
    settle();
    EXPECT_EQ(h.sentTo(h.m_sys, "SysMgrResetReq").size(), 2u);
}

// Up to eight dialog requests are held while the main state has not been reached. With nine sent,
// numbers 1 to 8 appear and number 9 is missing, so a full queue refuses the newest request and
// does not push out the oldest.
TEST(GuiMgrDialogs, RequestsBeforeTheMainStateAreHeldAndShownInOrderAndTheNinthIsLost) {
    GuiMgrHarness h;
    h.startCharts();
    for (int i = 1; i <= 9; ++i) {
        GuiMgrDialogReq dialog(QStringLiteral("Config Error %1").arg(i), QStringLiteral("message %1").arg(i),
                               GuiMgrDialogReq::BUTTONS_OK_ABORT);
        h.deliver(dialog, QStringLiteral("ConfigMgr"));
    }
    // deliver() returns only after the event is handled, so a count of 0 means the requests are
    // being held and not that they are still on their way.
    EXPECT_EQ(h.m_signals.count("displayDialog"), 0);
    ASSERT_EQ(h.init().getStatus(), "SUCCESS");
    settle();
    QStringList expected;
    for (int i = 1; i <= 8; ++i) {
        expected << QStringLiteral("Config Error %1").arg(i);
    }
    EXPECT_EQ(dialogTitles(h.m_signals), expected);
    const QVariantList first = h.m_signals.of("displayDialog").first();
    EXPECT_EQ(first[1].toString(), "message 1");
    // The button set travels unchanged from the request to the signal's third argument:
    // BUTTONS_OK_ABORT comes out as 0x40400, the same number the live request below passes
    // directly.
    EXPECT_EQ(first[2].toInt(), 0x40400);

    // Abort in a start-up dialog ends the program at once; once a live dialog has been shown, Abort
    // leads to the ordered shut-down instead.
    EXPECT_TRUE(h.model().abortEndsAtOnce());
    GuiMgrDialogReq live(QStringLiteral("Config Error"), QStringLiteral("Failed to save"), 0x40400);
    h.deliver(live, QStringLiteral("ConfigMgr"));
    // Eight held dialogs plus this live one, as the signals were not cleared in between.
    EXPECT_EQ(h.m_signals.count("displayDialog"), 9);
    EXPECT_FALSE(h.model().abortEndsAtOnce());
    // This call may be made in the test's own process only because abortEndsAtOnce() has turned
    // false. While it was true the same call would have ended the test program, which is why that
    // path has a death test of its own.
    h.m_gui.exitApplication();
    settle();
    EXPECT_EQ(h.sentTo(h.m_sys, "SysMgrResetReq").size(), 1u);
}

TEST(GuiMgrDialogsDeathTest, AbortInTheStartUpConfigurationDialogEndsTheProgramAtOnce) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The harness is built inside the statement, so it exists only in the child process that is
    // expected to exit. In the threadsafe style that child runs the test program anew up to this
    // point, which avoids forking a process that already has threads. If exitApplication()
    // returned, the statement would run to its end without an exit and the test would fail.
    EXPECT_EXIT(
        {
            GuiMgrHarness h;
            h.startCharts();
            GuiMgrDialogReq dialog(QStringLiteral("Config Error"), QStringLiteral("Missing or invalid JSON"),
                                   GuiMgrDialogReq::BUTTONS_OK_ABORT);
            h.deliver(dialog, QStringLiteral("ConfigMgr"));
            h.init();
            settle();
            h.m_gui.exitApplication();
            settle(2000); // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

// Two independent checks run on entry. The playback warning depends on the exact, case-sensitive
// file name, and the folder warning on whether the recording folder can be used. Their titles
// differ only in the closing exclamation mark, which the rows and the message check below rely on.
TEST(GuiMgrDialogs, EnteringTheMainStateWarnsAboutThePlaybackConfigurationAndAnUnusableRecordingFolder) {
    struct Case {
        const char* name;
        const char* radarConfigPath;
        const char* recordingFolder; // relative to the work folder's bin/
        bool radarDataUsable;        // else "../RadarData" cannot be a folder, as in a read-only install
        QStringList titles;
        // True where a configuration update must be sent. It is separate from the titles because
        // the read-only row warns but has no different folder to store.
        bool folderReset;
    };
    const std::vector<Case> cases = {
        {"usual", "../RadarConfig/RadarConfig.json", "../RadarData", true, {}, false},
        {"playback copy",
         "../RadarConfig/RadarConfig_Playback.json",
         "../RadarData",
         true,
         {"Radar Config Warning!"},
         false},
        {"other spelling of the playback copy",
         "../RadarConfig/radarconfig_playback.json",
         "../RadarData",
         true,
         {},
         false},
        {"missing recording folder",
         "../RadarConfig/RadarConfig.json",
         "../nowhere",
         true,
         {"Radar Config Warning"},
         true},
        // The stored folder is already the one it would be reset to: nothing to write.
        {"read-only install",
         "../RadarConfig/RadarConfig.json",
         "../RadarData",
         false,
         {"Radar Config Warning"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiMgrHarness h;
        if (!c.radarDataUsable) {
            // The harness constructor has already created this folder, so it must go before a
            // plain file can take its name. With a file in that place the path can neither be used
            // as a folder nor be created as one.
            ASSERT_TRUE(QDir(QStringLiteral("../RadarData")).removeRecursively());
            QFile blocker(QStringLiteral("../RadarData"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        // Set after the harness, whose constructor overwrites the global configuration with the
        // defaults, and before start(), because the checks run on entry to the main state.
        Config::getInstance()->application.radarConfigPath = QString::fromLatin1(c.radarConfigPath);
        Config::getInstance()->dataRecordEnable.recordingFolder = QString::fromLatin1(c.recordingFolder);
        h.start();
        settle();
        EXPECT_EQ(dialogTitles(h.m_signals), c.titles);
        const auto updates = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
        // An assertion that stops the test, since updates.front() below is read only when this
        // count has been confirmed.
        ASSERT_EQ(updates.size(), c.folderReset ? 1u : 0u);
        // The exact title without the exclamation mark selects the folder warning; the playback
        // row is skipped because its message has another form.
        if (!c.titles.isEmpty() && c.titles.first() == QLatin1String("Radar Config Warning")) {
            const QString message = h.m_signals.of("displayDialog").first()[1].toString();
            // For the missing folder the text begins "Recording folder", "../nowhere", "is not
            // accessible. It is defaulted to", each on its own line. The replacement folder
            // follows, and only its end is checked, as its beginning depends on where the work
            // folder lies.
            EXPECT_TRUE(message.startsWith(QStringLiteral("Recording folder\n") + c.recordingFolder +
                                           "\nis not accessible. It is defaulted to\n"))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith("/RadarData")) << message.toStdString();
        }
        if (c.folderReset) {
            const ConfigMgrUpdateReq update = decoded<ConfigMgrUpdateReq>(*updates.front());
            // The stored value is the relative "../RadarData", although the message may show the
            // operator a longer path.
            EXPECT_EQ(update.getNewConfig()->dataRecordEnable.recordingFolder, "../RadarData");
            // Not the operator's change: the files are copied before they are replaced.
            EXPECT_TRUE(update.getBackUpFirst());
        }
        // The writability probe leaves nothing behind.
        EXPECT_TRUE(QDir(QStringLiteral("../RadarData"))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

// The update indication carries the previous configuration, and the manager compares it with the
// global one to decide which controls to refresh. Each row changes one record and lists the
// complete set of signals and events, so a refresh too many fails as surely as one too few.
TEST(GuiMgrConfigUpdate, OnlyTheControlsOfTheChangedRecordsAreRefreshed) {
    // The default way points, shown again after every change: some labelled, some not.
    const QStringList wayPoints = {"mapDisplayWp", "mapHideWp"};
    // One changed filter limit refreshes the whole group: adding 1.0 to trackFilterRcsMin is
    // expected to emit all of these, not only guiInitTrackFilterRcsMin.
    const QStringList filters = {
        "guiInitTrackFilterAglEnable", "guiInitTrackFilterAglMax",     "guiInitTrackFilterAglMin",
        "guiInitTrackFilterConf",      "guiInitTrackFilterConfEnable", "guiInitTrackFilterRadar",
        "guiInitTrackFilterRcsEnable", "guiInitTrackFilterRcsMax",     "guiInitTrackFilterRcsMin",
        "guiInitTrackFilterState",     "guiInitTrackFilterVelEnable",  "guiInitTrackFilterVelMax",
        "guiInitTrackFilterVelMin",    "guiInitTrackFilters"};
    struct Case {
        const char* name;
        std::function<void(Config&)> change;
        QStringList signalNames; // besides the way points
        QStringList raisedNames; // besides "SettingsUpdateComplete"
    };
    // Toggles, increments and the bit flip differ from the default whatever it is, while rows that
    // assign a fixed value need a default other than that value. The two heading rows form a pair:
    // only slot 0 is on show, so the same change to slot 1 refreshes nothing of its own.
    const std::vector<Case> cases = {
        {"nothing", [](Config&) {}, {}, {}},
        {"track tail", [](Config& c) { c.display.trackTailSec += 5; }, {"guiInitTrackTailDuration"}, {}},
        {"map", [](Config& c) { c.display.map = "EsriStreet"; }, {"esriStreetMapType", "guiInitMapType"}, {}},
        {"track filter", [](Config& c) { c.display.trackFiltering.trackFilterRcsMin += 1.0f; }, filters, {}},
        {"global masks",
         [](Config& c) { c.globalMasks.rcsMax += 1; },
         {"guiInitClutterMaskWidth", "guiInitGlobalAglMasks", "guiInitGlobalRcsMasks"},
         {}},
        {"data ports",
         [](Config& c) { c.dataPortEnable.detection = !c.dataPortEnable.detection; },
         {"guiEnableShowDetections", "guiEnableShowMeasurements"},
         {}},
        {"recorded stream",
         [](Config& c) { c.dataRecordEnable.track = !c.dataRecordEnable.track; },
         {"guiEnableMasterRecord"},
         {}},
        {"recording folder",
         [](Config& c) { c.dataRecordEnable.recordingFolder = "../Elsewhere"; },
         {"guiEnableMasterRecord", "updateStorageInfo"},
         {"RecordingFolderUpdated"}},
        {"heading of the shown radar",
         [](Config& c) { c.radars[0].physical.headingDegree += 10.0f; },
         {"guiInitHeading"},
         {}},
        {"heading of another radar", [](Config& c) { c.radars[1].physical.headingDegree += 10.0f; }, {}, {}},
        {"metadata", [](Config& c) { c.display.metaDataMask ^= 0x4u; }, {"guiInitMetaDataMask"}, {}},
        {"classifier",
         [](Config& c) { c.display.classifier.classDeclarationThreshold += 1; },
         {"guiInitClassifier"},
         {}},
        {"monitor mode",
         [](Config& c) { c.application.radarMon = !c.application.radarMon; },
         {"updateModeName"},
         {}},
        // The zone section reloads its masks against the new limits and shows its idle controls again.
        {"FPGA version",
         [](Config& c) { c.fpgaVersion = "B1b"; },
         {"drawZoneMaskLayer", "updateMaskIndex", "zoneClearFields", "zoneEditDisable"},
         {"SettingsFpgaUpdated"}},
        {"product mode of the masks tab's radar",
         [](Config& c) { c.radars[0].general.productMode = ProductModeId::BRENVO; },
         {"drawZoneMaskLayer", "updateMaskIndex", "zoneClearFields", "zoneEditDisable"},
         {"SettingsProductModeUpdated"}},
        {"way point 1 moved", [](Config& c) { c.wayPoints[0].latitude += 0.001f; }, {"mapCenterWp"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiMgrHarness h;
        h.start();
        h.raise("GuiToolbarCurrTimeDisableReq"); // the clock's ticks are not what this is about
        h.passFirstPolygonDraw();                // nor is the polygon layer's first drawing
        // Cleared only after the start and the first polygon drawing, because the entry into the
        // main state emits many of the same signals and would hide a refresh that is missing or
        // unwanted.
        h.m_signals.clear();
        h.m_views.m_received.clear();
        // The copy must be taken before the change. Made afterwards, it would equal the global
        // configuration and no record would look changed.
        auto previous = std::make_shared<Config>(*Config::getInstance());
        c.change(*Config::getInstance());
        ConfigMgrUpdateInd indication(previous);
        h.deliver(indication, QStringLiteral("ConfigMgr"));
        settle();

        // The settings window takes its staging copy anew after every change and sends its page's texts.
        QStringList expected = c.signalNames + wayPoints + QStringList{"settingsReadValues"};
        // emitted() returns sorted names without duplicates, so the expected list has to be sorted
        // too. A signal emitted twice therefore passes here; tests that care about the number use
        // count().
        expected.sort();
        EXPECT_EQ(h.m_signals.emitted(), expected);
        QStringList raised = h.m_views.receivedNames();
        // The probe also sees the indication the test delivered and any clock tick, neither of
        // which is a reaction to the change. What remains is compared in order, with
        // SettingsUpdateComplete last.
        raised.removeAll("ConfigMgrUpdateInd");
        raised.removeAll("TimeOfDayTimeout");
        EXPECT_EQ(raised, c.raisedNames + QStringList{"SettingsUpdateComplete"});
    }
}

// With GeoTIFF switched off, a stored GeoTIFF map is replaced both on the display and in the
// configuration. The GeoTIFF map's signal must not appear even briefly, and the correction goes
// out as a single update request that asks for a backup first.
TEST(GuiMgrConfigUpdate, AGeoTiffMapWithoutGeoTiffShowsAndStoresTheSatelliteMap) {
    GuiMgrHarness h;
    h.start();
    settle();
    // The display tab's entry loads the map too; only the update's own signals count here.
    h.m_signals.clear();
    auto previous = std::make_shared<Config>(*Config::getInstance());
    Config::getInstance()->application.geoTiffEnable = false;
    Config::getInstance()->display.map = "GeoTIFFImport";
    ConfigMgrUpdateInd indication(previous);
    h.deliver(indication, QStringLiteral("ConfigMgr"));
    settle();
    ASSERT_EQ(h.m_signals.count("guiInitMapType"), 1);
    EXPECT_EQ(h.m_signals.of("guiInitMapType").first()[0].toString(), "EsriSatellite");
    EXPECT_EQ(h.m_signals.count("esriSatelliteMapType"), 1);
    EXPECT_EQ(h.m_signals.count("geoTIFFImportMapType"), 0);
    const auto updates = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    // Requests to the configuration manager were not cleared after the start, so a total of 1 also
    // shows that the start itself sent none.
    ASSERT_EQ(updates.size(), 1u);
    const ConfigMgrUpdateReq update = decoded<ConfigMgrUpdateReq>(*updates.front());
    EXPECT_EQ(update.getNewConfig()->display.map, "EsriSatellite");
    EXPECT_TRUE(update.getBackUpFirst());
}

// The copies of `file` that a write the operator did not make left beside it.
QStringList backupsOf(const QString& file) {
    const QFileInfo info(file);
    // For RadarConfig.json the pattern is "RadarConfig_2*.json". The digit after the underscore
    // keeps a neighbour such as RadarConfig_Playback.json from being counted as a backup.
    QStringList copies = info.dir().entryList({info.completeBaseName() + "_2*.json"}, QDir::Files);
    for (QString& copy : copies) {
        // entryList() gives bare file names, so the folder is put back in front to let contentOf()
        // open them.
        copy = info.dir().filePath(copy);
    }
    return copies;
}

// A file that cannot be opened gives the same result as an empty one, so a caller comparing
// contents should first make sure that there were any.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The writes a start makes of itself, against the real configuration manager: each replaces the files
// only once a byte-identical copy of what the operator wrote is beside them, and each is made once.
TEST(GuiMgrStartWrites, AStartCorrectsTheFilesOnceAfterCopyingThem) {
    struct Case {
        const char* name;
        const char* radarConfigPath;
        std::function<void(Config&)> setup;
        // Tells whether a configuration holds the corrected value. It is applied both to what is
        // read back from disk and to the configuration in use.
        std::function<bool(const Config&)> corrected;
    };
    const std::vector<Case> cases = {
        {"a GeoTIFF map without GeoTIFF", "../RadarConfig/RadarConfig.json",
         [](Config& c) {
             c.application.geoTiffEnable = false;
             c.display.map = QStringLiteral("GeoTIFFImport");
         },
         [](const Config& c) { return c.display.map == QLatin1String("EsriSatellite"); }},
        {"a recording folder that cannot be written", "../RadarConfig/RadarConfig.json",
         [](Config& c) { c.dataRecordEnable.recordingFolder = QStringLiteral("../nowhere"); },
         [](const Config& c) { return c.dataRecordEnable.recordingFolder == QLatin1String("../RadarData"); }},
        {"the same in a radar file of another name", "../RadarConfig/Site.json",
         [](Config& c) { c.dataRecordEnable.recordingFolder = QStringLiteral("../nowhere"); },
         [](const Config& c) { return c.dataRecordEnable.recordingFolder == QLatin1String("../RadarData"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiMgrHarness h;
        // The path must be set before useRealConfigMgr(), which creates the folder for it and
        // saves the configuration there. The setup has to come first for the same reason: the
        // files must contain the value that the start will correct.
        Config::getInstance()->application.radarConfigPath = QString::fromLatin1(c.radarConfigPath);
        c.setup(*Config::getInstance());
        h.useRealConfigMgr();
        const QString radarFile = QString::fromLatin1(c.radarConfigPath);
        const QByteArray radarBefore = contentOf(radarFile);
        const QByteArray sysBefore = contentOf(Config::sysConfigPath());
        // Without this, a radar file that was never written would let the later comparison with
        // its copy succeed on two empty results.
        ASSERT_FALSE(radarBefore.isEmpty());
        h.start();
        // Polls the files, not the configuration in memory, because the write follows the
        // correction. A load that fails counts as not yet written and is tried again.
        ASSERT_TRUE(waitFor([&] {
            Config stored;
            return stored.load(Config::sysConfigPath()) && c.corrected(stored);
        }));
        settle();
        EXPECT_TRUE(c.corrected(*Config::getInstance()));
        // Once: the write's own update finds nothing more to correct.
        EXPECT_EQ(h.raised("ConfigMgrUpdateInd").size(), 1u);

        const QFileInfo radar(radarFile);
        const QStringList radarCopies =
            radar.dir().entryList({radar.completeBaseName() + "_2*.json"}, QDir::Files);
        const QStringList sysCopies =
            QDir(QStringLiteral("..")).entryList({"SysConfig_2*.json"}, QDir::Files);
        // Exactly one copy of each file: none would mean the operator's text was lost, two that
        // the start wrote twice. The radar copy takes its name from the configured file, so for
        // Site.json it is looked for as "Site_2*.json".
        ASSERT_EQ(radarCopies.size(), 1) << radarCopies.join(' ').toStdString();
        ASSERT_EQ(sysCopies.size(), 1) << sysCopies.join(' ').toStdString();
        EXPECT_EQ(contentOf(radar.dir().filePath(radarCopies.first())), radarBefore);
        EXPECT_EQ(contentOf(QStringLiteral("../") + sysCopies.first()), sysBefore);
        EXPECT_NE(contentOf(radarFile), radarBefore);
    }
}

// The side panel ticks the configured radars and the master record at start, as the operator would, while
// the start's own correction is still on its way: the ticks change nothing and write nothing. A correction
// is written once, after a copy of each file; over a file holding a value that reads as 0 nothing is
// written at all.
TEST(GuiMgrStartWrites, TheSidePanelsTicksAtStartAddNoWriteToTheStartsCorrection) {
    struct Case {
        const char* name;
        std::function<void(Config&)> setup;
        std::function<bool(const Config&)> corrected;
    };
    const std::vector<Case> cases = {
        {"an unusable recording folder",
         [](Config& c) {
             c.dataRecordEnable.recordingFolder = QStringLiteral("../nowhere");
             // Gives the master record a stream to record, so that it stays ticked and the folder
             // is the only thing to correct in this row.
             c.dataRecordEnable.track = true;
         },
         [](const Config& c) { return c.dataRecordEnable.recordingFolder == QLatin1String("../RadarData"); }},
        // Its box is cleared by the console, not by the operator.
        {"a master record with nothing to record", [](Config&) {},
         [](const Config& c) { return !c.dataRecordEnable.masterRecord; }},
    };
    for (const Case& c : cases) {
        // Each correction runs twice, over clean files and over a radar file with an out-of-range
        // channel. The configuration in use must be corrected both times, the files only in the
        // clean run.
        for (const bool zeroed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (zeroed ? ", a value that reads as 0" : ", clean files"));
            GuiMgrHarness h;
            Config& config = *Config::getInstance();
            config.dataRecordEnable.masterRecord = true;
            config.radars[0].general.selected = true;
            config.radars[2].general.selected = true;
            c.setup(config);
            h.useRealConfigMgr();
            const QString radarFile = config.application.radarConfigPath;
            const QString sysFile = Config::sysConfigPath();
            if (zeroed) {
                // Written after useRealConfigMgr(), whose save would otherwise replace it, and
                // before the contents are captured below, so that the comparison is made with the
                // altered file.
                h.m_work.write(radarFile, withValueAt(radarJson(config), {"radars", "0", "channel"},
                                                      "freqChannel", 300));
            }
            const QByteArray radarBefore = contentOf(radarFile);
            const QByteArray sysBefore = contentOf(sysFile);
            // What the side panel does with the start's signals.
            QObject::connect(&h.model(), &GuiMgrModel::guiInitRadarButtons, [&h](const QVariantList& ticked) {
                // A lambda connected without a receiver object runs directly within the emission,
                // so these clicks enter the model again while the start is still sending its
                // signals. The connections have to be made before start() for that reason.
                for (const QVariant& index : ticked) {
                    h.model().sendGuiRadarClicked(index.toInt(), true);
                }
            });
            QObject::connect(&h.model(), &GuiMgrModel::guiSetMasterRecord,
                             [&h] { h.model().sendGuiMasterRecClicked(true); });
            QObject::connect(&h.model(), &GuiMgrModel::guiEnableMasterRecord,
                             [&h](bool enable, bool autoClear) {
                                 // Only a disabling that also asks for clearing unticks the box; a
                                 // plain disabling leaves the tick alone.
                                 if (!enable && autoClear) {
                                     h.model().sendGuiMasterRecClicked(false);
                                 }
                             });
            h.start();
            // The update indication arrives in both runs, as the correction is taken into use even
            // where it is not written. Draining and settling afterwards gives a second, unwanted
            // update time to show up before the count is checked.
            ASSERT_TRUE(waitFor([&] { return !h.raised("ConfigMgrUpdateInd").empty(); }));
            drainPostedEvents();
            settle();

            EXPECT_EQ(h.raised("ConfigMgrUpdateInd").size(), 1u);
            EXPECT_TRUE(c.corrected(*Config::getInstance()));
            // A tick that the configuration already holds is no failed write either.
            EXPECT_TRUE(h.m_work.logLines().filter(QStringLiteral("not done")).isEmpty());
            if (zeroed) {
                EXPECT_EQ(contentOf(radarFile), radarBefore);
                EXPECT_EQ(contentOf(sysFile), sysBefore);
                EXPECT_TRUE(backupsOf(radarFile).isEmpty());
                EXPECT_TRUE(backupsOf(sysFile).isEmpty());
                // The remaining checks expect corrected files with one copy each, which holds only
                // for the clean run.
                continue;
            }
            Config stored;
            ASSERT_TRUE(stored.load(sysFile));
            EXPECT_TRUE(c.corrected(stored));
            const QStringList radarCopies = backupsOf(radarFile);
            const QStringList sysCopies = backupsOf(sysFile);
            ASSERT_EQ(radarCopies.size(), 1);
            ASSERT_EQ(sysCopies.size(), 1);
            EXPECT_EQ(contentOf(radarCopies.first()), radarBefore);
            EXPECT_EQ(contentOf(sysCopies.first()), sysBefore);
        }
    }
}

// A radar file loaded from the settings window is taken as at start: its values that read as 0 are named
// to the operator, each logged once, and the console's correction of its GeoTIFF map is used for the run
// but not written over the file with a port of 0 in it.
TEST(GuiMgrStartWrites, ALoadedFileHoldingAValueThatReadsAs0IsNamedAndNotRewritten) {
    GuiMgrHarness h;
    Config::getInstance()->application.geoTiffEnable = false;
    h.useRealConfigMgr();
    // Only this copy gets the GeoTIFF map. The configuration the program starts with is saved
    // without it, so the correction under test comes from loading the file and not from the start.
    Config geo = *Config::getInstance();
    geo.display.map = QStringLiteral("GeoTIFFImport");
    const QString loaded = QStringLiteral("../RadarConfig/Geo.json");
    h.m_work.write(loaded, withValueAt(radarJson(geo), {"outputTranslation"}, "talvexPort", 70000));
    const QByteArray loadedBefore = contentOf(loaded);
    h.start();
    drainPostedEvents();
    // Drops the dialogs of the start, so that those found below belong to the load.
    h.m_signals.clear();

    h.raise("SettingsOpenBtnClicked");
    // The selection is passed as a file URL made from an absolute path, not as the relative path
    // used to write the file.
    h.model().fileSelected(QUrl::fromLocalFile(QFileInfo(loaded).absoluteFilePath()).toString());
    ASSERT_TRUE(
        waitFor([&] { return Config::getInstance()->display.map == QLatin1String("EsriSatellite"); }));
    drainPostedEvents();
    settle();

    // Compared in canonical form, because the configuration may hold another spelling of the path
    // than the relative one used here.
    EXPECT_EQ(QFileInfo(Config::getInstance()->application.radarConfigPath).canonicalFilePath(),
              QFileInfo(loaded).canonicalFilePath());
    QStringList named;
    for (const QVariantList& args : h.m_signals.of(QStringLiteral("displayDialog"))) {
        // Other dialogs may appear during the load; only those naming the field together with its
        // rejected value are counted, and there must be exactly one.
        if (args[1].toString().contains(QLatin1String("talvexPort (70000)"))) {
            named << args[1].toString();
        }
    }
    EXPECT_EQ(named.size(), 1) << named.join('\n').toStdString();
    // The bytes still include the port of 70000 and the GeoTIFF map, although the configuration in
    // use already has the satellite map. With no write there is no backup either.
    EXPECT_EQ(contentOf(loaded), loadedBefore);
    EXPECT_TRUE(backupsOf(loaded).isEmpty());
    EXPECT_EQ(h.m_work.logLines().filter(QStringLiteral("ERROR: Out of range talvexPort (70000)")).size(), 1);
}

TEST(GuiMgrConfigUpdate, TheMetadataMaskFollowsTheConfigurationWithoutANotification) {
    GuiMgrHarness h;
    h.start();
    settle();
    auto previous = std::make_shared<Config>(*Config::getInstance());
    Config::getInstance()->display.metaDataMask = 0x15;
    ConfigMgrUpdateInd indication(previous);
    h.deliver(indication, QStringLiteral("ConfigMgr"));
    // Read without settling first, since deliver() returns after the indication has been handled.
    EXPECT_EQ(h.model().getMetaDataMask(), 0x15);
    EXPECT_EQ(h.m_signals.count("metaDataMaskChanged"), 0);
    // A write from the view notifies only when the value changes.
    h.model().setMetaDataMask(0x15);
    h.model().setMetaDataMask(0x16);
    // Writing 0x15 over the 0x15 taken from the configuration adds nothing and 0x16 adds one, so
    // the total since the harness was built is 1.
    EXPECT_EQ(h.m_signals.count("metaDataMaskChanged"), 1);
}

} // namespace
