// The terminal against the real arlink radar manager and a fake Talvex radar: a typed command and a
// script reach the radar's command port, and its replies come back on the slot's page.

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/LiveRadars.h"
#include "common/LogCapture.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "controllers/RadarMgr.h"
#include "events/GuiConnectReq.h"
#include "events/RadarMgrInitReq.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

using namespace kelda;
using namespace kelda::test;

namespace {

// Also fixed in the manager's name, RadarMgr0, and in the "0: " before each expected line; change
// them together.
constexpr int SLOT = 0;
// The limit for a wait that involves the radar, in milliseconds.
constexpr int SEQUENCE_MS = 15000;

// Connects a GuiMgr and a RadarMgr through the broker, with a probe in the place of RadarGrp to
// start the manager. The fake radar is at the far end, so both the shown lines and what arrived at
// the command port can be checked.
class TerminalLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("work")) && root.mkpath(QStringLiteral(".cred-store")));
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("work"))));
        m_password = freshRadarPassword();
        // Written before the managers start, with the same password that the fake radar is given
        // below.
        ASSERT_TRUE(writeRadarCredentials(root.filePath(QStringLiteral(".cred-store")), m_password));

        Config& config = *Config::getInstance();
        m_savedConfig = config;
        config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        config.radars[SLOT].general.ipAddress = slotAddress(SLOT);
        // Keeps recordings inside the temporary directory, which is removed with the test.
        config.dataRecordEnable.recordingFolder = root.filePath(QStringLiteral("recordings"));

        // Up before the managers, at the address just put in the configuration, so there is
        // something to connect to.
        m_radar = std::make_unique<arlink_fake::fake_radar>(talvexOptions(slotAddress(SLOT), m_password));

        m_grp.start();
        m_gui.start();
        // Set before the start, so that the manager runs with the short periods from the
        // beginning.
        m_radarMgr.getModel().setPeriods(quickRadarMgrPeriods());
        m_radarMgr.start();
        // The manager is initialised by a request from RadarGrp and answers to it. Waiting for
        // that answer ensures that no test asks for a connection too early.
        RadarMgrInitReq init;
        m_grp.send(init, m_radarMgr.getName());
        ASSERT_TRUE(waitFor(
            [&] { return m_grp.model(0).receivedNames().contains(QStringLiteral("RadarMgrInitRsp")); }));
        m_output = std::make_unique<QSignalSpy>(&terminal(), &GuiMgrTerminalModel::termOutputRsp);
    }

    void TearDown() override {
        *Config::getInstance() = m_savedConfig;
        QDir::setCurrent(m_previousDir);
    }

    // The terminal is the one inside GuiMgr, not a controller of its own.
    GuiMgrTerminalModel& terminal() { return m_gui.getTerminalModel(); }
    bool terminalIn(const char* state) {
        return m_gui.getTerminalChart().isActive(QString::fromLatin1(state));
    }

    // Asks GuiMgr, under its own name, to connect the slot, and returns when both the radar's
    // chart and the terminal are ready for commands.
    void connectRadar() {
        GuiConnectReq connect(SLOT);
        EventBroker::getInstance().send(connect, QStringLiteral("GuiMgr"), QStringLiteral("GuiMgr"), 0);
        ASSERT_TRUE(waitFor(
            [&] {
                // The slot's chart has parallel parts: the radar must be idle and its command part
                // free as well.
                const auto& chart = m_gui.getRadarChart(SLOT);
                return chart.isActive(QStringLiteral("idle")) && chart.isActive(QStringLiteral("cmdIdle"));
            },
            SEQUENCE_MS));
        // The terminal has a separate chart, so the radar being idle does not yet mean that
        // commands are accepted here.
        ASSERT_TRUE(waitFor([&] { return terminalIn("user"); }));
        // Tests count lines from zero, so whatever was shown while connecting is dropped.
        m_output->clear();
    }

    // The lines shown so far, each as "slot: text".
    QStringList shown() const {
        // Leaves the spy as it is, so that a wait can call this again and again; tests clear
        // m_output themselves.
        QStringList out;
        for (const QVariantList& args : *m_output) {
            out << QStringLiteral("%1: %2").arg(args.at(1).toInt()).arg(args.at(0).toString());
        }
        return out;
    }
    // Compares whole lines, so a command with one more character does not count. It searches
    // everything since the radar started, not just the latest command.
    bool radarReceived(const std::string& line) const {
        for (const std::string& received : m_radar->command().received()) {
            if (received == line) {
                return true;
            }
        }
        return false;
    }

    // Members are destroyed in reverse order: the spy first, then the managers, then the radar
    // they talk to, and this directory last. Keep that order when adding members.
    QTemporaryDir m_root;
    QString m_previousDir;
    QString m_password;
    Config m_savedConfig;
    std::unique_ptr<arlink_fake::fake_radar> m_radar;
    ProbeController m_grp{QStringLiteral("RadarGrp"), 1};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    RadarMgr m_radarMgr{QStringLiteral("RadarMgr0")};
    std::unique_ptr<QSignalSpy> m_output;
};

