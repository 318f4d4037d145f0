/*
 * Runs the real main window against the GUI manager and its model and checks what the operator
 * would see in the side panel, the shared dialog and the toolbar. The tests drive the window by
 * emitting model signals, merging alerts or raising button events, and read the result back
 * through QML expressions evaluated in the window's scope. A model signal takes effect before emit
 * returns, so most of those results are read straight away, while results that pass through the
 * event system or the window platform are waited for. The toolbar tests build on the main window
 * fixture and first swap the audio output for a player that records what it is told to play.
 */
#include "common/Platform.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "events/GuiMgrDialogReq.h"
#include "models/maptracks/MapModelTypes.h"
#include "views/MainWindowFixture.h"
#include "views/QmlTestSupport.h"

#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>

namespace {

using namespace kelda;
using namespace kelda::test;

// These values go into the dialog request as a plain int and are compared with the standardButtons
// the dialog reports, so they must agree with the button values QML uses.
constexpr int OK = 0x400;
constexpr int ABORT = 0x40000;
// Both bits together: 0x400 | 0x40000 = 0x40400.
constexpr int OK_ABORT = 0x40400;

// The main window with the side panel open. Slot 2 is ticked in the configuration, and the program's
// folder has a blank and a '#' in its name.
class MainWindowTest : public MainWindowFixture {
protected:
    // Extends the base set-up by waiting for the side panel, so that a test body can read and
    // drive its controls from the first line.
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A failed ASSERT in the base returns from the base's SetUp alone. Without this check the
        // wait below would evaluate expressions on a window that may not have been created.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(waitFor([&] { return eval("sidePanel.drawer.opened").toBool(); }));
    }

    // Changes the configuration the window comes up with. Radars are counted from 0 here and from
    // 1 in the panel, so radars[1] is the box radarSelect2, and the start-up test expects {false,
    // true, false, false}.
    void configure(Config& config) override {
        config.radars[1].general.selected = true;
        m_gui.getModel().setAppDirectory(QStringLiteral("/opt/radar apps#2/bin"));
    }

    // An expression in the scope of `scope`'s own file, by default the main window's.
    QVariant eval(const char* expression, QObject* scope = nullptr) {
        // With no scope given the expression sees the main window's ids, such as sidePanel,
        // toolbar and configError. A property that cannot be read gives an invalid variant, which
        // toBool, toInt and toString turn into false, 0 and an empty string.
        return evalIn(scope ? scope : m_window, expression);
    }

    // Sends a dialog request as another manager would and waits until the main window has handled it.
    void requestDialog(const QString& title, const QString& message, int buttons) {
        // The spy has to exist before the request is sent, or a signal emitted early would be
        // missed. It is new for each call, so the count of 1 below stands for this request alone,
        // however many came before.
        QSignalSpy shown(&m_model, &GuiMgrModel::displayDialog);
        GuiMgrDialogReq request(title, message, buttons);
        request.setReceiver(QStringLiteral("GuiMgr"));
        m_sysMgr.send(request);
        // An ASSERT in this helper ends the helper, not the test that called it; the caller goes
        // on with the failure recorded.
        ASSERT_TRUE(waitFor([&] { return shown.count() == 1; }));
        ASSERT_TRUE(eval("configError.dialog.visible").toBool());
    }

    // A property of the item named `objectName` inside the toolbar.
    QVariant toolbarItem(const char* objectName, const char* property) {
        // A missing toolbar or item is recorded as a failure that does not stop the test, and the
        // caller gets an invalid variant instead of a null pointer to follow.
        auto* toolbar = eval("toolbar").value<QObject*>();
        QObject* item = toolbar ? toolbar->findChild<QObject*>(QString::fromLatin1(objectName)) : nullptr;
        EXPECT_NE(item, nullptr) << objectName;
        return item ? item->property(property) : QVariant();
    }
};

// Reads the state before anything is connected: Connect can be pressed, Start cannot, and the
// ticks come from the configuration written in configure().
TEST_F(MainWindowTest, ComesUpWithTitleClockAndTheSidePanelOpenInDisconnectedMode) {
    EXPECT_EQ(m_window->title(), QStringLiteral("Opalin - Vidara 5.2.2"));
    EXPECT_EQ(eval("sidePanel.settings.connectButtonId.buttonTextId.text").toString(),
              QStringLiteral("Connect"));
    EXPECT_EQ(eval("sidePanel.settings.connectButtonId.enableButton"), true);
    EXPECT_EQ(eval("sidePanel.settings.startStopButtonId.buttonTextId.text").toString(),
              QStringLiteral("Start"));
    EXPECT_EQ(eval("sidePanel.settings.startStopButtonId.enableButton"), false);
    // The configured selection is ticked; the others are not.
    EXPECT_EQ(eval("[1, 2, 3, 4].map(function (n) { return sidePanel.settings['radarSelect' + "
                   "n].checkboxId.checked })")
                  .toList(),
              (QVariantList{false, true, false, false}));
    // Just the fixed beginning is compared, because the amount after it depends on the machine the
    // test runs on.
    EXPECT_TRUE(eval("sidePanel.settings.storageTextId.text")
                    .toString()
                    .startsWith(QStringLiteral("Storage Available: ")));
    // The clock is checked by its shape, for example 2024-05-01T10:15:00Z, since its value differs
    // from run to run. The anchors at both ends reject an empty text or one with anything added.
    static const QRegularExpression utc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    EXPECT_TRUE(waitFor([&] { return utc.match(eval("toolbar.dateString").toString()).hasMatch(); }))
        << eval("toolbar.dateString").toString().toStdString();
}

