#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "models/guimgr/ConfigTableModel.h"
#include "views/MainWindowFixture.h"
#include "views/QmlTestSupport.h"
#include "views/StyleModelStandIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

using namespace kelda;
using namespace kelda::test;
using Id = GuiMgrModel::SettingsConfigId;

// The button values of the message dialog. They are bit flags: YES_NO is 0x4000 for Yes combined
// with 0x10000 for No, and the tests pass these same single values to the dialog's click().
constexpr int OK = 0x400;
constexpr int YES_NO = 0x14000;

// Types `text` as the operator would, key by key, into the focused item of `window`.
void typeText(QWindow* window, const QString& text) {
    // Each character is sent as one Latin-1 byte, so `text` must stay within Latin-1. An empty
    // text sends no key.
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

// The settings window as the operator meets it: shown from the toolbar of the main window, with the GUI
// manager in its main state.
class SettingsWindowTest : public MainWindowFixture {
protected:
    // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be asked
    // for here before m_window is used. The dialog is looked up first, then the chart event opens
    // it, and the last wait is for exposure, since simulated input needs a window that is really
    // on the screen.
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_dialog = qobject_cast<QQuickWindow*>(eval("toolbar.settingsDialog", m_window).value<QObject*>());
        ASSERT_NE(m_dialog, nullptr);
        m_gui.raise(QStringLiteral("SettingsBtnClicked"));
        ASSERT_TRUE(waitFor([&] { return m_dialog->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog));
    }

    // Values that differ from the defaults, so that a page shows what the configuration holds.
    void configure(Config& config) override {
        // The coordinates are fractions that a float holds exactly, so their six-decimal texts,
        // such as 47.500000, carry no rounding noise.
        config.fpgaVersion = QStringLiteral("B1b");
        config.dataPortEnable.track = true;
        config.dataRecordEnable.track = true;
        config.dataPortEnable.rvmap = true;
        // Counted from 1, unlike the radio buttons: radar 3 is the button at index 2.
        config.dataPortEnable.rvmapRadarNum = 3;
        config.dataPortEnable.status = true;
        config.application.radarMon = true;
        // A record flag without its port, as a hand-edited file may hold: shown, never corrected.
        config.dataRecordEnable.detection = true;
        config.wayPoints[0].label = QStringLiteral("Home");
        config.wayPoints[0].latitude = 47.5f;
        config.wayPoints[0].longitude = -122.25f;
        config.wayPoints[1].label.clear();
        config.radars[0].physical.latitude = 10.5f;
        // Radar 3 gets its own position because the copy button of way point 3 is expected to take
        // it over.
        config.radars[2].physical.latitude = 12.25f;
        config.radars[2].physical.longitude = -45.125f;
    }

    // A JavaScript expression in the scope of `scope`'s own file, by default the settings window's.
    QVariant eval(const char* expression, QObject* scope = nullptr) {
        return evalIn(scope ? scope : m_dialog, expression);
    }
    // The temporary byte array lives until the inner call has returned, so the pointer handed on
    // stays valid. Characters outside Latin-1 would be lost on the way, so expressions must not
    // contain them.
    QVariant eval(const QString& expression, QObject* scope = nullptr) {
        return eval(expression.toLatin1().constData(), scope);
    }

    // An ASSERT cannot be used in a function that returns a value, so a missing item is reported
    // here with its expression and returned as null. click() then stops on that null.
    QQuickItem* item(const char* expression, QObject* scope = nullptr) {
        auto* found = eval(expression, scope).value<QQuickItem*>();
        EXPECT_NE(found, nullptr) << expression;
        return found;
    }

    // A click of the operator on the item, in the window that shows it.
    void click(QQuickItem* target) {
        // These assertions leave only click(), not the test that called it. A hidden target is
        // refused because an event at its coordinates would go to whatever is shown there.
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        // The event goes to the item's own window rather than to m_dialog, so the same helper
        // works for the separate window of the command editor.
        QTest::mouseClick(target->window(), Qt::LeftButton, {}, centreOf(target));
        settle(20);
    }
    void click(const char* expression, QObject* scope = nullptr) { click(item(expression, scope)); }

    // The page indexes used here are 0 for the global page, 1 for playback, 2 for the radar table
    // and 3 for the way points. The button is really clicked, so the index shows that the click
    // switched the page.
    void showPage(const char* button, int index) {
        click(button);
        ASSERT_EQ(eval("pages.currentIndex").toInt(), index);
    }

    // Asks the state chart of the GUI manager by state name. Tests wait for "settingsIdle" after a
    // dialog closes, which shows that the manager has finished with it and not merely that the
    // dialog is gone.
    bool inState(const char* state) { return m_gui.getChart().isActive(QString::fromLatin1(state)); }
    // Fetches the staging configuration from the model at each call, so a check sees the current
    // one. It is const: the tests change it only through the window.
    const Config& staging() { return *m_model.getStagingConfig(); }

    // Found in SetUp and not owned by the fixture. It is also the default scope of eval(), so it
    // has to be set before an expression is evaluated without a scope.
    QQuickWindow* m_dialog = nullptr;
};

TEST_F(SettingsWindowTest, OpensFromTheToolbarWithItsPagesFilledAndWritesNothingBack) {
    EXPECT_EQ(m_dialog->title(), QStringLiteral("Configuration"));
    EXPECT_FALSE(eval("warningText.visible").toBool());
    EXPECT_EQ(eval("configFileField.textFieldId.text").toString(),
              Config::getInstance()->application.radarConfigPath);

    // Global page: the boxes, the map radar and the FPGA version as configured.
    EXPECT_EQ(eval("[globalSettings.trackRow.portBox.checkboxId.checked,"
                   " globalSettings.trackRow.recordBox.checkboxId.checked,"
                   " globalSettings.statusRow.portBox.checkboxId.checked,"
                   " globalSettings.detectionRow.portBox.checkboxId.checked,"
                   " globalSettings.rvmapRow.portBox.checkboxId.checked,"
                   " globalSettings.monitorBox.checkboxId.checked]")
                  .toList(),
              (QVariantList{true, true, true, false, true, true}));
    // The configured radar number 3 selects index 2, hence the single true in third place.
    EXPECT_EQ(eval("[0, 1, 2, 3].map(function (n) { return globalSettings.rvmapRadios.itemAt(n).checked })")
                  .toList(),
              (QVariantList{false, false, true, false}));
    // The map radar buttons stay left of the line that parts the grid from the UI modes.
    EXPECT_LE(eval("(function () { var r = globalSettings.rvmapRadios.itemAt(3);"
                   " return r.mapToItem(globalSettings, r.width, 0).x })()")
                  .toDouble(),
              eval("globalSettings.gridLine.mapToItem(globalSettings, 0, 0).x").toDouble());
    EXPECT_EQ(eval("[globalSettings.fpgaA1aRadio.checked, globalSettings.fpgaB1bRadio.checked]").toList(),
              (QVariantList{false, true}));
    EXPECT_EQ(eval("radarTable.statusPortChecked"), true);
    // The engineering rows stay hidden outside engineering mode.
    EXPECT_EQ(eval("[globalSettings.kinematicsRow.visible, globalSettings.simulationRow.visible]").toList(),
              (QVariantList{false, false}));

    showPage("waypointsButton", 3);
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(0).latitudeText.textFieldId.text").toString(),
              QStringLiteral("47.500000"));
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(0).labelText.textFieldId.text").toString(),
              QStringLiteral("Home"));
    // A way point without a label is greyed.
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(0).latitudeText.textFieldId.color").value<QColor>(),
              QColor(Qt::white));
    // configure() cleared the label of way point 2, so the row at index 1 is the grey one, while
    // the named row 0 stays white.
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(1).longitudeText.textFieldId.color").value<QColor>(),
              QColor(QStringLiteral("gray")));

    showPage("radarTableButton", 2);
    showPage("globalButton", 0);
    // Checked after visiting other pages and coming back, so that neither loading nor switching
    // pages has repaired the odd pair. The record box is checked but disabled because its port is
    // off, the staged flag is still set, and the model reports no change.
    EXPECT_EQ(eval("globalSettings.detectionRow.recordBox.checkboxId.checked"), true);
    EXPECT_EQ(eval("globalSettings.detectionRow.recordBox.checkboxId.enabled"), false);
    EXPECT_TRUE(staging().dataRecordEnable.detection);
    EXPECT_FALSE(m_model.settingsModified());
}

