#include "common/LogCapture.h"
#include "lifecycle/SupervisorScenario.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kelda::test::SUPERVISOR_SCENARIO_OPTION;

const QStringList MANAGERS = {"ConfigMgr", "PlatformMgr", "RadarGrp", "PlaybackGrp", "GuiMgr"};

struct Outcome {
    int exitCode = -1;
    QStringList events; // what the fake managers got and answered, in order
    QStringList log;    // the supervisor's log file, "LEVEL: text"
    QString errors;
};

// Runs one scenario in a child process with a working folder of its own. `how` gives each manager's
// behaviour in MANAGERS order.
Outcome runScenario(const QStringList& how, int logLevel = 1, const char* logMask = "ffffffff") {
    Outcome outcome;
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QStringList arguments = {QString::fromLatin1(SUPERVISOR_SCENARIO_OPTION), QString::number(logLevel),
                             QString::fromLatin1(logMask)};
    for (int i = 0; i < MANAGERS.size(); ++i) {
        arguments << MANAGERS[i] + QLatin1Char('=') + how.value(i);
    }
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the supervisor did not end the process";
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    outcome.exitCode = child.exitCode();
    outcome.errors = QString::fromLocal8Bit(child.readAllStandardError());
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("EVENT ")) {
            outcome.events << QString::fromLocal8Bit(line.mid(6));
        }
    }
    outcome.log = kelda::test::logFileLines(dir.filePath(QStringLiteral("log")), QStringLiteral("log_*.txt"));
    return outcome;
}

QStringList matching(const QStringList& lines, const QString& pattern) {
    return lines.filter(QRegularExpression(pattern));
}

struct SupervisorCase {
    const char* name;
    QStringList how; // per manager, MANAGERS order
    int initSteps;   // managers asked to initialise, counted from ConfigMgr
    int exitCode;
    const char* errorLine; // the ERROR line that says why, or nullptr
    bool initFailureSent;  // a failed SysMgrInitRsp went to the nobody who sent the start-up request
};

const SupervisorCase SUPERVISOR_CASES[] = {
    {"every step succeeds", {"ok/ok", "ok/ok", "ok/ok", "ok/ok", "ok/ok/close"}, 5, 0, nullptr, false},
    {"a close during initialisation is ignored",
     {"ok/ok/close-early", "ok/ok", "ok/ok", "ok/ok", "ok/ok/close"},
     5,
     0,
     nullptr,
     false},
    {"a failed init step",
     {"ok/ok", "HARDWARE/ok", "ok/ok", "ok/ok", "ok/ok"},
     2,
     1,
     "ERROR: SysMgr: PlatformMgr failed to initialise: reason=HARDWARE origin=PlatformMgr",
     true},
    {"a silent init step",
     {"ok/ok", "ok/ok", "silent/ok", "ok/ok", "ok/ok"},
     3,
     1,
     "ERROR: SysMgr: RadarGrp did not answer its init request in time",
     true},
    {"a failed reset step",
     {"ok/ok", "ok/ok", "ok/NETWORK", "ok/ok", "ok/ok/close"},
     5,
     1,
     "ERROR: SysMgr: RadarGrp failed to reset: reason=NETWORK origin=RadarGrp",
     false},
    {"a silent reset step",
     {"ok/ok", "ok/ok", "ok/ok", "ok/silent", "ok/ok/close"},
     5,
     1,
     "ERROR: SysMgr: PlaybackGrp did not answer its reset request in time",
     false},
};

TEST(Supervisor, InitialisesOneStepAtATimeAndResetsEveryManagerInReverseOrderWhateverFails) {
    for (const SupervisorCase& c : SUPERVISOR_CASES) {
        SCOPED_TRACE(c.name);
        const Outcome run = runScenario(c.how);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();

        // Each init request goes out only once the previous manager has answered.
        QStringList expectedInit;
        for (int i = 0; i < c.initSteps; ++i) {
            expectedInit << MANAGERS[i] + " got " + MANAGERS[i] + "InitReq";
            if (c.how[i].startsWith(QLatin1String("ok"))) {
                expectedInit << MANAGERS[i] + " answered " + MANAGERS[i] + "InitRsp SUCCESS";
            } else if (!c.how[i].startsWith(QLatin1String("silent"))) {
                expectedInit << MANAGERS[i] + " answered " + MANAGERS[i] + "InitRsp FAIL";
            }
        }
        EXPECT_EQ(matching(run.events, "InitRsp|InitReq"), expectedInit);

        // Every manager is asked to reset once, in the reverse order, even after a failure.
        QStringList expectedReset;
        for (int i = MANAGERS.size() - 1; i >= 0; --i) {
            expectedReset << MANAGERS[i] + " got " + MANAGERS[i] + "ResetReq";
        }
        EXPECT_EQ(matching(run.events, "got .*ResetReq"), expectedReset);

        EXPECT_EQ(run.log.value(0), "TRACE: SysMgr: SysMgrInitReq from (Unspecified) (seq=0)");
        const QStringList errors = matching(run.log, "^(ERROR|CRIT)");
        if (c.errorLine) {
            EXPECT_TRUE(errors.contains(QString::fromLatin1(c.errorLine)))
                << ::testing::PrintToString(errors);
            EXPECT_TRUE(errors.contains(QStringLiteral("ERROR: SysMgr: ending with exit code 1")));
        } else {
            EXPECT_TRUE(errors.isEmpty()) << ::testing::PrintToString(errors);
        }
        EXPECT_EQ(run.log.value(run.log.size() - 1), "TRACE: Closing Log file");
        EXPECT_EQ(run.errors.contains(QStringLiteral("Sending event SysMgrInitRsp to (Unspecified) failed")),
                  c.initFailureSent)
            << run.errors.toStdString();
    }
}

// The supervisor's own TRACE lines show when the configured level and mask take over: right after the
// configuration step's answer.
TEST(Supervisor, AppliesTheConfiguredLogLevelAndMaskAfterTheConfigurationStep) {
    struct LevelCase {
        int level;
        const char* mask;
        bool traceAfterwards;
    } const cases[] = {
        {2, "ffffffff", false}, // INFO: TRACE lines stop
        {1, "fffffffb", false}, // the supervisor's category is masked out
        {7, "ffffffff", true},  // above ERROR: ignored, TRACE stays
        {1, "ffffffff", true},
    };
    const QStringList how = {"ok/ok", "ok/ok", "ok/ok", "ok/ok", "ok/ok/close"};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.mask);
        const Outcome run = runScenario(how, c.level, c.mask);
        EXPECT_EQ(run.exitCode, 0);
        int applied = -1;
        for (int i = 0; i < run.log.size(); ++i) {
            if (run.log[i].startsWith(QLatin1String("TRACE: SysMgr: ConfigMgrInitRsp from ConfigMgr"))) {
                applied = i;
            }
        }
        ASSERT_GT(applied, 0) << "configuration step answered with TRACE lines before it";
        EXPECT_EQ(run.log.size() > applied + 1, c.traceAfterwards) << ::testing::PrintToString(run.log);
        EXPECT_EQ(run.log.last() == QLatin1String("TRACE: Closing Log file"), c.traceAfterwards);
    }
}

} // namespace