TEST_F(TerminalLiveTest, ACommandWithAPasswordReachesTheRadarAndOnlyItsMaskIsShownOrLogged) {
    LogCapture capture;
    ASSERT_TRUE(QDir::setCurrent(m_root.filePath(QStringLiteral("work")))); // where the credentials are found
    connectRadar();
    terminal().termCmdAccept(QStringLiteral("SYSPARAM? ") + m_password);
    // Two lines are the echo of the command and the start of the reply; the settle below leaves
    // time for the rest.
    ASSERT_TRUE(waitFor([&] { return shown().size() >= 2; }, SEQUENCE_MS)) << shown().join('|').toStdString();
    settle(100);
    // The radar gets the real password, although the screen and the log show the mask.
    EXPECT_TRUE(radarReceived("SYSPARAM? " + m_password.toStdString()));
    const QStringList lines = shown();
    EXPECT_EQ(lines.first(), QStringLiteral("0: SYSPARAM? ****"));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("nVelocities 32"))) << lines.join('|').toStdString();
    EXPECT_FALSE(lines.join('\n').contains(m_password));
    const QStringList log = capture.lines();
    // Shows that the command was logged at all; otherwise the loop below would prove little.
    EXPECT_TRUE(log.filter(QStringLiteral("SYSPARAM? ****")).size() > 0);
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains(m_password)) << line.toStdString();
    }
}

// Edited after its recall, a command reaches the radar with the password where the mask was left whole,
// and not at all while a mask is still in it.
TEST_F(TerminalLiveTest, AnEditedRecallNeverReachesTheRadarWithTheMask) {
    ASSERT_TRUE(QDir::setCurrent(m_root.filePath(QStringLiteral("work")))); // where the credentials are found
    connectRadar();
    const std::string password = m_password.toStdString();
    // A slip after the password: the radar refuses it.
    terminal().termCmdAccept(QStringLiteral("SYSPARAM? ") + m_password + QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return shown().size() >= 2; }, SEQUENCE_MS)) << shown().join('|').toStdString();
    // The x typed after the password goes out with it; masking does not change what is sent.
    EXPECT_TRUE(radarReceived("SYSPARAM? " + password + "x"));

    // Recalled, the slip taken back: the password goes out and the radar answers.
    ASSERT_EQ(terminal().getPrevCmd(), QStringLiteral("SYSPARAM? ****x"));
    // Cleared so that the text awaited next can only come from the corrected command.
    m_output->clear();
    terminal().termCmdAccept(QStringLiteral("SYSPARAM? ****"));
    ASSERT_TRUE(
        waitFor([&] { return shown().join('\n').contains(QStringLiteral("nVelocities 32")); }, SEQUENCE_MS))
        << shown().join('|').toStdString();
    // An exact match, so the earlier line ending in x cannot satisfy it.
    EXPECT_TRUE(radarReceived("SYSPARAM? " + password));

    // Recalled, a second mask added: held back.
    ASSERT_EQ(terminal().getPrevCmd(), QStringLiteral("SYSPARAM? ****"));
    m_output->clear();
    terminal().termCmdAccept(QStringLiteral("SYSPARAM? **** ****"));
    ASSERT_TRUE(waitFor([&] { return shown().size() >= 2; }, SEQUENCE_MS));
    // The line is shown as typed, followed by the reason. The recalled line had one password, so
    // the second mask has nothing to stand for.
    EXPECT_EQ(shown(),
              (QStringList{"0: SYSPARAM? **** ****", "0: NOT SENT: THE PASSWORD MUST BE TYPED AGAIN"}));
    // Whatever could still be on its way has arrived by the next command's reply.
    terminal().termCmdAccept(QStringLiteral("*TST?"));
    // Four lines: the two of the command held back, then the echo of *TST? and its reply.
    ASSERT_TRUE(waitFor([&] { return radarReceived("*TST?") && shown().size() >= 4; }, SEQUENCE_MS));
    // Covers every line the radar received in this test, not only the last ones.
    for (const std::string& line : m_radar->command().received()) {
        EXPECT_EQ(line.find("****"), std::string::npos) << line;
    }
    EXPECT_FALSE(shown().join('\n').contains(m_password));
}

TEST_F(TerminalLiveTest, AScriptRunsAfterTheResetOnTheRadar) {
    connectRadar();
    const QString script = m_root.filePath(QStringLiteral("idn.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("## who is there\n*IDN?\n*TST?\n");
    // Closed before the terminal reads it, so that the whole text is in the file.
    file.close();

    terminal().termCmdAccept(QStringLiteral("SCRIPT: ") + script);
    // The terminal is already in "user" before the script starts, so that state alone proves
    // nothing. Together with the arrival of *TST?, the script's last command, it means that the
    // script has ended.
    ASSERT_TRUE(waitFor([&] { return terminalIn("user") && radarReceived("*TST?"); }, SEQUENCE_MS));
    settle(100);
    const QStringList lines = shown();
    EXPECT_TRUE(radarReceived("RESET:PARAMETERS"));
    const int reset = lines.indexOf(QStringLiteral("0: RESET:PARAMETERS"));
    const int idn = lines.indexOf(QStringLiteral("0: *IDN?"));
    const int tst = lines.indexOf(QStringLiteral("0: *TST?"));
    // indexOf gives -1 for a missing line. With reset known to be 0 or more, the comparisons below
    // also fail if one of the other commands is missing.
    ASSERT_GE(reset, 0) << lines.join('|').toStdString();
    EXPECT_GT(idn, reset + 1) << "the reset's reply comes first";
    EXPECT_GT(tst, idn + 1) << "the identity comes before the next command";
    // Searches only from the *IDN? line on, so earlier text cannot stand in for the identity.
    EXPECT_TRUE(lines.mid(idn).join('\n').contains(QStringLiteral("Serial Number")))
        << lines.join('|').toStdString();
    EXPECT_GT(lines.size(), tst + 1) << "the test's reply is shown";
}

} // namespace
