#include "common/LogCapture.h"
#include "config/Config.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The real program in a working folder of its own (bin/, with the configuration beside it in ../),
// with a plug-in that closes its main window as the operator would.
struct ProgramRun {
    int exitCode = -1;
    bool crashed = true;
    QStringList log; // "LEVEL: text", without the time
    QString errors;
    QByteArray radarFileBefore; // the radar configuration file as written for the run, and as it ended
    QByteArray radarFileAfter;
    QByteArray sysFileBefore; // the same of the system configuration file
    QByteArray sysFileAfter;
    QMap<QString, QByteArray> backups; // the copies made of either file during the run, by name
};

// How the operator ends the program: the window's close box, or a termination signal once the log shows a
// given line (by default: the managers are initialised).
enum class Ending { CloseWindow, Terminate };

// Each of the two waits on the program, its start-up and its shut-down: a sanitized build bringing its
// main window up on a machine busy with the rest of the suite has taken more than half a minute. Both
// together stay within the per-test time-out.
constexpr int PROGRAM_STEP_MS = 120000;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A complete default configuration beside bin/, with the given log level and `edit` applied; no level:
// no files at all. `prepare` may change the folder above bin/, files included, before the program starts.
ProgramRun runProgram(std::optional<int> logLevel, Ending ending = Ending::CloseWindow,
                      const std::function<void(kelda::Config&)>& edit = nullptr,
                      const std::function<void(const QDir&)>& prepare = nullptr,
                      const char* terminateAfter = "SysMgr: GuiMgrInitRsp from GuiMgr") {
    ProgramRun run;
    QTemporaryDir root;
    EXPECT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    if (logLevel) {
        kelda::Config config;
        config.setDefaults(kelda::Config::DEFAULT_NUM_RADARS, kelda::Config::DEFAULT_NUM_WAYPOINTS);
        config.application.logLevel = static_cast<uint32_t>(*logLevel);
        // Offline: the stored map is shown at start, and no test creates an online tile source.
        config.display.map = QStringLiteral("None");
        if (edit) {
            edit(config);
        }
        QDir(root.path()).mkpath(QStringLiteral("RadarConfig"));
        // The paths inside are relative to bin/, the program's working folder.
        EXPECT_TRUE(config.saveRadarConfig(root.filePath(QStringLiteral("RadarConfig/RadarConfig.json"))));
        EXPECT_TRUE(config.saveSysConfig(root.filePath(QStringLiteral("SysConfig.json"))));
    }
    if (prepare) {
        prepare(QDir(root.path()));
    }
    const QString radarFile = root.filePath(QStringLiteral("RadarConfig/RadarConfig.json"));
    const QString sysFile = root.filePath(QStringLiteral("SysConfig.json"));
    run.radarFileBefore = contentOf(radarFile);
    run.sysFileBefore = contentOf(sysFile);

    QProcess program;
    program.setWorkingDirectory(root.filePath(QStringLiteral("bin")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    if (ending == Ending::CloseWindow) {
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VIDARA_PLUGIN_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vidarawindowcloser"));
    }
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VIDARA_PROGRAM), QStringList());
    if (ending == Ending::Terminate) {
        const QString logDir = root.filePath(QStringLiteral("bin/log"));
        const bool initialised = QTest::qWaitFor(
            [&] {
                const QStringList files = QDir(logDir).entryList({QStringLiteral("log_*.txt")}, QDir::Files);
                if (files.size() != 1) {
                    return false;
                }
                QFile file(logDir + QLatin1Char('/') + files.first());
                return file.open(QIODevice::ReadOnly) && file.readAll().contains(terminateAfter);
            },
            PROGRAM_STEP_MS);
        EXPECT_TRUE(initialised);
        program.terminate();
    }
    if (!program.waitForFinished(PROGRAM_STEP_MS)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "the program did not end";
    }
    run.crashed = program.exitStatus() != QProcess::NormalExit;
    run.exitCode = program.exitCode();
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());

    run.radarFileAfter = contentOf(radarFile);
    run.sysFileAfter = contentOf(sysFile);
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("RadarConfig")}) {
        const QDir dir(root.filePath(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*Config_2*.json")}, QDir::Files)) {
            run.backups.insert(name, contentOf(dir.filePath(name)));
        }
    }
    run.log = kelda::test::logFileLines(root.filePath(QStringLiteral("bin/log")), QStringLiteral("log_*.txt"),
                                        run.errors.toStdString());
    return run;
}

int indexOf(const QStringList& lines, const QString& start) {
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(start)) {
            return i;
        }
    }
    return -1;
}

// Where each line starting with one of `starts` stands in the log, in the order given; -1 if absent.
std::vector<int> positions(const QStringList& lines, const QStringList& starts) {
    std::vector<int> result;
    for (const QString& start : starts) {
        result.push_back(indexOf(lines, start));
    }
    return result;
}