TEST_F(MainWindowTest, ClosingTheWindowKeepsItOpenAndAsksForTheOrderedShutDown) {
    // The window must refuse the close event and ask for the shut-down instead. Visibility is read
    // once the request has arrived, when the close has certainly been dealt with; a window that
    // accepted it would be hidden by then.
    m_window->close();
    EXPECT_TRUE(waitFor([&] { return received().contains(QStringLiteral("SysMgrResetReq")); }));
    EXPECT_TRUE(m_window->isVisible());
}

// Three requests arrive while the dialog is open. The title follows the later requests, the
// message sent twice appears once, and the texts are joined by a line break. The buttons stay at
// OK_ABORT although the later two ask for OK alone, so a later, milder message cannot take the
// Abort choice away.
TEST_F(MainWindowTest, DialogRequestsShareOneDialogThatKeepsItsFirstButtons) {
    requestDialog(QStringLiteral("Config Error"), QStringLiteral("Invalid radar configuration file."),
                  OK_ABORT);
    requestDialog(QStringLiteral("Radar Config Warning"),
                  QStringLiteral("Recording folder\n/x\nis not accessible."), OK);
    requestDialog(QStringLiteral("Radar Config Warning"), QStringLiteral("Invalid radar configuration file."),
                  OK);
    EXPECT_EQ(eval("configError.dialogTitle").toString(), QStringLiteral("Radar Config Warning"));
    EXPECT_EQ(eval("configError.dialogText"),
              QStringLiteral("Invalid radar configuration file.\nRecording folder\n/x\nis not accessible."));
    EXPECT_EQ(eval("configError.standardButtons").toInt(), OK_ABORT);

    // Once closed, the next request starts afresh.
    eval("configError.dialog.click(StandardButton.Ok)");
    // The next request must not be sent before the dialog is seen closed, or it would be added to
    // the text still showing and the checks for a fresh start would fail.
    ASSERT_TRUE(waitFor([&] { return !eval("configError.dialog.visible").toBool(); }));
    requestDialog(QStringLiteral("Notice"), QStringLiteral("Something to know."), OK);
    EXPECT_EQ(eval("configError.dialogText").toString(), QStringLiteral("Something to know."));
    EXPECT_EQ(eval("configError.standardButtons").toInt(), OK);
}

// Goes through the three ways out of the dialog in turn. The two that must not shut the program
// down come first, because the record of received requests is searched as a whole and Abort puts
// SysMgrResetReq into it.
TEST_F(MainWindowTest, OkOrTheCloseBoxOnlyCloseTheDialogAndAbortAfterStartUpLeadsToTheOrderedShutDown) {
    auto* dialog = eval("configError").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    // The two signals are named by their text with SIGNAL, as the dialog is held as a plain
    // QObject and has no C++ class here whose member could be pointed to.
    QSignalSpy closedByBox(dialog, SIGNAL(xButtonClicked()));
    QSignalSpy accepted(dialog, SIGNAL(acceptedButtonClicked()));

    requestDialog(QStringLiteral("Config Error"), QStringLiteral("Failed to backup configuration files."),
                  OK_ABORT);
    eval("configError.dialog.click(StandardButton.Ok)");
    // Lets pending events run first, so that a close wrongly reported as the close box would
    // already be counted when the zero is checked.
    settle();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(closedByBox.count(), 0);

    // Hidden without a button, as the window's close box does.
    requestDialog(QStringLiteral("Config Error"), QStringLiteral("Failed to backup configuration files."),
                  OK_ABORT);
    eval("configError.dialog.visible = false");
    EXPECT_TRUE(waitFor([&] { return closedByBox.count() == 1; }));
    // Covers both the Ok before and the close box just now: neither has led to the shut-down.
    EXPECT_FALSE(received().contains(QStringLiteral("SysMgrResetReq")));

    requestDialog(QStringLiteral("Config Error"), QStringLiteral("Failed to backup configuration files."),
                  OK_ABORT);
    // Ties the constant used in the requests to QML's own value. If they differed, the click below
    // would be for a button the dialog was never asked to show.
    ASSERT_EQ(eval("StandardButton.Abort").toInt(), ABORT);
    eval("configError.dialog.click(StandardButton.Abort)");
    EXPECT_TRUE(waitFor([&] { return received().contains(QStringLiteral("SysMgrResetReq")); }));
    // Still the one from the close box: Abort hides the dialog as well but must not be taken for
    // it.
    EXPECT_EQ(closedByBox.count(), 1);
}

