/*
 * Runs a TerminalController against probe controllers that stand in for the radar managers, and
 * checks what the terminal shows, sends and remembers. Commands go in through the terminal's
 * model, the probes record the requests that arrive, and the tests answer under a manager's name
 * with the sequence number of the request. Signal spies on the model collect shown lines and
 * selection changes, while the state chart tells which mode the terminal is in. The working
 * directory and the Config singleton are shared by the process, so they are saved first and
 * restored after each test.
 */
#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/LogCapture.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrDisconnectInd.h"
#include "models/guimgr/GuiMgrTerminalModel.h"
#include "radarview/TerminalController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace kelda;
using namespace kelda::test;

namespace {

class TerminalTest : public ::testing::Test {
protected:
    // The order matters: the password file and the configuration are ready before the controller
    // is built, and the spies are attached before it starts, so that no early signal is lost.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("work")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral(".cred-store")));
        m_oldCwd = QDir::currentPath();
        // The credential folder lies beside this directory, not in it, so it is at ../.cred-store
        // from here.
        QDir::setCurrent(m_root.filePath(QStringLiteral("work")));
        // Passwords made up for this run; the terminal must never show or log them.
        m_password = QStringLiteral("pw%1x").arg(QDateTime::currentMSecsSinceEpoch());
        ASSERT_TRUE(writeCommandPassword(m_root.filePath(QStringLiteral(".cred-store/radar-passwords.json")),
                                         m_password));

        Config* config = Config::getInstance();
        // A copy of the whole singleton, since setDefaults and the product mode below change it
        // for the entire process.
        m_savedConfig = *config;
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        // Makes slot 2 the odd one out: its manager has another name, see mgr(), and it refuses
        // scripts.
        config->radars[2].general.productMode = ProductModeId::BRENVO;
        for (int i = 0; i < GuiMgrTerminalModel::SLOTS; ++i) {
            m_managers.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarMgr%1").arg(i), 1));
        }
        // The loop above has already made a RadarMgr2, but with slot 2 set to BRENVO the tests
        // speak for that slot through this manager.
        m_managers.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarOrvMgr2"), 1));
        for (auto& m : m_managers) {
            m->start();
        }
        m_term = std::make_unique<TerminalController>();
        m_output = std::make_unique<QSignalSpy>(&model(), &GuiMgrTerminalModel::termOutputRsp);
        m_select = std::make_unique<QSignalSpy>(&model(), &GuiMgrTerminalModel::termRadarSelect);
        m_enable = std::make_unique<QSignalSpy>(&model(), &GuiMgrTerminalModel::termRadarEnable);
        m_disable = std::make_unique<QSignalSpy>(&model(), &GuiMgrTerminalModel::termRadarDisable);
        m_term->start();
        // Two states are active at once: one part of the chart follows the radars, the other the
        // window. Tests start from both.
        ASSERT_TRUE(waitFor([&] { return inState("radarsNotAvailable") && inState("closed"); }));
    }
    void TearDown() override {
        // The spies watch the model inside the controller, so they go before it, and the
        // controller goes before the managers it sends to.
        m_output.reset();
        m_select.reset();
        m_enable.reset();
        m_disable.reset();
        m_term.reset();
        m_managers.clear();
        *Config::getInstance() = m_savedConfig;
        QDir::setCurrent(m_oldCwd);
    }

    GuiMgrTerminalModel& model() { return m_term->m_model; }
    bool inState(const char* s) { return m_term->m_chart.isActive(QString::fromLatin1(s)); }