void expectInOrder(const QStringList& lines, const QStringList& starts) {
    const std::vector<int> at = positions(lines, starts);
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], 0) << "missing: " << starts[int(i)].toStdString();
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i])
                << starts[int(i - 1)].toStdString() << " not before " << starts[int(i)].toStdString();
        }
    }
}

TEST(Startup, ClosingTheMainWindowInitialisesAndResetsEveryManagerInOrderAndExitsWith0) {
    const ProgramRun run = runProgram(1);
    ASSERT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // A QML warning or error while the views load or run fails the start-up.
    for (const QString& line : run.errors.split(QLatin1Char('\n'))) {
        EXPECT_FALSE(line.contains(QLatin1String(".qml")) || line.contains(QLatin1String("QQml")))
            << line.toStdString();
    }
    ASSERT_FALSE(run.log.isEmpty());
    EXPECT_EQ(run.log.first(), "TRACE: SysMgr: SysMgrInitReq from (Unspecified) (seq=0)");
    EXPECT_EQ(run.log.last(), "TRACE: Closing Log file");

    // Each step starts only after the previous one has answered.
    const QStringList managers = {"ConfigMgr", "PlatformMgr", "RadarGrp", "PlaybackGrp", "GuiMgr"};
    QStringList initSteps;
    for (const QString& m : managers) {
        initSteps << m + ": " + m + "InitReq from SysMgr"
                  << "SysMgr: " + m + "InitRsp from " + m;
    }
    for (QString& line : initSteps) {
        line.prepend(QStringLiteral("TRACE: "));
    }
    expectInOrder(run.log, initSteps);
    EXPECT_TRUE(run.log.filter(QRegularExpression("InitRsp .*status=(?!SUCCESS)")).isEmpty());

    QStringList resetSteps = {"TRACE: GuiMgr: AppClosed", "TRACE: SysMgr: SysMgrResetReq from GuiMgr"};
    for (auto it = managers.crbegin(); it != managers.crend(); ++it) {
        resetSteps << "TRACE: " + *it + ": " + *it + "ResetReq from SysMgr"
                   << "TRACE: SysMgr: " + *it + "ResetRsp from " + *it + " (seq=";
    }
    resetSteps << "TRACE: Closing Log file";
    expectInOrder(run.log, resetSteps);
    // A close while the managers are still initialising is ignored (the closer tries again): the reset
    // starts only once initialisation is complete.
    EXPECT_LT(indexOf(run.log, "TRACE: SysMgr: GuiMgrInitRsp"),
              indexOf(run.log, "TRACE: SysMgr: SysMgrResetReq from GuiMgr"));

    // The groups take their eight and four managers through both steps.
    for (int slot = 0; slot < 4; ++slot) {
        for (const char* base : {"RadarMgr", "RadarOrvMgr"}) {
            const QString name = QString::fromLatin1(base) + QString::number(slot);
            expectInOrder(run.log, {"TRACE: " + name + ": RadarMgrInitReq from RadarGrp",
                                    "TRACE: " + name + ": RadarMgrResetReq from RadarGrp"});
        }
        const QString name = QStringLiteral("PlaybackMgr") + QString::number(slot);
        expectInOrder(run.log, {"TRACE: " + name + ": PlaybackMgrInitReq from PlaybackGrp",
                                "TRACE: " + name + ": PlaybackMgrResetReq from PlaybackGrp"});
    }
    EXPECT_TRUE(run.log.filter(QRegularExpression("^(ERROR|CRIT )")).isEmpty()) << run.errors.toStdString();
    EXPECT_EQ(indexOf(run.log, "TRACE: DebugMgr: DebugMgrInitReq"), -1);
}

TEST(Startup, ATerminationSignalShutsDownInOrderLikeTheCloseBox) {
    const ProgramRun run = runProgram(1, Ending::Terminate);
    ASSERT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    expectInOrder(run.log,
                  {"TRACE: main() received signal 15", "TRACE: GuiMgr: AppClosed",
                   "TRACE: SysMgr: SysMgrResetReq from GuiMgr", "TRACE: GuiMgr: GuiMgrResetReq from SysMgr",
                   "TRACE: ConfigMgr: ConfigMgrResetReq from SysMgr", "TRACE: Closing Log file"});
    ASSERT_FALSE(run.log.isEmpty());
    EXPECT_EQ(run.log.last(), "TRACE: Closing Log file");
}

TEST(Startup, WithoutAConfigurationFileTheDefaultLevelHoldsBackTraceLinesAfterTheConfigurationStep) {
    const ProgramRun run = runProgram(std::nullopt);
    ASSERT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const int applied = indexOf(run.log, "TRACE: SysMgr: ConfigMgrInitRsp from ConfigMgr");
    ASSERT_GE(applied, 0);
    EXPECT_EQ(run.log.first(), "TRACE: SysMgr: SysMgrInitReq from (Unspecified) (seq=0)");
    for (int i = applied + 1; i < run.log.size(); ++i) {
        EXPECT_FALSE(run.log[i].startsWith(QStringLiteral("TRACE"))) << run.log[i].toStdString();
    }
}