TEST_F(SettingsWindowTest, APortBoxRulesItsRecordBoxAndRadioButtonsWriteTheirChoice) {
    // Clearing a port clears its record box first, and both are written.
    click("globalSettings.trackRow.portBox");
    EXPECT_EQ(eval("[globalSettings.trackRow.recordBox.checkboxId.checked,"
                   " globalSettings.trackRow.recordBox.checkboxId.enabled]")
                  .toList(),
              (QVariantList{false, false}));
    EXPECT_FALSE(staging().dataPortEnable.track);
    EXPECT_FALSE(staging().dataRecordEnable.track);
    EXPECT_TRUE(m_model.settingsModified());
    // Setting it again gives the record box back, still clear.
    click("globalSettings.trackRow.portBox");
    EXPECT_EQ(eval("[globalSettings.trackRow.recordBox.checkboxId.checked,"
                   " globalSettings.trackRow.recordBox.checkboxId.enabled]")
                  .toList(),
              (QVariantList{false, true}));
    EXPECT_TRUE(staging().dataPortEnable.track);
    EXPECT_FALSE(staging().dataRecordEnable.track);
    // Possible only now: the box was disabled until the port box was set again above.
    click("globalSettings.trackRow.recordBox");
    EXPECT_TRUE(staging().dataRecordEnable.track);

    // The map radar can be chosen only while the RV map port is on.
    click("globalSettings.rvmapRow.portBox");
    EXPECT_EQ(eval("[0, 1, 2, 3].map(function (n) { return globalSettings.rvmapRadios.itemAt(n).enabled })")
                  .toList(),
              (QVariantList{false, false, false, false}));
    EXPECT_FALSE(staging().dataPortEnable.rvmap);
    click("globalSettings.rvmapRow.portBox");
    // The button at index 1 must stage radar number 2. The buttons exclude each other, so the one
    // at index 2, chosen by configure(), has to go out.
    click("globalSettings.rvmapRadios.itemAt(1)");
    EXPECT_EQ(staging().dataPortEnable.rvmapRadarNum, 2);
    EXPECT_EQ(eval("globalSettings.rvmapRadios.itemAt(2).checked"), false);

    // The spy must exist before the click, or the signal would be missed. The text form of SIGNAL
    // is used because a signal declared in QML has no C++ member function to point to.
    QSignalSpy fpga(item("globalSettings"), SIGNAL(fpgaVersionSelect(QString)));
    click("globalSettings.fpgaA1aRadio");
    EXPECT_EQ(staging().fpgaVersion, QStringLiteral("A1a"));
    ASSERT_EQ(fpga.count(), 1);
    EXPECT_EQ(fpga[0][0].toString(), QStringLiteral("A1a"));

    // The status port tells the radar table whether the radars report their sensors.
    click("globalSettings.statusRow.portBox");
    EXPECT_FALSE(staging().dataPortEnable.status);
    // The radar table follows the box without being shown, which matters because this property
    // decides whether its sensor cells take input.
    EXPECT_EQ(eval("radarTable.statusPortChecked"), false);

    click("globalSettings.monitorBox");
    EXPECT_FALSE(staging().application.radarMon);
}

