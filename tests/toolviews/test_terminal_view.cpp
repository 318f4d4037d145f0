/*
 * Drives the terminal window with simulated clicks and key presses and checks both what it shows
 * and what reaches the radar managers. Input passes through the QML window to the controller and
 * its model, then over the event broker to probes that record it. Replies and connection changes
 * travel the other way, sent in a manager's name. Results are read back by evaluating QML
 * expressions in the window. Each test starts with no radar connected, so a slot has to be
 * connected before a command can be typed.
 */
#include "common/EventBroker.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrDisconnectInd.h"
#include "models/guimgr/GuiMgrTerminalModel.h"
#include "radarview/TerminalController.h"
#include "views/QmlTestSupport.h"
#include "views/StyleModelStandIn.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using namespace kelda;
using namespace kelda::test;

// The terminal window over the real terminal model, shown offscreen, with probes for the radar
// managers of slots 0, 1 and 3 and a Brenvo manager for slot 2. A command password is provisioned in
// the credential folder, as on a console.
class TerminalViewTest : public ::testing::Test {
protected:
    // The order counts: folders and configuration are in place before the controller is built, the
    // probes run before it starts, and the context properties are set before the QML that uses
    // them is created.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("work")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral(".cred-store")));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_root.filePath(QStringLiteral("work")));
        // Taken from the clock, so the password differs from run to run and no fixed text can
        // match it by accident.
        m_password = QStringLiteral("pw%1z").arg(QDateTime::currentMSecsSinceEpoch());
        ASSERT_TRUE(writeCommandPassword(m_root.filePath(QStringLiteral(".cred-store/radar-passwords.json")),
                                         m_password));

        Config* config = Config::getInstance();
        // Config is one shared object for the whole process. TearDown writes this copy back so
        // that the Brenvo slot does not leak into later tests.
        m_savedConfig = *config;
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        config->radars[2].general.productMode = ProductModeId::BRENVO;
        // The position in this list is the slot number: probe() indexes m_managers with it, and
        // the names must agree with manager().
        for (const char* name : {"RadarMgr0", "RadarMgr1", "RadarOrvMgr2", "RadarMgr3"}) {
            m_managers.push_back(std::make_unique<ProbeController>(QString::fromLatin1(name), 1));
            m_managers.back()->start();
        }
        m_term = std::make_unique<TerminalController>();
        m_term->start();