// The operator's radar file holds values the display tab cannot show as they are: a start and a close
// leave it byte for byte as it was.
TEST(Startup, AStartLeavesTheOperatorsRadarFileAsItWas) {
    const ProgramRun run = runProgram(1, Ending::CloseWindow, [](kelda::Config& config) {
        config.display.map = QStringLiteral("Bing");
        config.display.trackTailSec = 600;
        config.display.classifier.classDeclarationThreshold = 1000;
        config.display.trackFiltering.trackFilterConfCheck = true;
        config.display.trackFiltering.trackFilterConf = 95;
        config.display.trackFiltering.trackFilterRadarMask = 0b0101;
    });
    ASSERT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_FALSE(run.radarFileBefore.isEmpty());
    EXPECT_EQ(run.radarFileAfter, run.radarFileBefore);
    EXPECT_EQ(indexOf(run.log, "TRACE: ConfigMgr: ConfigMgrUpdateReq"), -1);
}

// A console installed where its recording folder cannot be made ("../RadarData" is taken by a file, as
// a read-only folder would refuse it) warns at every start, but has nothing to write: the folder stored
// is already the one it falls back to.
TEST(Startup, AStartWhoseFallbackRecordingFolderIsUnusableWritesNothing) {
    const ProgramRun run = runProgram(1, Ending::CloseWindow, nullptr, [](const QDir& root) {
        QFile blocker(root.filePath(QStringLiteral("RadarData")));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
    });
    ASSERT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_FALSE(run.radarFileBefore.isEmpty());
    // The main state was entered, where the folder is tested.
    EXPECT_GE(indexOf(run.log, "TRACE: SysMgr: GuiMgrInitRsp from GuiMgr"), 0);
    EXPECT_EQ(run.radarFileAfter, run.radarFileBefore);
    EXPECT_EQ(indexOf(run.log, "TRACE: ConfigMgr: ConfigMgrUpdateReq"), -1);
    EXPECT_TRUE(run.log.filter(QStringLiteral("to save")).isEmpty()) << run.log.join('\n').toStdString();
}

// The side panel ticks the configured radars and the master record while the start's reset of an unusable
// recording folder is on its way: the start sends that one update, after a byte-identical copy of both
// files; over a radar file holding a value that reads as 0 it writes nothing at all.
TEST(Startup, AStartThatResetsTheRecordingFolderWritesOnceAfterACopyAndNeverOverAValueReadAs0) {
    for (const bool zeroed : {false, true}) {
        SCOPED_TRACE(zeroed ? "a value that reads as 0" : "clean files");
        const auto edit = [](kelda::Config& config) {
            config.dataRecordEnable.recordingFolder = QStringLiteral("../nowhere");
            config.dataRecordEnable.masterRecord = true;
            config.dataRecordEnable.track = true;
            config.radars[0].general.selected = true;
            config.radars[2].general.selected = true;
        };
        const auto handEdit = [zeroed](const QDir& root) {
            if (!zeroed) {
                return;
            }
            QFile file(root.filePath(QStringLiteral("RadarConfig/RadarConfig.json")));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            const int at = text.indexOf("\"freqChannel\": 0");
            ASSERT_GE(at, 0);
            text.replace(at, int(qstrlen("\"freqChannel\": 0")), "\"freqChannel\": 300");
            file.resize(0);
            file.write(text);
        };
        // Ended once the start's update is answered, not at once: a write that followed it would be sent by
        // then.
        const ProgramRun run =
            runProgram(1, Ending::Terminate, edit, handEdit, "RadarOrvMgr3: ConfigMgrUpdateInd");
        ASSERT_FALSE(run.crashed) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_FALSE(run.radarFileBefore.isEmpty());
        EXPECT_EQ(run.log.filter(QRegularExpression("^TRACE: ConfigMgr: ConfigMgrUpdateReq ")).size(), 1);
        if (zeroed) {
            EXPECT_EQ(run.radarFileAfter, run.radarFileBefore);
            EXPECT_EQ(run.sysFileAfter, run.sysFileBefore);
            EXPECT_TRUE(run.backups.isEmpty()) << run.backups.keys().join(' ').toStdString();
            continue;
        }
        EXPECT_NE(run.radarFileAfter, run.radarFileBefore);
        ASSERT_EQ(run.backups.size(), 2) << run.backups.keys().join(' ').toStdString();
        for (auto it = run.backups.cbegin(); it != run.backups.cend(); ++it) {
            EXPECT_EQ(it.value(), it.key().startsWith("Sys") ? run.sysFileBefore : run.radarFileBefore)
                << it.key().toStdString();
        }
    }
}

} // namespace