TEST_F(SettingsWindowTest, RadarStatesLockThePagesAndTheFileButtons) {
    // Reads twelve enabled flags in a fixed order: five from the global page, two from the way
    // points, then open, save, save as, the file name field and close. The expected lists below
    // use the same order, so a control added here needs a new value in every one of them.
    const auto enabled = [&] {
        return eval("[globalSettings.trackRow.portBox.checkboxId.enabled,"
                    " globalSettings.rvmapRadios.itemAt(0).enabled, globalSettings.fpgaA1aRadio.enabled,"
                    " globalSettings.monitorBox.checkboxId.enabled, "
                    "globalSettings.recordSelectButton.enableButton,"
                    " wayPointsSettings.rows.itemAt(0).latitudeText.fieldEnabled,"
                    " wayPointsSettings.rows.itemAt(3).copyButton.enableButton,"
                    " openButton.enableButton, saveButton.enableButton, saveAsButton.enableButton,"
                    " configFileField.fieldEnabled, closeButton.enableButton]")
            .toList();
    };
    // One-letter names keep the twelve-column rows below readable and aligned.
    const bool T = true;
    const bool F = false;
    EXPECT_EQ(enabled(), (QVariantList{T, T, T, T, T, T, T, T, T, T, T, T}));
    // A radar that connects while the window is open locks it without the read-only line.
    emit m_model.setSettingsConnectedState(1, false);
    // While connected the five global controls are locked, the way points stay editable, and of
    // the file controls only open and save as are locked. Plain save stays on, so edited way
    // points can still be stored.
    EXPECT_EQ(enabled(), (QVariantList{F, F, F, F, F, T, T, F, T, F, T, T}));
    EXPECT_FALSE(eval("warningText.visible").toBool());
    emit m_model.setSettingsScanningState(1, false);
    EXPECT_EQ(enabled(), (QVariantList{F, F, F, F, F, T, T, F, T, F, T, T}));
    emit m_model.setSettingsErrorState(1);
    // An error takes away save and the file name field as well. Close stays enabled here, as in
    // the other states tested, so the operator can leave the window.
    EXPECT_EQ(enabled(), (QVariantList{F, F, F, F, F, T, T, F, F, F, F, T}));
    emit m_model.setSettingsDisconnectedState(1);
    // The disconnected state must undo every lock set by the states before it, not only those of
    // the error.
    EXPECT_EQ(enabled(), (QVariantList{T, T, T, T, T, T, T, T, T, T, T, T}));
    // Playback locks the way points and the file, and leaves the global page to the playback page.
    emit m_model.setSettingsPlaybackState(0);
    // The reverse of the connected case: the global controls stay on and the way points are
    // locked, with close as the only file control left.
    EXPECT_EQ(enabled(), (QVariantList{T, T, T, T, T, F, F, F, F, F, F, T}));

    emit m_model.replaceWithPlaybackSettings();
    // The first button serves two pages. Its text and the page index change together between
    // Global with index 0 and Playback with index 1, and it stays checked throughout.
    EXPECT_EQ(eval("[globalButton.buttonText, globalButton.checked, pages.currentIndex]").toList(),
              (QVariantList{QStringLiteral("Playback"), true, 1}));
    emit m_model.replaceWithGlobalSettings();
    EXPECT_EQ(eval("[globalButton.buttonText, globalButton.checked, pages.currentIndex]").toList(),
              (QVariantList{QStringLiteral("Global"), true, 0}));
}

TEST_F(SettingsWindowTest, OpenedWhileARadarIsConnectedItShowsTheReadOnlyLineAndGrowsByIt) {
    // Taken before the signal, since the check at the end compares the growth with this height.
    const int height = m_dialog->height();
    emit m_model.displaySettingsDialog(true);
    EXPECT_TRUE(eval("warningText.visible").toBool());
    EXPECT_EQ(eval("warningText.text").toString(),
              QStringLiteral("Some fields are READ ONLY.  DISCONNECT for more functionality."));
    // The height of a QML item is a real number and that of a window an integer, so the item's
    // height is rounded before it is added.
    EXPECT_EQ(m_dialog->height(), height + qRound(eval("warningText.height").toDouble()));
}