    // Addresses GuiMgr under any sender name, so a test can also speak for a manager that belongs
    // to no slot. The settle gives the terminal time to take the event before the caller checks
    // the result.
    template <typename T> void from(const QString& sender, T e) {
        EventBroker::getInstance().send(e, QStringLiteral("GuiMgr"), sender, 0);
        settle(30);
    }
    void connectSlot(int slot) { from(mgr(slot), RadarMgrConnectInd(QStringLiteral("GuiMgr"))); }
    // Slot 2 gives RadarOrvMgr2, slot 3 gives RadarMgr3. It must agree with the product mode and
    // the manager names set up in SetUp.
    static QString mgr(int slot) {
        return (slot == 2 ? QStringLiteral("RadarOrvMgr%1") : QStringLiteral("RadarMgr%1")).arg(slot);
    }
    ProbeModel& manager(const QString& name) {
        for (auto& m : m_managers) {
            if (m->getName() == name) {
                return m->model(0);
            }
        }
        // A reference is returned, so there is no null to hand back; a wrong name ends the test by
        // exception.
        throw std::runtime_error("no such manager");
    }
    // Commands the slot's manager received, in order.
    QStringList commands(int slot) {
        // Reads the probe's whole record without clearing it, so the list grows through a test.
        // Tests that care about a single step compare its size before and after.
        QStringList out;
        for (const auto& r : manager(mgr(slot)).m_received) {
            // Other events a manager may have received are skipped; only command requests are
            // unpacked.
            if (r.event.name() == QLatin1String("RadarMgrCmdReq")) {
                const auto req = Event::FromVariant<RadarMgrCmdReq>(r.event);
                EXPECT_EQ(req.getStrVec()->size(), 1u);
                out << req.getStrVec()->front();
            }
        }
        return out;
    }
    // Reads the last event the manager received as a command request, so call it only when a
    // command was the last thing sent there. The number it returns is what a reply must carry to
    // be accepted.
    uint32_t lastSeq(int slot) {
        const auto& received = manager(mgr(slot)).m_received;
        if (received.empty()) {
            ADD_FAILURE() << "no command reached the manager of slot " << slot;
            return 0;
        }
        return Event::FromVariant<RadarMgrCmdReq>(received.back().event).getSeq();
    }
    // Sends a response as the slot's manager, with the number of the request it answers. The lines
    // travel only with STATUS_SUCCESS; for another status they are dropped and a null list is
    // sent, which is why failing replies are written with {}.
    void reply(int slot, uint32_t seq, const QStringList& lines, const QString& status = STATUS_SUCCESS) {
        auto vec = std::make_shared<RadarMgrCmdRsp::StatusVec>();
        for (const QString& line : lines) {
            vec->emplace_back(arlink::kelda_command_status_t{}, line.toUtf8().constData());
        }
        RadarMgrCmdRsp rsp(status, REASON_NONE, UNSPECIFIED, status == STATUS_SUCCESS ? vec : nullptr);
        EventBroker::getInstance().send(rsp, QStringLiteral("GuiMgr"), mgr(slot), seq);
        handled();
    }
    // The line is taken, and whatever it sends has reached the manager.
    void enter(const QString& cmd) {
        model().termCmdAccept(cmd);
        handled();
    }
    // Output lines as "slot: text", taken from the spy.
    QStringList output() {
        // The signal carries the text first and the slot second, the reverse of the format built
        // here. Clearing the spy means that each call returns only the lines since the last one.
        QStringList out;
        for (const auto& args : *m_output) {
            out << QStringLiteral("%1: %2").arg(args.at(1).toInt()).arg(args.at(0).toString());
        }
        m_output->clear();
        return out;
    }
    // Gives the slot of each signal, with an "o" added when a second argument is present and true:
    // (2, true) becomes "2o", (3, false) becomes "3". Signals with a single argument pass through
    // the same code. The spy is emptied as well.
    static QStringList slotsOf(QSignalSpy& spy) {
        QStringList out;
        for (const auto& args : spy) {
            out << args.at(0).toString() +
                       (args.size() > 1 && args.at(1).toBool() ? QStringLiteral("o") : QString());
        }
        spy.clear();
        return out;
    }
    // Opening for writing truncates, so a second script with the same name replaces the first. The
    // file is closed when f goes out of scope, before the caller can use the path.
    QString writeScript(const QString& text, const QString& name = QStringLiteral("script.txt")) {
        const QString path = m_root.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    // Removed with the fixture, after TearDown has moved the working directory out of it.
    QTemporaryDir m_root;
    QString m_oldCwd;
    QString m_password;
    Config m_savedConfig;
    std::vector<std::unique_ptr<ProbeController>> m_managers;
    std::unique_ptr<TerminalController> m_term;
    std::unique_ptr<QSignalSpy> m_output, m_select, m_enable, m_disable;
};

TEST_F(TerminalTest, AvailabilityAndSelectionFollowTheRadars) {
    // Neither name counts as a slot's manager. RadarMgr01 would pass for slot 1 if only the value
    // of its digits were looked at.
    from(QStringLiteral("RadarMgr7"), RadarMgrConnectInd(QStringLiteral("GuiMgr")));
    from(QStringLiteral("RadarMgr01"), RadarMgrConnectInd(QStringLiteral("GuiMgr")));
    EXPECT_TRUE(inState("radarsNotAvailable"));

    connectSlot(2);
    EXPECT_TRUE(inState("user"));
    EXPECT_EQ(slotsOf(*m_enable), QStringList{"2"});
    // The first radar to appear is selected without being asked for; the later ones are only
    // enabled.
    EXPECT_EQ(slotsOf(*m_select), QStringList{"2o"});
    connectSlot(3);
    connectSlot(1);
    connectSlot(3); // already there: nothing changes
    // Slots are reported in the order they connected, not sorted, and the repeated 3 is missing.
    EXPECT_EQ(slotsOf(*m_enable), (QStringList{"3", "1"}));
    EXPECT_TRUE(slotsOf(*m_select).isEmpty());
    EXPECT_EQ(model().numRadarsEnabled(), 3);

    // Both requests are made before the settle, and just the one for slot 3 takes effect: no
    // manager has connected for slot 0.
    model().termRadarSelectAccept(3);
    model().termRadarSelectAccept(0); // no radar there
    settle(30);
    EXPECT_EQ(slotsOf(*m_select), QStringList{"3"});
    // Slot 2 loses the selection but stays available.
    EXPECT_EQ(model().radarState(2), GuiMgrTerminalModel::AVAILABLE);

    // Losing the selected radar selects the lowest available one; an available one just goes.
    from(mgr(3), RadarMgrDisconnectInd());
    EXPECT_EQ(slotsOf(*m_disable), QStringList{"3"});
    // Slots 1 and 2 are left, so the selection falls to 1.
    EXPECT_EQ(slotsOf(*m_select), QStringList{"1"});
    // A lost connection counts like a disconnect. Slot 2 is not selected at this point, so the
    // selection stays on 1.
    from(mgr(2), RadarMgrConnLostInd());
    EXPECT_EQ(slotsOf(*m_disable), QStringList{"2"});
    EXPECT_TRUE(slotsOf(*m_select).isEmpty());
    EXPECT_EQ(model().numRadarsEnabled(), 1);

    // Attached only now, so that it counts just the loss of the last radar.
    QSignalSpy gone(&model(), &GuiMgrTerminalModel::termRadarsDisconnected);
    from(mgr(1), RadarMgrDisconnectInd());
    EXPECT_EQ(gone.size(), 1);
    EXPECT_TRUE(inState("radarsNotAvailable"));
    EXPECT_EQ(model().numRadarsEnabled(), 0);
}

// No radar is connected here: commands are recorded even when there is nowhere to send them.
TEST_F(TerminalTest, HistoryCursorWalksTheLastHundredCommands) {
    EXPECT_EQ(model().getPrevCmd(), QString());
    EXPECT_EQ(model().getNextCmd(), QString());
    // Enters CMD0 to CMD101. That is two more than the history holds, so CMD0 and CMD1 fall out
    // and CMD2 becomes the oldest.
    for (int i = 0; i < 102; ++i) {
        model().termCmdAccept(QStringLiteral("CMD%1").arg(i));
    }
    model().termCmdAccept(QString()); // not recorded
    ASSERT_EQ(model().history().size(), 100);
    EXPECT_EQ(model().history().front(), QStringLiteral("CMD2"));
    // After a new entry the cursor stands behind the newest command, where there is no next one
    // and the answer is empty.
    EXPECT_EQ(model().getNextCmd(), QString());
    EXPECT_EQ(model().getPrevCmd(), QStringLiteral("CMD101"));
    EXPECT_EQ(model().getPrevCmd(), QStringLiteral("CMD100"));
    EXPECT_EQ(model().getNextCmd(), QStringLiteral("CMD101"));
    EXPECT_EQ(model().getNextCmd(), QString());
    // The cursor is behind CMD101 again, and 105 steps back are more than the 100 entries. It must
    // stop at CMD2 and not count the surplus steps, or the next step forward would not give CMD3.
    for (int i = 0; i < 105; ++i) {
        model().getPrevCmd();
    }
    EXPECT_EQ(model().getPrevCmd(), QStringLiteral("CMD2"));
    EXPECT_EQ(model().getNextCmd(), QStringLiteral("CMD3"));
}

TEST_F(TerminalTest, CommandsAndReplies) {
    connectSlot(1);
    connectSlot(3);
    // Before any command nothing is awaited, not even from a sender that is no slot's manager.
    for (const char* sender : {"RadarMgr1", "Intruder"}) {
        // Sequence number 0 is used because no command has been sent yet: a number that was never
        // given out must not match.
        auto vec = std::make_shared<RadarMgrCmdRsp::StatusVec>();
        vec->emplace_back(arlink::kelda_command_status_t{}, "forged");
        RadarMgrCmdRsp rsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, vec);
        EventBroker::getInstance().send(rsp, QStringLiteral("GuiMgr"), QString::fromLatin1(sender), 0);
        settle(30);
    }
    EXPECT_TRUE(output().isEmpty());
    // An empty line is shown as "1: " but not sent, so it is missing from the commands checked
    // below.
    enter(QString());
    enter(QStringLiteral("GET:IDN"));
    // Kept so that the number can be used after the second command has replaced it.
    const uint32_t first = lastSeq(1);
    enter(QStringLiteral("GET:VERSIONS"));
    const uint32_t second = lastSeq(1);
    EXPECT_EQ(commands(1), (QStringList{"GET:IDN", "GET:VERSIONS"}));