// Walks the panel through a session in one test: connecting, lamps, errors, scanning, the start
// button and closing. The steps build on each other; the Connect button disabled at the start, for
// instance, is what the error step later enables again.
TEST_F(MainWindowTest, TheSidePanelFollowsTheLiveScanSignals) {
    // Items are numbered from 1 and the model's signals from 0, so slot index 0 is read with
    // lamp(1). The byte array made by toLatin1 lives to the end of the full expression, which
    // keeps the character pointer passed to eval valid during the call.
    const auto lamp = [&](int n) {
        return eval(QStringLiteral("sidePanel.settings.radarStatus%1.indicatorColor").arg(n).toLatin1())
            .value<QColor>();
    };
    const auto enlarged = [&](int n) {
        return eval(QStringLiteral("sidePanel.settings.radarStatus%1.enlarged").arg(n).toLatin1()).toBool();
    };
    // The scan indicator is a separate item from the status lamp above, so the two can show
    // different colours for the same radar.
    const auto scan = [&](int n) {
        return eval(QStringLiteral("sidePanel.settings.radarIndicator%1.color").arg(n).toLatin1())
            .value<QColor>();
    };
    const QColor black(Qt::black);
    // The named colour "green" is #008000 while Qt::green is #00ff00. Colours are compared
    // exactly, so the name is needed here.
    const QColor green(QStringLiteral("green"));
    const QColor yellow(Qt::yellow);
    const QColor red(Qt::red);

    // After the click the button already reads Disconnect but stays disabled, and the radar
    // selection is locked with its labels greyed.
    emit m_model.displayConnectBtnClickedMode(true);
    EXPECT_EQ(eval("sidePanel.settings.connectButtonId.buttonTextId.text").toString(),
              QStringLiteral("Disconnect"));
    EXPECT_EQ(eval("sidePanel.settings.connectButtonId.enableButton"), false);
    EXPECT_EQ(eval("sidePanel.settings.radarSelect1.checkboxId.enabled"), false);
    EXPECT_EQ(eval("sidePanel.settings.radarText4.color").value<QColor>(), QColor(QStringLiteral("#909090")));

    // One step of the sequence below: the slot counted from 0, the status sent to it, and how its
    // lamp must look afterwards.
    struct Lamp {
        int index;
        GuiMgrModel::IndicatorStatus status;
        QColor colour;
        bool enlarged;
    };
    // The order matters. Slot 1 first loses data and then returns to normal, which shows that the
    // enlargement is taken back and not just set; slot 0 goes from green to black in the same way.
    for (const Lamp& c :
         {Lamp{0, GuiMgrModel::CONNECTED_NORMAL, green, false},
          Lamp{1, GuiMgrModel::CONNECTED_DATA_LOST, yellow, true},
          Lamp{1, GuiMgrModel::CONNECTED_NORMAL, green, false}, Lamp{2, GuiMgrModel::FAIL, red, false},
          Lamp{0, GuiMgrModel::DISCONNECTED, black, false}}) {
        emit m_model.radarBtnIndicator(c.index, c.status);
        EXPECT_EQ(lamp(c.index + 1), c.colour) << c.index << " " << c.status;
        EXPECT_EQ(enlarged(c.index + 1), c.enlarged) << c.index << " " << c.status;
    }
    // A slot index out of range changes nothing.
    const QList<QColor> lampsBefore = {lamp(1), lamp(2), lamp(3), lamp(4)};
    // Lamps and scan indicators are both recorded, since the signals below address both kinds of
    // item.
    const QList<QColor> scansBefore = {scan(1), scan(2), scan(3), scan(4)};
    // 4 and -1 lie just outside the valid slots 0 to 3 on either side. FAIL and SCANNING would
    // change the colour of a slot reached by mistake.
    emit m_model.radarBtnIndicator(4, GuiMgrModel::FAIL);
    emit m_model.radarBtnIndicator(-1, GuiMgrModel::CONNECTED_NORMAL);
    emit m_model.scanIndicatorOn(4, GuiMgrModel::SCANNING);
    emit m_model.displayConnectErrorMode(7);
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    EXPECT_EQ((QList<QColor>{lamp(1), lamp(2), lamp(3), lamp(4)}), lampsBefore);
    EXPECT_EQ((QList<QColor>{scan(1), scan(2), scan(3), scan(4)}), scansBefore);

    // A valid index 3 turns the fourth lamp red, and the Connect button, disabled since the click,
    // can be pressed again.
    emit m_model.displayConnectErrorMode(3);
    EXPECT_EQ(lamp(4), red);
    EXPECT_EQ(eval("sidePanel.settings.connectButtonId.enableButton"), true);

    emit m_model.scanIndicatorOn(0, GuiMgrModel::SCANNING);
    emit m_model.scanIndicatorOn(1, GuiMgrModel::FAIL);
    EXPECT_EQ(scan(1), green);
    EXPECT_EQ(scan(2), red);
    // Slot 0 was green two lines up, so black here shows that the indicator is switched off again
    // and not merely left at its starting colour.
    emit m_model.scanIndicatorOn(0, GuiMgrModel::NOT_SCANNING);
    EXPECT_EQ(scan(1), black);

    // The picture's address is built from the name in each pair, so ACTIVE must give
    // qrc:/icons/RadarActive.png.
    for (const auto& [status, icon] :
         {std::pair{GuiMgrModel::ACTIVE, "RadarActive"}, std::pair{GuiMgrModel::CONNECTED, "RadarConnected"},
          std::pair{GuiMgrModel::OFF, "RadarOff"}}) {
        emit m_model.scanImage(status);
        EXPECT_EQ(eval("sidePanel.settings.connectionImageId.source").toUrl(),
                  QUrl(QStringLiteral("qrc:/icons/%1.png").arg(QLatin1String(icon))));
    }

    // Label and enabled state come from two separate arguments: the status picks Stop or Start,
    // the flag decides whether the button can be pressed.
    emit m_model.enableStartBtn(true, GuiMgrModel::STOP);
    EXPECT_EQ(eval("sidePanel.settings.startStopButtonId.buttonTextId.text").toString(),
              QStringLiteral("Stop"));
    EXPECT_EQ(eval("sidePanel.settings.startStopButtonId.enableButton"), true);
    emit m_model.enableStartBtn(false, GuiMgrModel::START);
    EXPECT_EQ(eval("sidePanel.settings.startStopButtonId.buttonTextId.text").toString(),
              QStringLiteral("Start"));
    EXPECT_EQ(eval("sidePanel.settings.startStopButtonId.enableButton"), false);

    emit m_model.closeSidebar();
    // Closing the drawer takes time, so its disappearance is waited for.
    EXPECT_TRUE(waitFor([&] { return !eval("sidePanel.drawer.visible").toBool(); }));
}