TEST_F(SettingsWindowTest, WayPointsAreTypedAndCopiedInTheCLocale) {
    // German writes the decimal separator as a comma. A field that used the default locale would
    // refuse or misread the point typed below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct RestoreLocale {
        // The default locale belongs to the whole process. Restoring it in a destructor covers an
        // early return by a failed assertion too, so later tests start from the C locale.
        ~RestoreLocale() { QLocale::setDefault(QLocale::c()); }
    } restore;
    showPage("waypointsButton", 3);

    // The operator names way point 2; its position is no longer grey.
    click("wayPointsSettings.rows.itemAt(1).labelText");
    typeText(m_dialog, "Ridge");
    // Return finishes the edit. The staged label and the colour of the position are checked only
    // after it.
    QTest::keyClick(m_dialog, Qt::Key_Return);
    EXPECT_EQ(staging().wayPoints[1].label, QStringLiteral("Ridge"));
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(1).longitudeText.textFieldId.color").value<QColor>(),
              QColor(Qt::white));

    // A seventh decimal cannot be typed.
    click("wayPointsSettings.rows.itemAt(1).latitudeText");
    // Selects the loaded text so that the first key typed replaces it instead of being added to
    // it.
    QTest::keyClick(m_dialog, Qt::Key_A, Qt::ControlModifier);
    typeText(m_dialog, "10.1234567");
    QTest::keyClick(m_dialog, Qt::Key_Return);
    // Of the seven decimals typed, the last digit 7 is refused at the key press and 10.123456
    // remains. The text is cut, not rounded, as rounding would have given 10.123457.
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(1).latitudeText.textFieldId.text").toString(),
              QStringLiteral("10.123456"));
    EXPECT_FLOAT_EQ(staging().wayPoints[1].latitude, 10.123456f);

    // Copy takes radar 3's position, six decimals each, and writes both.
    click("wayPointsSettings.rows.itemAt(2).copyButton");
    // configure() gave radar 3 the position 12.25 and -45.125. The third row shows them padded to
    // six decimals with a point, although the default locale is still German.
    EXPECT_EQ(eval("[wayPointsSettings.rows.itemAt(2).latitudeText.textFieldId.text,"
                   " wayPointsSettings.rows.itemAt(2).longitudeText.textFieldId.text]")
                  .toList(),
              (QVariantList{QStringLiteral("12.250000"), QStringLiteral("-45.125000")}));
    EXPECT_FLOAT_EQ(staging().wayPoints[2].latitude, 12.25f);
    EXPECT_FLOAT_EQ(staging().wayPoints[2].longitude, -45.125f);
    EXPECT_EQ(eval("wayPointsSettings.rows.itemAt(2).copyButton.toolTipTxt").toString(),
              QStringLiteral("Copies Radar 3 Lat/Long to Waypoint 3"));
}

// The file dialog wrapper on its own: one outcome per showing, the close box told 200 ms after the
// dialog hid without a button.
TEST(SettingsFileDialog, TellsAcceptanceRejectionAndTheCloseBoxApart) {
    // Declared before the harness and therefore destroyed after it. A context property is not
    // owned by the engine, so the model has to outlive the QML that refers to it.
    StyleModelStandIn model(96.0);
    QmlHarness harness;
    harness.setContextProperty("guiMgrModel", &model);
    QObject* wrapper = harness.create("import QtQuick 2.15\nCorvFileDialog {}");
    ASSERT_NE(wrapper, nullptr);
    auto* dialog = wrapper->property("fileDialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);

    // One way of ending a showing and the number of times each of the three signals must then be
    // told. Every row expects one signal once and the other two not at all.
    struct Case {
        const char* name;
        std::function<void()> close;
        int accepted, rejected, closeBox;
    };
    const Case cases[] = {
        {"accepted", [&] { QMetaObject::invokeMethod(dialog, "accept"); }, 1, 0, 0},
        {"rejected", [&] { QMetaObject::invokeMethod(dialog, "reject"); }, 0, 1, 0},
        {"hidden", [&] { dialog->setProperty("visible", false); }, 0, 0, 1},
        {"closed", [&] { QMetaObject::invokeMethod(dialog, "close"); }, 0, 0, 1},
    };
    // All rows use the same dialog, so they also show that the outcome of one showing does not
    // leak into the next. The spies are made anew each turn and start from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtMessageCapture capture;
        QSignalSpy accepted(wrapper, SIGNAL(acceptedButtonClicked()));
        QSignalSpy rejected(wrapper, SIGNAL(rejectedButtonClicked()));
        QSignalSpy closeBox(wrapper, SIGNAL(xButtonClicked()));
        QMetaObject::invokeMethod(dialog, "open");
        // The dialog must really be visible before it is closed, otherwise there would be no hide
        // to react to.
        ASSERT_TRUE(waitFor([&] { return dialog->property("visible").toBool(); }));
        c.close();
        QElapsedTimer hidden;
        hidden.start();
        settle(20);
        // Nothing is told for a hide before its 200 ms are up: looked at in time, nothing is there yet.
        EXPECT_TRUE(closeBox.count() == 0 || hidden.elapsed() >= 200) << hidden.elapsed();
        // Waits with "at least", so a signal told too often does not stall here. The exact counts
        // are compared after the long pause, when a late or second signal would have arrived.
        ASSERT_TRUE(waitFor([&] {
            return accepted.count() >= c.accepted && rejected.count() >= c.rejected &&
                   closeBox.count() >= c.closeBox;
        }));
        // Long past the 200 ms: nothing more is told.
        settle(400);
        EXPECT_EQ(accepted.count(), c.accepted);
        EXPECT_EQ(rejected.count(), c.rejected);
        EXPECT_EQ(closeBox.count(), c.closeBox);
        // Reports the captured output when QML printed a message during this showing, even if the
        // signals were right.
        EXPECT_TRUE(qmlMessages(capture.messages()).isEmpty()) << capture.messages().join('\n').toStdString();
    }
}