    // Each of these replies fails in one point only, number or sender, so the output below shows
    // that both are compared.
    reply(1, first, {"stale"});        // replaced by the later command
    reply(3, second, {"wrong radar"}); // right number, wrong sender
    model().termRadarSelectAccept(3);
    reply(1, second, {"FW 1.2", "FPGA 3.4"}); // shown on slot 1's page though slot 3 is selected now
    reply(1, second, {"again"});              // taken once only
    EXPECT_EQ(output(), (QStringList{"1: ", "1: GET:IDN", "1: GET:VERSIONS", "1: FW 1.2", "1: FPGA 3.4"}));

    enter(QStringLiteral("RUN"));
    // A failed command shows one fixed line in place of reply text.
    reply(3, lastSeq(3), {}, QStringLiteral("FAIL"));
    EXPECT_EQ(output(), (QStringList{"3: RUN", "3: COMMAND RESPONSE ERROR"}));
}

TEST_F(TerminalTest, ScriptRunsCommandByCommandAfterTheReset) {
    connectSlot(1);
    // Lines starting with ## and the empty line are skipped. The line of three spaces is not
    // empty, so it counts as a command, and leading spaces are sent as they stand.
    const QString path = writeScript(QStringLiteral("## set up\n\nSET:A 1\n  SET:B 2\n   \n## end\n"));
    enter(QStringLiteral("SCRIPT: ") + path);
    EXPECT_TRUE(inState("script"));
    // Nothing from the file goes out until the reset has been answered.
    EXPECT_EQ(commands(1), QStringList{"RESET:PARAMETERS"});
    enter(QStringLiteral("TYPED")); // while a script runs: recorded, neither shown nor sent
    reply(1, lastSeq(1), {"OK reset"});
    // One reply releases one command, so SET:B has to wait for the answer to SET:A.
    EXPECT_EQ(commands(1), (QStringList{"RESET:PARAMETERS", "SET:A 1"}));
    reply(1, lastSeq(1), {"OK a"});
    reply(1, lastSeq(1), {}, QStringLiteral("FAIL")); // a failed command does not stop the script
    EXPECT_EQ(commands(1), (QStringList{"RESET:PARAMETERS", "SET:A 1", "  SET:B 2", "   "}));
    reply(1, lastSeq(1), {"OK blank"});
    // The closing ## line yields no command, so the answer to the blank one ends the script.
    EXPECT_TRUE(inState("user"));
    EXPECT_EQ(output(),
              (QStringList{"1: SCRIPT: " + path, "1: RESET:PARAMETERS", "1: OK reset", "1: SET:A 1",
                           "1: OK a", "1:   SET:B 2", "1: COMMAND RESPONSE ERROR", "1:    ", "1: OK blank"}));
    // The only trace of TYPED: it is in neither the sent commands nor the output.
    EXPECT_EQ(model().history().back(), QStringLiteral("TYPED"));
}