TEST_F(MainWindowTest, SidePanelSettingsTickRadarsAndShowRecordingState) {
    // The list adds ticks and does not clear those already there. Slots 0 and 2 are ticked now,
    // slot 1 keeps its tick from the configuration, and 7 is out of range and ignored, giving
    // {true, true, true, false}.
    emit m_model.guiInitRadarButtons({0, 2, 7});
    EXPECT_EQ(eval("[1, 2, 3, 4].map(function (n) { return sidePanel.settings['radarSelect' + "
                   "n].checkboxId.checked })")
                  .toList(),
              (QVariantList{true, true, true, false}));

    emit m_model.guiSetMasterRecord();
    // The first argument enables the box and the second clears its tick. So (false, false)
    // disables it and keeps the tick set just before, while (false, true) clears it.
    emit m_model.guiEnableMasterRecord(false, false);
    EXPECT_EQ(eval("sidePanel.settings.masterRecordId.checkboxId.checked"), true);
    EXPECT_EQ(eval("sidePanel.settings.masterRecordId.checkboxId.enabled"), false);
    emit m_model.guiEnableMasterRecord(false, true);
    EXPECT_EQ(eval("sidePanel.settings.masterRecordId.checkboxId.checked"), false);
    emit m_model.guiEnableMasterRecord(true, true);
    EXPECT_EQ(eval("sidePanel.settings.masterRecordId.checkboxId.enabled"), true);

    // The leading underscore is dropped for display. Disabling the field afterwards leaves its
    // text in place.
    emit m_model.displayRecTimestamp(QStringLiteral("_2024-05-01T101500"));
    EXPECT_EQ(eval("sidePanel.settings.recTimestampId.textFieldId.text"),
              QStringLiteral("2024-05-01T101500"));
    EXPECT_EQ(eval("sidePanel.settings.recTimestampId.fieldEnabled"), true);
    emit m_model.disableRecTimestamp();
    EXPECT_EQ(eval("sidePanel.settings.recTimestampId.fieldEnabled"), false);
    EXPECT_EQ(eval("sidePanel.settings.recTimestampId.textFieldId.text"),
              QStringLiteral("2024-05-01T101500"));

    emit m_model.updateStorageInfo(QStringLiteral("12.5 GB / 100 GB"));
    EXPECT_EQ(eval("sidePanel.settings.storageTextId.text"),
              QStringLiteral("Storage Available: 12.5 GB / 100 GB"));

    // Disabled first and then enabled, so that the second check cannot pass on the state the
    // button started with.
    emit m_model.disablePlaybackTab();
    EXPECT_EQ(eval("sidePanel.settings.playbackTabButtonId.enabled"), false);
    emit m_model.enablePlaybackTab();
    EXPECT_EQ(eval("sidePanel.settings.playbackTabButtonId.enabled"), true);
}