TEST_F(SettingsWindowTest, TheRecordingFolderDialogStagesTheChoiceOrReturnsToIdle) {
    const QString other = m_root.filePath(QStringLiteral("rec2"));
    // The folder is made first so that the dialog is pointed at a directory that exists.
    ASSERT_TRUE(QDir().mkpath(other));
    const QString configured = Config::getInstance()->dataRecordEnable.recordingFolder;

    struct Case {
        const char* name;
        const char* close;
        QString staged;
    };
    // The accepted case has to come last. It changes the staged folder to `other`, while the two
    // before it expect the configured one to be still in place.
    const Case cases[] = {
        {"rejected", "folderDialog.fileDialog.reject()", configured},
        {"closed from its title bar", "folderDialog.fileDialog.visible = false", configured},
        {"accepted", "folderDialog.fileDialog.accept()", other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click("globalSettings.recordSelectButton");
        ASSERT_TRUE(waitFor([&] { return eval("folderDialog.fileDialog.visible").toBool(); }));
        EXPECT_EQ(eval("folderDialog.fileDialogTitle").toString(),
                  QStringLiteral("Select Data Recording Location"));
        // With the folder dialog open the chart has left the idle state, so the wait for idle
        // below cannot succeed on a state left over from before.
        EXPECT_FALSE(inState("settingsIdle"));
        // The other folder is chosen in all three cases, before the dialog is closed. The first
        // two therefore show that a choice is dropped, not merely that none was made. It is handed
        // over as a URL, which is the type of the folder property.
        eval(QStringLiteral("folderDialog.fileDialog.folder = \"%1\"")
                 .arg(QUrl::fromLocalFile(other).toString()));
        eval(c.close);
        EXPECT_TRUE(waitFor([&] { return inState("settingsIdle"); }));
        EXPECT_EQ(staging().dataRecordEnable.recordingFolder, c.staged);
        // The field on the page must show the same folder as the staging copy, in the cases where
        // the choice is dropped as well.
        EXPECT_EQ(eval("globalSettings.recordingFolderField.textFieldId.text").toString(), c.staged);
    }
}

TEST_F(SettingsWindowTest, CloseAsksBeforeDroppingEditsAndTheCloseBoxDoesTheSame) {
    // Without edits the window closes at once, also from its title bar.
    m_dialog->close();
    EXPECT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
    // The same chart event that SetUp uses opens the window again, which also shows that closing
    // it brought the chart back to a state that takes the event.
    m_gui.raise(QStringLiteral("SettingsBtnClicked"));
    ASSERT_TRUE(waitFor([&] { return m_dialog->isVisible(); }));

    // configure() switched the monitor on, so this click stages false and leaves an edit to be
    // asked about.
    click("globalSettings.monitorBox");
    ASSERT_TRUE(m_model.settingsModified());
    click("closeButton");
    ASSERT_TRUE(waitFor([&] { return eval("messageDialog.dialog.visible").toBool(); }));
    EXPECT_EQ(eval("messageDialog.dialogTitle").toString(), QStringLiteral("Changes"));
    EXPECT_EQ(eval("messageDialog.dialogText").toString(),
              QStringLiteral("Config changes have been made, are you sure you want to cancel?"));
    EXPECT_EQ(eval("messageDialog.standardButtons").toInt(), YES_NO);

    // No keeps the window and the edit.
    eval("messageDialog.dialog.click(0x10000)");
    EXPECT_TRUE(waitFor([&] { return inState("settingsIdle"); }));
    EXPECT_TRUE(m_dialog->isVisible());
    // False is the edited value: answering No must not put back the configured true.
    EXPECT_FALSE(staging().application.radarMon);

    // Yes drops it and closes; the close box asks the same question.
    m_dialog->close();
    ASSERT_TRUE(waitFor([&] { return eval("messageDialog.dialog.visible").toBool(); }));
    eval("messageDialog.dialog.click(0x4000)");
    EXPECT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
    // Answering Yes brings the staging copy back to the configured true, so the dropped edit
    // cannot turn up at the next opening.
    EXPECT_TRUE(staging().application.radarMon);
    EXPECT_FALSE(m_model.settingsModified());
}

TEST_F(SettingsWindowTest, AnInvalidSaveIsExplainedAndItsOkReturnsToIdle) {
    showPage("waypointsButton", 3);
    click("wayPointsSettings.rows.itemAt(0).latitudeText");
    QTest::keyClick(m_dialog, Qt::Key_A, Qt::ControlModifier);
    // The field lets 90.5 be typed although a latitude ends at 90. The range is judged when
    // saving, which is why the refusal comes as a dialog that names the field.
    typeText(m_dialog, "90.5");
    // No Return is pressed before this, so the click on save must also bring in the text still
    // being edited.
    click("saveButton");
    ASSERT_TRUE(waitFor([&] { return eval("messageDialog.dialog.visible").toBool(); }));
    EXPECT_EQ(eval("messageDialog.dialogTitle").toString(), QStringLiteral("Incorrect Inputs"));
    EXPECT_EQ(eval("messageDialog.dialogText").toString(),
              QStringLiteral("The following input fields are invalid:\n     Waypoint 1: Latitude"));
    EXPECT_EQ(eval("messageDialog.standardButtons").toInt(), OK);
    eval("messageDialog.dialog.click(0x400)");
    EXPECT_TRUE(waitFor([&] { return inState("settingsIdle"); }));
}

// The radar table page: the cell of `row` and `column`, found among the table's delegates.
class RadarTableTest : public SettingsWindowTest {
protected:
    // The page is shown here because the cells can be clicked only while the table is visible. As
    // in the base class, a failed SetUp must end this one too.
    void SetUp() override {
        SettingsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        showPage("radarTableButton", 2);
    }

    void configure(Config& config) override {
        // The base values are kept, since the cell tests rely on the radar positions set there.
        // The command lists come on top: two lines for radar 1, and for radar 2 one line that
        // would look different if it were taken as markup.
        SettingsWindowTest::configure(config);
        config.radars[0].additionalCmds = QStringList{QStringLiteral("SET A 1"), QStringLiteral("SET B 2")};
        config.radars[1].additionalCmds = QStringList{QStringLiteral("<b>bold</b>")};
    }

    // Scrolls the row under the column headers when it is out of sight; the table makes only the
    // cells in sight.
    QVariant cell(int row, int column, const char* member) {
        return eval(cellExpression(row, column, member));
    }
    // Returns the text of an expression, not its value, so that callers can read a member or
    // append an assignment to it. It also scrolls the table, so the text is meant to be used
    // before another row is asked for.
    QString cellExpression(int row, int column, const char* member) {
        const QString find =
            QStringLiteral("Array.prototype.filter.call(radarTable.table.contentItem.children,"
                           " function (c) { return c.objectName === \"cell_%1_%2\" })[0]")
                .arg(row)
                .arg(column);
        // Rows lie cellHeight + 1 apart, the 1 being the gap between them; with a height of 30,
        // row 29 would start at 899. The content moves only when that row starts above the area
        // under the headers or ends below the view. forceLayout() then has the table lay out its
        // cells at once.
        eval(QStringLiteral(
                 "(function () { var t = radarTable.table; var top = %1 * (radarTable.cellHeight + 1);"
                 " if (top < t.contentY + t.topMargin || top + radarTable.cellHeight > t.contentY + t.height)"
                 " { t.contentY = top - t.topMargin; t.forceLayout() } })()")
                 .arg(row));
        // A cell that has not been made yet evaluates to undefined, which arrives here as a null
        // variant, so the wait lasts until the delegate exists.
        EXPECT_TRUE(waitFor([&] { return !eval(find).isNull(); })) << row << " " << column;
        // A cell holds its four controls in this order.
        QString path = QString::fromLatin1(member);
        // Turns the readable names into child positions: "checkCell.visible" becomes
        // "children[1].visible". The order of the controls in the delegate must therefore match
        // this table.
        path.replace(QLatin1String("textCell"), QLatin1String("children[0]"))
            .replace(QLatin1String("checkCell"), QLatin1String("children[1]"))
            .replace(QLatin1String("buttonCell"), QLatin1String("children[2]"))
            .replace(QLatin1String("dropDownCell"), QLatin1String("children[3]"));
        return find + QLatin1Char('.') + path;
    }
    QQuickItem* cellItem(int row, int column, const char* member) {
        auto* found = cell(row, column, member).value<QQuickItem*>();
        EXPECT_NE(found, nullptr) << row << " " << column << " " << member;
        return found;
    }
    // Clicking gives the cell the focus and Ctrl+A selects its text, so the first key typed
    // replaces it. Return then ends the edit and the short pause lets the model answer.
    void typeInto(int row, int column, const QString& text) {
        click(cellItem(row, column, "textCell"));
        QTest::keyClick(m_dialog, Qt::Key_A, Qt::ControlModifier);
        typeText(m_dialog, text);
        QTest::keyClick(m_dialog, Qt::Key_Return);
        settle(20);
    }
    // The editor is a window of its own. Expressions passed to inEditor() are resolved in its
    // scope, so "saveButton" there means the editor's button and not that of the settings window.
    QObject* editor() { return eval("radarTable.addCmdsDialog").value<QObject*>(); }
    QVariant inEditor(const char* expression) { return eval(expression, editor()); }
};

TEST_F(RadarTableTest, CellsShowTheStagedRadarsAndPassOnlyAcceptedTexts) {
    // Columns are radars counted from 0 and rows are settings: row 5 of column 0 is the latitude
    // of radar 1, configured as 10.5.
    EXPECT_EQ(cell(5, 0, "textCell.textFieldId.text").toString(), QStringLiteral("10.500000"));
    EXPECT_EQ(cell(0, 2, "textCell.visible"), true);
    EXPECT_EQ(cell(0, 2, "dropDownCell.visible"), false);
    EXPECT_EQ(cell(2, 1, "dropDownCell.visible"), true);
    EXPECT_EQ(cell(29, 3, "buttonCell.buttonTextId.text").toString(), QStringLiteral("Edit"));
    EXPECT_EQ(cell(28, 3, "checkCell.visible"), true);

    // Seven decimals never reach the model; six do, in the C locale whatever the default one is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct RestoreLocale {
        ~RestoreLocale() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const float latitude = staging().radars[1].physical.latitude;
    click(cellItem(5, 1, "textCell"));
    // Sets the text directly, since typing would stop at the sixth decimal as on the way point
    // page. This puts an unacceptable text into the field, and Return must then leave the staged
    // latitude as it was.
    eval(cellExpression(5, 1, "textCell.textFieldId.text = \"12.1234567\""));
    QTest::keyClick(m_dialog, Qt::Key_Return);
    EXPECT_FLOAT_EQ(staging().radars[1].physical.latitude, latitude);
    typeInto(5, 1, QStringLiteral("12.123456"));
    EXPECT_FLOAT_EQ(staging().radars[1].physical.latitude, 12.123456f);

    // An empty range passes its validator but not the staging copy: the cell shows what was kept.
    const int kept = staging().radars[1].fov.maxRangeMeter;
    typeInto(13, 1, QString());
    EXPECT_EQ(staging().radars[1].fov.maxRangeMeter, kept);
    EXPECT_EQ(cell(13, 1, "textCell.textFieldId.text").toString(), QString::number(kept));

    // TCM on gives its channel.
    EXPECT_EQ(cell(24, 0, "dropDownCell.dropDownEnabled"), false);
    // Row 23 holds the switch and row 24 the channel list that depends on it, which is disabled
    // until the click.
    click(cellItem(23, 0, "checkCell"));
    EXPECT_TRUE(staging().radars[0].channel.tcmEnable);
    EXPECT_TRUE(waitFor([&] { return cell(24, 0, "dropDownCell.dropDownEnabled").toBool(); }));
}

TEST_F(RadarTableTest, TheRadarStatesDecideWhichCellsTakeInput) {
    struct Case {
        const char* name;
        std::function<void()> signal;
        std::vector<int> enabledRows; // of column 1, among rows 0 to 13
    };
    // The cases run in order on one table, so each starts from the state the one before it left.
    // Scanning, for example, still has the status port on from the case above it, and row 9 is
    // accordingly enabled.
    const Case cases[] = {
        {"disconnected",
         [&] { emit m_model.setSettingsDisconnectedState(1); },
         {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}},
        // Without the status port the radar cannot report its sensors.
        {"connected without status",
         [&] {
             // Set directly on the table instead of through the box on the global page, since only
             // the effect on the cells is of interest. Row 9 is the only one that differs between
             // the two connected cases.
             eval("radarTable.statusPortChecked = false");
             emit m_model.setSettingsConnectedState(1, false);
         },
         {0, 3, 5, 6, 7, 8, 10, 11, 12, 13}},
        {"connected with status",
         [&] {
             eval("radarTable.statusPortChecked = true");
             emit m_model.setSettingsConnectedState(1, false);
         },
         {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"scanning", [&] { emit m_model.setSettingsScanningState(1, true); }, {0, 5, 6, 7, 8, 9, 10, 11}},
        {"error", [&] { emit m_model.setSettingsErrorState(1); }, {}},
        {"playback", [&] { emit m_model.setSettingsPlaybackState(1); }, {}},
    };
    const auto enabledRows = [&] {
        std::vector<int> enabled;
        for (int row = 0; row <= 13; ++row) {
            // The flag to read depends on the control that the row shows: rows 2 and 3 are
            // drop-down lists, 4 and 9 are buttons, the others are text fields. Row 4 is in none
            // of the expected lists.
            const char* member = row == 2 || row == 3   ? "dropDownCell.dropDownEnabled"
                                 : row == 4 || row == 9 ? "buttonCell.enableButton"
                                                        : "textCell.fieldEnabled";
            if (cell(row, 1, member).toBool()) {
                enabled.push_back(row);
            }
        }
        return enabled;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.signal();
        // The result of the wait is not used. The comparison after it decides, and on a failure
        // prints both lists of rows.
        waitFor([&] { return enabledRows() == c.enabledRows; });
        EXPECT_EQ(enabledRows(), c.enabledRows);
    }
    // Playback is the last case, so its state must be the one that remains. This shows that the
    // signals reach the table model as well as the QML controls.
    EXPECT_EQ(m_model.getConfigTableModel()->radarState(), ConfigTableModel::RadarState::Playback);
}

TEST_F(RadarTableTest, TheEditorOpensFromItsCellAndStoresAtMost199Lines) {
    click(cellItem(29, 0, "buttonCell"));
    ASSERT_TRUE(waitFor([&] { return editor()->property("visible").toBool(); }));
    EXPECT_EQ(editor()->property("title").toString(), QStringLiteral("Additional Commands"));
    // The two configured commands appear one per line, and radar 1 is chosen because the editor
    // was opened from column 0.
    EXPECT_EQ(inEditor("textArea.text").toString(), QStringLiteral("SET A 1\nSET B 2"));
    EXPECT_EQ(inEditor("radarButtons.itemAt(0).checked"), true);

    // Radar 2's text is shown as it is, not as markup.
    click(inEditor("radarButtons.itemAt(1)").value<QQuickItem*>());
    EXPECT_TRUE(waitFor([&] { return inEditor("radarButtons.itemAt(1).checked").toBool(); }));
    EXPECT_EQ(inEditor("textArea.text").toString(), QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(inEditor("textArea.textFormat").toInt(), 0); // plain text

    QStringList lines;
    for (int n = 1; n <= 199; ++n) {
        lines << QStringLiteral("CMD %1").arg(n);
    }
    // The text is set as a property, which spares typing 199 lines key by key. Joining with a line
    // break gives exactly one command per entry, without an empty last line.
    inEditor("textArea").value<QObject*>()->setProperty("text", lines.join('\n'));
    click(inEditor("saveButton").value<QQuickItem*>());
    EXPECT_TRUE(waitFor([&] { return inEditor("saveButton.enableButton").toBool(); }));
    EXPECT_EQ(staging().radars[1].additionalCmds.size(), 199);
    EXPECT_FALSE(eval("messageDialog.dialog.visible").toBool());

    // One line more than the limit: with 200 lines the save is answered by a warning instead.
    lines << QStringLiteral("CMD 200");
    inEditor("textArea").value<QObject*>()->setProperty("text", lines.join('\n'));
    click(inEditor("saveButton").value<QQuickItem*>());
    ASSERT_TRUE(waitFor([&] { return eval("messageDialog.dialog.visible").toBool(); }));
    EXPECT_EQ(eval("messageDialog.dialogTitle").toString(), QStringLiteral("Warning"));
    EXPECT_EQ(eval("messageDialog.dialogText").toString(),
              QStringLiteral("Exceeded number of Additional Commands. Please try again."));
    // While the texts are stored nothing in the editor acts.
    EXPECT_EQ(inEditor("[saveButton.enableButton, closeButton.enableButton, textArea.enabled,"
                       " radarButtons.itemAt(0).enabled]")
                  .toList(),
              (QVariantList{false, false, false, false}));
    eval("messageDialog.dialog.click(0x400)");
    EXPECT_TRUE(waitFor([&] { return inEditor("saveButton.enableButton").toBool(); }));
    // The refused text stays whole, all 200 lines, so the operator can shorten it rather than type
    // it again.
    EXPECT_EQ(inEditor("textArea.text").toString(), lines.join('\n'));

    // The close box asks, as Close does, since the text differs from what is stored.
    QMetaObject::invokeMethod(editor(), "close");
    ASSERT_TRUE(waitFor([&] { return eval("messageDialog.dialog.visible").toBool(); }));
    EXPECT_EQ(eval("messageDialog.dialogText").toString(),
              QStringLiteral("Additional Commands have been changed, are you sure you want to cancel?"));
    // Yes gives up the unsaved text, and only then does the editor close.
    eval("messageDialog.dialog.click(0x4000)");
    EXPECT_TRUE(waitFor([&] { return !editor()->property("visible").toBool(); }));
}

TEST_F(RadarTableTest, InTheConnectedModeTheEditorOnlySwitchesRadarsAndCloses) {
    click(cellItem(29, 0, "buttonCell"));
    ASSERT_TRUE(waitFor([&] { return editor()->property("visible").toBool(); }));
    // Emitted while the editor is already open, so the lock has to take effect on a window in use.
    emit m_model.settingsAddCmdsConnected();
    // Text, save, clone and clear are locked. Close and the radar buttons stay enabled, since
    // looking through the commands changes nothing.
    EXPECT_EQ(inEditor("[textArea.readOnly, warningText.visible, saveButton.enableButton,"
                       " cloneButton.enableButton, clearButton.enableButton, closeButton.enableButton,"
                       " radarButtons.itemAt(3).enabled]")
                  .toList(),
              (QVariantList{true, true, false, false, false, true, true}));
    EXPECT_EQ(inEditor("warningText.text").toString(), QStringLiteral("READ ONLY.  DISCONNECT to edit."));

    // Typing changes nothing, switching radars still shows their commands.
    click(inEditor("textArea").value<QQuickItem*>());
    // The keys go to the editor's window, not to m_dialog, so that the read-only text area would
    // really receive them.
    typeText(qobject_cast<QQuickWindow*>(editor()), "typed");
    EXPECT_EQ(inEditor("textArea.text").toString(), QStringLiteral("SET A 1\nSET B 2"));
    click(inEditor("radarButtons.itemAt(1)").value<QQuickItem*>());
    EXPECT_TRUE(
        waitFor([&] { return inEditor("textArea.text").toString() == QLatin1String("<b>bold</b>"); }));

    click(inEditor("closeButton").value<QQuickItem*>());
    // The editor closes without a question, since nothing could be edited, and radar 1 still has
    // its two commands.
    EXPECT_TRUE(waitFor([&] { return !editor()->property("visible").toBool(); }));
    EXPECT_EQ(staging().radars[0].additionalCmds.size(), 2);

    // Enabling editing again drops the read-only line.
    emit m_model.settingsAddCmdsEnable();
    // The editor is closed by now, but its properties can still be read, so the change of mode is
    // checked without opening it again.
    EXPECT_EQ(inEditor("[textArea.readOnly, warningText.visible, saveButton.enableButton]").toList(),
              (QVariantList{false, false, true}));
}

} // namespace