        m_harness.setContextProperty("guiMgr", m_term.get());
        m_harness.setContextProperty("guiMgrModel", &m_style);
        m_harness.setContextProperty("guiMgrTerminalModel", &m_term->m_model);
        m_capture = std::make_unique<QtMessageCapture>();
        m_window = qobject_cast<QQuickWindow*>(m_harness.create("import QtQuick 2.15\nCorvTerminal {}"));
        ASSERT_NE(m_window, nullptr);
        // The window is raised by the same event that reopens it after closing. Clicks need an
        // exposed window, hence the wait that follows.
        m_term->raise(QStringLiteral("TermBtnClicked"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }
    void TearDown() override {
        // Null when SetUp stopped at a failed assertion before the capture was made; TearDown runs
        // even then.
        if (m_capture) {
            const QStringList messages = qmlMessages(m_capture->messages());
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
        *Config::getInstance() = m_savedConfig;
        QDir::setCurrent(m_oldCwd);
    }

    // The window is the scope object, so its properties can be named directly. A faulty expression
    // fails the test but still returns an invalid value, which callers then read as an empty
    // string, 0 or false.
    QVariant eval(const QString& expression) {
        QQmlExpression expr(qmlContext(m_window), m_window, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        return value;
    }
    QVariant eval(const char* expression) { return eval(QString::fromLatin1(expression)); }

    // Slot 2 has a name of its own kind: manager(1) is "RadarMgr1", manager(2) is "RadarOrvMgr2".
    static QString manager(int slot) {
        return (slot == 2 ? QStringLiteral("RadarOrvMgr%1") : QStringLiteral("RadarMgr%1")).arg(slot);
    }
    ProbeController& probe(int slot) { return *m_managers.at(size_t(slot)); }
    // Sends an event as if the slot's manager had sent it, then settles, so that a test can check
    // the window right after the call.
    template <typename T> void from(int slot, T e) {
        EventBroker::getInstance().send(e, QStringLiteral("GuiMgr"), manager(slot), 0);
        settle(30);
    }
    void connectSlot(int slot) { from(slot, RadarMgrConnectInd(QStringLiteral("GuiMgr"))); }

    // The first string of each command request the slot's probe has recorded, in order of arrival.
    // Events of other kinds are skipped, so connection traffic does not disturb the comparison.
    QStringList commands(int slot) {
        QStringList out;
        for (const auto& r : probe(slot).model(0).m_received) {
            if (r.event.name() == QLatin1String("RadarMgrCmdReq")) {
                out << Event::FromVariant<RadarMgrCmdReq>(r.event).getStrVec()->front();
            }
        }
        return out;
    }
    // Answers the newest event the probe has recorded, reusing its sequence number. That event
    // must be the command request, as its kind is not checked here. A failed assertion leaves only
    // this helper, not the calling test.
    void reply(int slot, const QStringList& lines) {
        const auto& received = probe(slot).model(0).m_received;
        ASSERT_FALSE(received.empty());
        const uint32_t seq = Event::FromVariant<RadarMgrCmdReq>(received.back().event).getSeq();
        auto vec = std::make_shared<RadarMgrCmdRsp::StatusVec>();
        for (const QString& line : lines) {
            // The status part is zeroed; the tests look only at the text of each line.
            vec->emplace_back(arlink::kelda_command_status_t{}, line.toUtf8().constData());
        }
        RadarMgrCmdRsp rsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED, vec);
        EventBroker::getInstance().send(rsp, QStringLiteral("GuiMgr"), manager(slot), seq);
        settle(30);
    }

    // What slot `slot`'s page shows (the page of slot 0 is termConnect1).
    QString page(int slot) { return eval(QStringLiteral("pages[%1].txtAreaId.text").arg(slot)).toString(); }
    QString input() { return eval("commandInput.text").toString(); }
    bool radioEnabled(int slot) { return eval(QStringLiteral("radioButton(%1).enabled").arg(slot)).toBool(); }
    bool radioChecked(int slot) { return eval(QStringLiteral("radioButton(%1).checked").arg(slot)).toBool(); }
    // Compares object identity, so `page` is an expression for the page itself, such as
    // "pages[1]", not its title.
    bool showing(const char* page) {
        return eval(QStringLiteral("pageStack.currentItem === %1").arg(page)).toBool();
    }

    // Clicks at the button's place in the window instead of calling its handler, so whether the
    // click has an effect is left to the QML.
    void clickRadio(int slot) {
        auto* button = eval(QStringLiteral("radioButton(%1)").arg(slot)).value<QQuickItem*>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(button));
        settle(30);
    }
    // Focus is forced because an earlier click may have moved it. Characters are sent as Latin-1,
    // so other text cannot be typed this way. With an empty text only Return is pressed.
    void type(const QString& text) {
        auto* field = eval("commandInput").value<QQuickItem*>();
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        for (const QChar c : text) {
            QTest::keyClick(m_window, c.toLatin1());
        }
        QTest::keyClick(m_window, Qt::Key_Return);
        settle(30);
    }
    // The key goes to whatever holds the focus, so the history keys work on the command line only
    // after type() or a click has put the focus there.
    void key(Qt::Key k) {
        QTest::keyClick(m_window, k);
        settle(10);
    }

    QTemporaryDir m_root;
    QString m_oldCwd;
    QString m_password;
    Config m_savedConfig;
    StyleModelStandIn m_style{96};
    std::vector<std::unique_ptr<ProbeController>> m_managers;
    std::unique_ptr<TerminalController> m_term;
    // Declared after the style model and the controller, so it is destroyed before them: the QML
    // objects go while the models they are bound to still exist.
    QmlHarness m_harness;
    std::unique_ptr<QtMessageCapture> m_capture;
    // Owned by the harness's engine, which create() makes its parent; it must not be deleted here.
    QQuickWindow* m_window = nullptr;
};

TEST_F(TerminalViewTest, RadioButtonsAndPagesFollowTheAvailableRadars) {
    EXPECT_TRUE(showing("disconnectPage"));
    EXPECT_EQ(eval("disconnectPage.txt").toString(), QStringLiteral("NO RADAR CONNECTED"));
    EXPECT_FALSE(eval("commandInput.enabled").toBool());
    EXPECT_FALSE(eval("tabIndicator.visible").toBool());

    connectSlot(1);
    // The second radar to connect does not take over the choice: slot 1 stays shown and checked.
    // Titles count from 1, so slot 1 reads "Command 2".
    connectSlot(2);
    EXPECT_TRUE(showing("pages[1]"));
    EXPECT_EQ(page(1), QStringLiteral("Command 2"));
    EXPECT_TRUE(eval("commandInput.enabled").toBool());
    EXPECT_TRUE(eval("tabBar.enabled && tabIndicator.visible").toBool());
    EXPECT_EQ((QList<bool>{radioEnabled(0), radioEnabled(1), radioEnabled(2), radioEnabled(3)}),
              (QList<bool>{false, true, true, false}));
    EXPECT_TRUE(radioChecked(1));

    // The Brenvo slot can be looked at, but nothing can be typed for it.
    clickRadio(2);
    EXPECT_TRUE(showing("pages[2]"));
    EXPECT_EQ(page(2), QStringLiteral("Command 3 (not available for Brenvo)"));
    EXPECT_FALSE(eval("commandInput.enabled").toBool());
    // The model regards the Brenvo slot as selected like any other; only the command line is
    // closed for it.
    EXPECT_EQ(m_term->m_model.radarState(2), GuiMgrTerminalModel::SELECTED);
    EXPECT_FALSE(radioChecked(1));

    // Clicking the chosen button again asks for nothing.
    QSignalSpy selected(&m_term->m_model, &GuiMgrTerminalModel::termRadarSelect);
    clickRadio(2);
    EXPECT_EQ(selected.size(), 0);

    clickRadio(1);
    clickRadio(1); // the chosen one again: typing goes on in the command line
    EXPECT_TRUE(eval("commandInput.enabled && commandInput.activeFocus").toBool());
    from(2, RadarMgrDisconnectInd());
    EXPECT_FALSE(radioEnabled(2));
    EXPECT_FALSE(radioChecked(2));

    // When the last radar goes, the disconnected page returns and the slot pages keep their text.
    type(QStringLiteral("GET:IDN"));
    from(1, RadarMgrDisconnectInd());
    EXPECT_TRUE(showing("disconnectPage"));
    EXPECT_TRUE(eval("disconnectPage.visible && !pages[1].visible").toBool());
    EXPECT_FALSE(eval("commandInput.enabled || tabBar.enabled || tabIndicator.visible").toBool());
    connectSlot(1);
    // The text is the same as before the disconnection: the title is not added again and the typed
    // command is still there.
    EXPECT_EQ(page(1), QStringLiteral("Command 2\n> GET:IDN"));
}

TEST_F(TerminalViewTest, TypedCommandsRepliesAndTheHistoryKeys) {
    connectSlot(1);
    connectSlot(3);
    type(QStringLiteral("GET:VERSIONS"));
    EXPECT_EQ(commands(1), QStringList{"GET:VERSIONS"});
    // Return empties the command line once the command is sent.
    EXPECT_EQ(input(), QString());
    // The reply lands on the page of the radar that was asked, even once another one is chosen.
    clickRadio(3);
    reply(1, {"FW 1.2", "FPGA 3.4"});
    EXPECT_EQ(page(1), QStringLiteral("Command 2\n> GET:VERSIONS\n> FW 1.2\n> FPGA 3.4"));
    EXPECT_EQ(page(3), QStringLiteral("Command 4"));

    // A typed password is sent as typed but never shown, neither on the page nor when recalled.
    const QString login = QStringLiteral("LOGIN ") + m_password;
    type(login);
    EXPECT_EQ(commands(3), QStringList{login});
    EXPECT_EQ(page(3), QStringLiteral("Command 4\n> LOGIN ****"));

    key(Qt::Key_Up);
    EXPECT_EQ(input(), QStringLiteral("LOGIN ****"));
    // The history is shared by the radars: this entry was typed for slot 1 and is recalled while
    // slot 3 is chosen.
    key(Qt::Key_Up);
    EXPECT_EQ(input(), QStringLiteral("GET:VERSIONS"));
    key(Qt::Key_Up); // the oldest entry stays
    EXPECT_EQ(input(), QStringLiteral("GET:VERSIONS"));
    key(Qt::Key_Down);
    EXPECT_EQ(input(), QStringLiteral("LOGIN ****"));
    // One step down from the newest entry leaves the history and gives an empty line.
    key(Qt::Key_Down);
    EXPECT_EQ(input(), QString());

    // An empty line is shown as a prompt and sends nothing.
    type(QString());
    EXPECT_EQ(page(3), QStringLiteral("Command 4\n> LOGIN ****\n> "));
    // The one command is still the login, so the empty line has added no request.
    EXPECT_EQ(commands(3).size(), 1);
}

TEST_F(TerminalViewTest, APageKeepsExactlyTheNewest150000Characters) {
    connectSlot(0);
    const QString line(999, QLatin1Char('x'));
    for (int i = 0; i < 160; ++i) {
        // Each output is 1000 characters and gets "\n> " in front, making 1003. With the 9 of the
        // title, 160 of them come to 160489, so the oldest 10489 characters have to go: the title,
        // ten lines and part of the eleventh.
        emit m_term->m_model.termOutputRsp(line + QString::number(i % 10), 0);
    }
    // Output for a slot that is not shown waits on its own page; an index outside 0 to 3 goes nowhere.
    emit m_term->m_model.termOutputRsp(QStringLiteral("late"), 3);
    // This must not cause a QML error either, as TearDown would report the message.
    emit m_term->m_model.termOutputRsp(QStringLiteral("lost"), 4);
    const QString text = page(0);
    EXPECT_EQ(text.size(), 150000);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n> ") + line + QStringLiteral("9")));
    EXPECT_FALSE(text.startsWith(QStringLiteral("Command 1")));
    EXPECT_EQ(page(3), QStringLiteral("Command 4\n> late"));
    // The cursor stands at the very end of the shortened text, after the newest output.
    EXPECT_EQ(eval("pages[0].txtAreaId.cursorPosition").toInt(), 150000);
}

TEST_F(TerminalViewTest, ClosingTheWindowIsToldAndTheConsoleButtonBringsItBackAsItWas) {
    connectSlot(1);
    type(QStringLiteral("GET:IDN"));
    m_window->close();
    // The controller learns of the closing through its state chart, which may take a moment, so
    // the state is waited for.
    EXPECT_TRUE(waitFor([&] { return m_term->m_chart.isActive(QStringLiteral("closed")); }));
    EXPECT_FALSE(m_window->isVisible());

    m_term->raise(QStringLiteral("TermBtnClicked"));
    EXPECT_TRUE(waitFor([&] { return m_window->isVisible(); }));
    // Closing only hid the window: the same object comes back, with its page text kept.
    EXPECT_EQ(page(1), QStringLiteral("Command 2\n> GET:IDN"));
}

} // namespace