// The recording tab, which nothing opens yet, loads and centres its title.
TEST_F(MainWindowTest, TheRecordingTabLoadsAndCentresItsTitle) {
    // The tab is created by itself with a fixed size, so the middle its title must reach is known:
    // 400 / 2 = 200 and 300 / 2 = 150.
    QObject* tab = m_harness.create("import QtQuick 2.11\nCorvTabRecording { width: 400; height: 300 }");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(eval("title.text", tab).toString(), QStringLiteral("Recording View"));
    EXPECT_EQ(eval("title.textFormat", tab).toInt(), int(Qt::PlainText));
    // Maps the middle of the title, not its corner, so the result does not depend on how wide the
    // font makes the text. The tolerance of one unit below leaves room for rounding.
    const QPointF centre = eval("title.mapToItem(null, title.width / 2, title.height / 2)", tab).toPointF();
    EXPECT_NEAR(centre.x(), 200.0, 1.0);
    EXPECT_NEAR(centre.y(), 150.0, 1.0);
}

// The toolbar with a player of the test's own in place of the audio output.
class ToolbarTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Offers what the toolbar needs from a player: a state, a source, play and stop. play()
        // notes the source set at that moment, so the list shows which sounds were started and in
        // which order.
        m_player = m_harness.create(R"(
            import QtQml 2.15
            QtObject {
                property int playbackState: 0 // stopped; 1 playing
                property url source
                property var played: []
                function play() { playbackState = 1; played.push(source.toString()) }
                function stop() { playbackState = 0 }
            })");
        ASSERT_NE(m_player, nullptr);
        m_toolbar = eval("toolbar").value<QObject*>();
        ASSERT_NE(m_toolbar, nullptr);
        // Put in place before the test body raises its first alert, so that no sound is missing
        // from the recorded list.
        m_toolbar->setProperty("player", QVariant::fromValue(m_player));
    }

    // Each start of a sound adds an entry, repeats included, so the length of the list also tells
    // whether a sound was restarted.
    QStringList played() { return m_player->property("played").toStringList(); }
    bool playing() { return m_player->property("playbackState").toInt() == 1; }

    QObject* m_player = nullptr;
    QObject* m_toolbar = nullptr;
};

const QString WARNING_SOUND = QStringLiteral("qrc:/sounds/LinuxAlertWarning");
const QString ERROR_SOUND = QStringLiteral("qrc:/sounds/LinuxAlertError");

// The third argument of mergeRadarAlerts holds a slot's errors and the fourth its warnings, and a
// call replaces what that slot had reported before. The toolbar shows all slots together: when
// slot 2 is emptied, the warning of slot 0 is still there and decides the sound.
TEST_F(ToolbarTest, AlertsSetTitleIconAndSoundAndOpenTheWindowOnlyOnTheFirstAlert) {
    m_model.mergeRadarAlerts(0, false, QString(), QStringLiteral("R1 warm"));
    EXPECT_EQ(eval("toolbar.alertWindow.title").toString(), QStringLiteral("System Warning"));
    EXPECT_EQ(eval("toolbar.alertWindow.warningText").toString(), QStringLiteral("R1 warm"));
    EXPECT_TRUE(eval("toolbar.alertWindow.visible").toBool());
    EXPECT_TRUE(toolbarItem("alertStatusButton", "buttonIcon")
                    .toString()
                    .endsWith(QLatin1String("CbitWarningIcon.png")));
    EXPECT_EQ(played(), QStringList{WARNING_SOUND});
    // Hidden here so that the check after the next alert can tell a window that stayed closed from
    // one that opened a second time.
    eval("toolbar.alertWindow.hide()");

    // An error replaces the warning sound; the window does not open again by itself.
    m_model.mergeRadarAlerts(2, false, QStringLiteral("R3 broken"), QString());
    EXPECT_EQ(eval("toolbar.alertWindow.title").toString(), QStringLiteral("System Error"));
    EXPECT_EQ(eval("toolbar.alertWindow.errorText").toString(), QStringLiteral("R3 broken"));
    EXPECT_FALSE(eval("toolbar.alertWindow.visible").toBool());
    EXPECT_TRUE(toolbarItem("alertStatusButton", "buttonIcon")
                    .toString()
                    .endsWith(QLatin1String("CbitErrorIcon.png")));
    EXPECT_EQ(played(), (QStringList{WARNING_SOUND, ERROR_SOUND}));

    // Once no error remains the warning sound comes back; a fault with warnings only is a "System Fault"
    // and does not restart the sound already playing.
    m_model.mergeRadarAlerts(2, false, QString(), QString());
    EXPECT_EQ(played(), (QStringList{WARNING_SOUND, ERROR_SOUND, WARNING_SOUND}));
    m_model.mergeRadarAlerts(0, true, QString(), QStringLiteral("R1 warm"));
    EXPECT_EQ(eval("toolbar.alertWindow.title").toString(), QStringLiteral("System Fault"));
    EXPECT_TRUE(toolbarItem("alertStatusButton", "buttonIcon")
                    .toString()
                    .endsWith(QLatin1String("CbitWarningIcon.png")));
    // Three entries as before, although the title changed to System Fault: the warning sound was
    // left running and not started anew.
    EXPECT_EQ(played().size(), 3);
    EXPECT_TRUE(playing());

    // No alert left: OK icon, texts back to their defaults, silence.
    m_model.mergeRadarAlerts(0, false, QString(), QString());
    EXPECT_EQ(eval("toolbar.alertWindow.title").toString(), QStringLiteral("No Alerts"));
    EXPECT_EQ(eval("toolbar.alertWindow.errorText").toString(), QStringLiteral("No errors"));
    EXPECT_EQ(eval("toolbar.alertWindow.warningText").toString(), QStringLiteral("No warnings"));
    EXPECT_TRUE(
        toolbarItem("alertStatusButton", "buttonIcon").toString().endsWith(QLatin1String("CbitOkIcon.png")));
    EXPECT_FALSE(playing());
}