TEST_F(TerminalTest, ScriptsThatDoNotRun) {
    connectSlot(1);
    struct Case {
        const char* what;
        QString command;
        QString reset; // reply status to the reset, empty when none is sent
        QStringList expected;
    };
    // An open and readable file, so the reset is sent before the lack of commands is noticed.
    const QString empty = writeScript(QStringLiteral("## only a comment\n\n"), QStringLiteral("empty.txt"));
    const QString oneCmd = writeScript(QStringLiteral("SET:A 1\n"));
    const QString missing = m_root.filePath(QStringLiteral("missing.txt"));
    // This is the directory made in SetUp: the path exists but is no regular file.
    const QString notTxt = m_root.filePath(QStringLiteral("work"));
    // Valid commands, but far more of them than any script holds: refused whole, not sent.
    const QString huge = writeScript(QStringLiteral("SET:A 1\n").repeated(40000), QStringLiteral("huge.txt"));
    // Two kinds of refusal: a path that cannot be used is reported at once and sends nothing,
    // while a file without usable commands is reported only after the reset succeeded. Without the
    // space after the colon the line is no script request at all and is sent like any other
    // command. The huge file has 40000 lines of 8 bytes, 320000 bytes in all.
    const Case cases[] = {
        {"comments only",
         QStringLiteral("SCRIPT: ") + empty,
         STATUS_SUCCESS,
         {"1: SCRIPT: " + empty, "1: RESET:PARAMETERS", "1: done", "1: EMPTY SCRIPT"}},
        {"failed reset",
         QStringLiteral("SCRIPT: ") + oneCmd,
         QStringLiteral("FAIL"),
         {"1: SCRIPT: " + oneCmd, "1: RESET:PARAMETERS", "1: COMMAND RESPONSE ERROR", "1: SCRIPT STOPPED"}},
        {"far too large",
         QStringLiteral("SCRIPT: ") + huge,
         STATUS_SUCCESS,
         {"1: SCRIPT: " + huge, "1: RESET:PARAMETERS", "1: done", "1: EMPTY SCRIPT"}},
        {"missing file",
         QStringLiteral("SCRIPT: ") + missing,
         QString(),
         {"1: SCRIPT: " + missing, "1: INVALID SCRIPT"}},
        {"not a text file",
         QStringLiteral("SCRIPT: ") + notTxt,
         QString(),
         {"1: SCRIPT: " + notTxt, "1: INVALID SCRIPT"}},
        {"no space", QStringLiteral("SCRIPT:") + empty, QString(), {"1: SCRIPT:" + empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager's record runs on from case to case, so only the growth is compared.
        const int sentBefore = commands(1).size();
        enter(c.command);
        if (!c.reset.isEmpty()) {
            reply(1, lastSeq(1), {"done"}, c.reset);
        }
        EXPECT_TRUE(inState("user"));
        EXPECT_EQ(output(), c.expected);
        // Only the reset, or the mistyped line as a plain command, reaches the radar.
        EXPECT_EQ(commands(1).size() - sentBefore, c.reset.isEmpty() && c.expected.size() == 2 ? 0 : 1);
    }

    // A Brenvo radar takes no scripts.
    connectSlot(2);
    model().termRadarSelectAccept(2);
    settle(30);
    // The same file got as far as the reset on slot 1, so the refusal comes from the radar, not
    // from the file.
    enter(QStringLiteral("SCRIPT: ") + empty);
    EXPECT_EQ(output(), (QStringList{"2: SCRIPT: " + empty, "2: INVALID SCRIPT"}));
    EXPECT_TRUE(commands(2).isEmpty());
}

TEST_F(TerminalTest, PasswordsNeverReachTheScreenOrLogAndARecalledCommandIsSentAsTyped) {
    LogCapture capture;
    QDir::setCurrent(m_root.filePath(QStringLiteral("work"))); // where the credential folder is found
    connectSlot(1);
    const QString cmd = QStringLiteral("LOGIN ") + m_password;
    const QString path = writeScript(QStringLiteral("UNLOCK ") + m_password + QStringLiteral("\n"));
    enter(cmd);
    // The radar repeats the password in its reply, so incoming text has to be masked as well as
    // typed text.
    reply(1, lastSeq(1), {QStringLiteral("echo ") + m_password});
    enter(QStringLiteral("SCRIPT: ") + path);
    // The first reply answers the reset, the second the UNLOCK line.
    reply(1, lastSeq(1), {"ok"});
    reply(1, lastSeq(1), {"ok"});

    // The radar gets the real password, from the typed line and from the script alike.
    EXPECT_EQ(commands(1), (QStringList{cmd, "RESET:PARAMETERS", "UNLOCK " + m_password}));
    const QStringList shown = output();
    EXPECT_TRUE(shown.contains(QStringLiteral("1: LOGIN ****"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1: UNLOCK ****"))) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.join('\n').contains(m_password));
    // Recalled, the command shows masked; Enter on it as shown sends what was typed, and the history
    // keeps that (in memory only).
    EXPECT_EQ(model().getPrevCmd(), QStringLiteral("SCRIPT: ") + path);
    // One step further back than the script line, to the LOGIN command.
    const QString recalled = model().getPrevCmd();
    EXPECT_EQ(recalled, QStringLiteral("LOGIN ****"));
    enter(recalled);
    reply(1, lastSeq(1), {"ok"});
    EXPECT_EQ(commands(1).last(), cmd);
    EXPECT_EQ(model().history().last(), cmd);
    // The output call above took the first LOGIN line away, so the one found here comes from the
    // recalled command.
    EXPECT_EQ(output().filter(QStringLiteral("1: LOGIN ****")).size(), 1);
    // Changed after its recall, it is sent with the password where the mask stands unchanged.
    model().getPrevCmd();
    enter(QStringLiteral("LOGIN ****2"));
    EXPECT_EQ(commands(1).last(), cmd + QStringLiteral("2"));
    EXPECT_FALSE(output().join('\n').contains(m_password));
    const QStringList lines = capture.lines();
    // With an empty capture the loop below would pass without checking anything.
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(m_password)) << line.toStdString();
    }
}

// A recalled command shows its passwords masked. Whatever the operator makes of it, the mask never reaches
// the radar: a mask the edit left whole is its password again; one still in the text otherwise holds the
// command back.
TEST_F(TerminalTest, AnEditedRecallNeverSendsTheMask) {
    struct Case {
        const char* name;
        QString typed;    // "%P" for the password
        QString recalled; // as first entered
        QString sent;     // "%P" for the password; empty: held back
    };
    const QString login = QStringLiteral("LOGIN %P");
    const QString twice = QStringLiteral("A %P B %P");
    // A mask becomes its password again when it can still be matched to the recalled line. For
    // LOGIN ****, a change on one side is fine, as in "LOGIN **** 2" or "SET ****", but "SET ****
    // 1" differs on both sides and is held back. From "A **** B ****", dropping B leaves both
    // masks in place, whereas a third mask has no password behind it and stops the whole line.
    const std::vector<Case> cases{
        {"as shown", "LOGIN ****", login, "LOGIN %P"},
        {"text added after the mask", "LOGIN **** 2", login, "LOGIN %P 2"},
        {"text added right after the mask", "LOGIN ****2", login, "LOGIN %P2"},
        {"text changed before the mask", "LOGON ****", login, "LOGON %P"},
        {"text added before the mask", "X LOGIN  ****", login, "X LOGIN  %P"},
        {"both masks kept around an edit", "A **** C ****", twice, "A %P C %P"},
        {"the mask typed over", "LOGIN secret", login, "LOGIN secret"},
        {"the mask cleared", "LOGIN ", login, "LOGIN "},
        {"the mask doubled", "LOGIN **** ****", login, ""},
        {"the mask moved", "**** LOGIN", login, ""},
        {"the text between the masks removed", "A **** ****", twice, "A %P %P"},
        {"a mask added after both", "A **** B **** ****", twice, ""},
        {"a line rewritten around the mask", "SET ****", login, "SET %P"},
        {"a mask typed into a new line", "SET **** 1", login, ""},
    };
    QDir::setCurrent(m_root.filePath(QStringLiteral("work"))); // where the credential folder is found
    connectSlot(1);
    const auto real = [&](const QString& text) {
        return QString(text).replace(QStringLiteral("%P"), m_password);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering the original afresh makes it the newest entry, so one step back recalls it
        // whatever the case before did.
        enter(real(c.recalled));
        reply(1, lastSeq(1), {"ok"});
        // If the recall went wrong, the edits below would start from another line and their
        // results would mean nothing.
        ASSERT_EQ(model().getPrevCmd(),
                  QString(c.recalled).replace(QStringLiteral("%P"), QStringLiteral("****")));
        // Called for its side effect: it drops the lines of the first entry.
        output();
        const int sentBefore = commands(1).size();
        enter(c.typed);
        const QStringList shown = output();
        EXPECT_FALSE(shown.join('\n').contains(m_password));
        if (c.sent.isEmpty()) {
            EXPECT_EQ(commands(1).size(), sentBefore);
            EXPECT_EQ(shown, (QStringList{"1: " + c.typed, "1: NOT SENT: THE PASSWORD MUST BE TYPED AGAIN"}));
            // A line that is held back is not recorded either, so its mask cannot be recalled
            // later as if it were text.
            EXPECT_NE(model().history().last(), c.typed);
            continue;
        }
        // Must stop here on failure: without a new command, the reply below would carry the number
        // of an old one.
        ASSERT_EQ(commands(1).size(), sentBefore + 1);
        EXPECT_EQ(commands(1).last(), real(c.sent));
        reply(1, lastSeq(1), {"ok"});
    }
    // Looks once more at everything sent over all the cases, the first entries included.
    for (const QString& sent : commands(1)) {
        EXPECT_FALSE(sent.contains(QStringLiteral("****"))) << sent.toStdString();
    }
}

// Works without a radar, because the window's states do not depend on the availability states.
TEST_F(TerminalTest, WindowOpensAndCloses) {
    QSignalSpy open(&model(), &GuiMgrTerminalModel::openTerm);
    QSignalSpy close(&model(), &GuiMgrTerminalModel::closeTerm);
    // Closing a closed window and clicking the button of an open one do nothing, so four events
    // give one openTerm and one closeTerm.
    m_term->raise(QStringLiteral("TermClosed"));
    m_term->raise(QStringLiteral("TermBtnClicked"));
    m_term->raise(QStringLiteral("TermBtnClicked"));
    settle(30);
    EXPECT_TRUE(inState("open"));
    m_term->raise(QStringLiteral("TermClosed"));
    settle(30);
    EXPECT_TRUE(inState("closed"));
    EXPECT_EQ(open.size(), 1);
    EXPECT_EQ(close.size(), 1);
}

} // namespace