// The window grows with its texts up to the screen's height, then scrolls them, and shrinks again
// when they go. Slot 0 keeps its two short lines throughout, while slot 1 brings the flood and
// takes it away.
TEST_F(ToolbarTest, AFloodOfAlertsScrollsInAWindowThatStaysOnTheScreenWithItsButtons) {
    auto* window = qobject_cast<QQuickWindow*>(eval("toolbar.alertWindow").value<QObject*>());
    ASSERT_NE(window, nullptr);
    auto* texts = window->findChild<QQuickItem*>(QStringLiteral("alertTexts"));
    auto* ok = window->findChild<QQuickItem*>(QStringLiteral("alertOkButton"));
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(ok, nullptr);
    // Half a unit of slack keeps a rounding difference between the two heights from counting as
    // something to scroll.
    const auto scrolls = [&] { return texts->property("contentHeight").toDouble() > texts->height() + 0.5; };
    // The window's content follows its size once the platform has resized it.
    const auto laidOut = [&] { return window->contentItem()->height() == window->height(); };

    // A few lines: the window fits its texts, nothing to scroll.
    m_model.mergeRadarAlerts(0, false, QStringLiteral("R1 broken"), QStringLiteral("R1 warm"));
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return laidOut() && !scrolls(); }));
    // The reference for both later comparisons: the flood must make the window taller than this,
    // and clearing it must bring back exactly this height.
    const int fewLines = window->height();

    QStringList lines;
    // Makes 600 lines spread over four radar names; i = 5, for example, gives "R2 error 5".
    for (int i = 0; i < 600; ++i) {
        lines << QStringLiteral("R%1 error %2").arg(i % 4 + 1).arg(i);
    }
    m_model.mergeRadarAlerts(1, false, lines.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
    // The three conditions must hold in the same moment. The window's height changes before its
    // content follows, so measuring as soon as it has grown could still see the old layout.
    ASSERT_TRUE(waitFor([&] { return window->height() > fewLines && laidOut() && scrolls(); }));
    const int available = window->screen()->availableGeometry().height();
    EXPECT_LE(window->height(), available);
    // The minimum height is bounded as well, since a larger one would force the window beyond the
    // screen whatever height it was given.
    EXPECT_LE(window->minimumHeight(), available);
    // Maps the lower edge of the OK button into window coordinates; it must lie inside the window,
    // or the button could not be fully seen.
    EXPECT_LE(ok->mapToScene(QPointF(0, ok->height())).y(), window->height());

    m_model.mergeRadarAlerts(1, false, QString(), QString());
    EXPECT_TRUE(waitFor([&] { return window->height() == fewLines && laidOut() && !scrolls(); }));
}

// Three errors are reported but just two sounds are started: the one before muting and the one
// after unmuting. The error that arrives in between is added to the text in silence.
TEST_F(ToolbarTest, MutingSilencesAtOnceAndUnmutingWaitsForTheNextAlert) {
    m_model.mergeRadarAlerts(1, false, QStringLiteral("R2 broken"), QString());
    ASSERT_TRUE(playing());
    m_gui.raise(QStringLiteral("AlertMuteBtnClicked"));
    ASSERT_TRUE(waitFor([&] { return !playing(); }));
    EXPECT_TRUE(
        toolbarItem("soundButton", "buttonIcon").toString().endsWith(QLatin1String("SpeakerMutedIcon.png")));
    EXPECT_EQ(eval("toolbar.alertWindow.muteButtonLabel").toString(), QStringLiteral("Unmute Sound"));

    m_model.mergeRadarAlerts(3, false, QStringLiteral("R4 broken"), QString());
    EXPECT_EQ(eval("toolbar.alertWindow.errorText").toString(), QStringLiteral("R2 broken\nR4 broken"));
    EXPECT_FALSE(playing());

    m_gui.raise(QStringLiteral("AlertMuteBtnClicked"));
    // Unmuting makes no sound to wait for, so the label is what shows that the click has been
    // handled. Without this wait the silence checked next would prove nothing.
    ASSERT_TRUE(waitFor([&] {
        return eval("toolbar.alertWindow.muteButtonLabel").toString() == QStringLiteral("Mute Sound");
    }));
    EXPECT_FALSE(playing());
    m_model.mergeRadarAlerts(3, false, QStringLiteral("R4 still broken"), QString());
    EXPECT_TRUE(playing());
    EXPECT_EQ(played(), (QStringList{ERROR_SOUND, ERROR_SOUND}));
}

// Muting popups affects neither the sound nor the operator's own request: the status button still
// opens the window.
TEST_F(ToolbarTest, WithPopupsMutedTheFirstAlertLeavesTheWindowClosed) {
    m_gui.raise(QStringLiteral("AlertDisplayBtnClicked"));
    ASSERT_TRUE(waitFor([&] {
        return eval("toolbar.alertWindow.visualButtonLabel").toString() == QStringLiteral("Unmute Popup");
    }));
    m_model.mergeRadarAlerts(0, false, QStringLiteral("R1 broken"), QString());
    EXPECT_FALSE(eval("toolbar.alertWindow.visible").toBool());
    EXPECT_TRUE(playing());
    m_gui.raise(QStringLiteral("AlertStatusBtnClicked"));
    EXPECT_TRUE(waitFor([&] { return eval("toolbar.alertWindow.visible").toBool(); }));
}

TEST_F(ToolbarTest, StatusBlocksAreResetAndShownPerSlot) {
    // Plants a text so that the reset to ":" can be seen. Slot index 1 belongs to the properties
    // beginning with r2.
    eval("toolbar.r2StatusData = 'old'");
    emit m_model.toolbarRadarStatusTextOn(1, true);
    EXPECT_EQ(eval("toolbar.r2StatusHead").toString(), QStringLiteral("R2"));
    EXPECT_EQ(eval("toolbar.r2StatusData").toString(), QStringLiteral(":"));
    EXPECT_EQ(eval("toolbar.statusBlock(1).textsVisible"), true);
    EXPECT_EQ(eval("toolbar.statusBlock(0).textsVisible"), false);
    // Slot 4 does not exist. Once slot 1 is off again, a block still showing would have been
    // switched on by this signal.
    emit m_model.toolbarRadarStatusTextOn(4, true);
    emit m_model.toolbarRadarStatusTextOn(1, false);
    EXPECT_EQ(eval("[0, 1, 2, 3].some(function (i) { return toolbar.statusBlock(i).textsVisible })"), false);
}

TEST_F(ToolbarTest, ARadarViewsStatusFillsItsBlockAndColoursItsHeadByTheWorstCondition) {
    struct Case {
        bool tcmLock, tcmLost, sysError, sysWarning;
        const char* head;
    };
    // Each row drops the condition that decided the row above it, so the five rows together fix
    // the whole order of precedence, down to white when nothing is left.
    const Case cases[] = {
        {true, true, true, true, "#f44336"},     // a system error wins
        {true, true, false, true, "#ffa500"},    // then a warning
        {true, true, false, false, "#50c878"},   // then the TCM lock
        {false, true, false, false, "#f44336"},  // then a lost TCM
        {false, false, false, false, "#ffffff"}, // else plain
    };
    emit m_model.toolbarRadarStatusTextOn(2, true);
    for (const Case& c : cases) {
        emit m_gui.getRadarModel(2).statusData(QStringLiteral("MS2"), QStringLiteral("T:3"),
                                               QStringLiteral("9fps"), QStringLiteral("details"), c.tcmLock,
                                               c.tcmLost, c.sysError, c.sysWarning);
        EXPECT_EQ(eval("toolbar.statusBlock(2).headColor").value<QColor>(), QColor(QLatin1String(c.head)))
            << c.head;
    }
    // The texts are the same in all rows, so they are checked once after the loop. The block of
    // slot 1 must still hold its default, as the status was for slot 2.
    EXPECT_EQ(
        eval("[toolbar.r3StatusData, toolbar.r3StatusTrx, toolbar.r3StatusFps, toolbar.r3StatusTipText]")
            .toStringList(),
        (QStringList{"MS2", "T:3", "9fps", "details"}));
    EXPECT_EQ(eval("toolbar.r2StatusData").toString(), QStringLiteral(":"));
}

// In a crowded toolbar (engineering and monitor marks shown) at the default window size the status blocks
// shrink and no status text runs under an icon: a text that does not fit is cut short and its block's tool
// tip shows the whole line above the radar's details. A wide window gives each block its nominal width.
TEST_F(ToolbarTest, StatusTextsThatDoNotFitAreElidedAndShownWholeInTheToolTip) {
    emit m_model.enableEngMode();
    emit m_model.updateModeName(true);
    for (int slot = 0; slot < 4; ++slot) {
        emit m_model.toolbarRadarStatusTextOn(slot, true);
        emit m_gui.getRadarModel(slot).statusData(
            QStringLiteral(": cUAS  ("), QStringLiteral("3 of 3 trx /"), QStringLiteral("10.0 fps)"),
            QStringLiteral("Product: Talvex Radar"), false, false, false, false);
    }
    // In the windowed state the window takes the sizes set below; a maximised one is sized by the
    // platform.
    m_window->setVisibility(QWindow::Windowed);
    for (const int width : {1280, 2560}) {
        SCOPED_TRACE(width);
        m_window->resize(width, 800);
        ASSERT_TRUE(waitFor([&] { return eval("toolbar.width").toInt() == width; }));
        const double right = eval("toolbar.statusAreaRight").toDouble();
        ASSERT_GT(right, 0.0);
        // Compares two truth values: the block must have its nominal width of 220 at 2560 and a
        // different one at 1280.
        EXPECT_EQ(eval("toolbar.statusWidth").toDouble() == 220.0, width == 2560);
        for (int i = 0; i < 4; ++i) {
            const QByteArray block = "toolbar.statusBlock(" + QByteArray::number(i) + ")";
            // The block ends left of the first right-hand item and each text it shows ends within it.
            const double blockRight =
                eval((block + ".mapToItem(toolbar, " + block + ".width, 0).x").constData()).toDouble();
            EXPECT_LE(blockRight, right) << "block " << i;
            // Takes the painted width and not the item's width, because what counts is where the
            // drawn letters end. Hidden texts are left out.
            const QByteArray edges =
                block + ".texts.filter(function (t) { return t.visible })"
                        ".map(function (t) { return t.mapToItem(toolbar, t.paintedWidth, 0).x })";
            const QVariantList shown = eval(edges.constData()).toList();
            // With an empty list the loop below would check nothing and pass.
            EXPECT_GE(shown.size(), 1) << "block " << i;
            for (const QVariant& edge : shown) {
                EXPECT_LE(edge.toDouble(), blockRight + 0.5) << "block " << i;
            }
            const bool elided = eval((block + ".elided").constData()).toBool();
            // At 1280 the text must be cut short; at 2560 either result is accepted, as it depends
            // on the font. The tool tip expected next follows from the result found: for slot 0 it
            // is "R1 : cUAS  ( 3 of 3 trx / 10.0 fps)", the head and the three texts joined by
            // blanks, above the details.
            EXPECT_TRUE(elided || width == 2560) << "block " << i;
            const QString details = QStringLiteral("Product: Talvex Radar");
            EXPECT_EQ(eval((block + ".toolTipShown").constData()).toString(),
                      elided ? QStringLiteral("R%1 : cUAS  ( 3 of 3 trx / 10.0 fps)\n").arg(i + 1) + details
                             : details);
        }
    }
    // A short line is not elided, and its tool tip holds the details alone.
    emit m_gui.getRadarModel(0).statusData(QStringLiteral(": cUAS"), QString(), QString(),
                                           QStringLiteral("Product: Talvex Radar"), false, false, false,
                                           false);
    EXPECT_FALSE(eval("toolbar.statusBlock(0).elided").toBool());
    EXPECT_EQ(eval("toolbar.statusBlock(0).toolTipShown").toString(),
              QStringLiteral("Product: Talvex Radar"));
}

TEST_F(ToolbarTest, TheInformationDialogLinksTheManualBesideTheProgram) {
    m_gui.raise(QStringLiteral("InfoBtnClicked"));
    EXPECT_TRUE(waitFor([&] { return eval("toolbar.appInfoDialog.appInfo.visible").toBool(); }));
    // Spaces and '#' in the folder are escaped, so the link still reaches the file.
    EXPECT_EQ(eval("toolbar.appInfoDialog.manualUrl()"),
              QStringLiteral("file:/opt/radar%20apps%232/bin/../Documents/Vidara_User_Manual.pdf"));
}

} // namespace
