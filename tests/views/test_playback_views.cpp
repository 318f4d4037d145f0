/*
 * Shows the playback tab and the settings window's playback page offscreen, each over a started
 * GUI manager, and checks them in both directions. Signals emitted on the model must change what
 * the items show, and mouse input on the items must raise the right events, which the GUI manager
 * harness records for the tests to count and decode. Items are found by object name, and their
 * inner controls through properties such as checkboxId and textFieldId. Set-up registers the
 * types, starts the manager and sets the context properties before the view is created, since the
 * view uses them from the moment it loads.
 */
#include "guimgr/GuiMgrHarness.h"
#include "views/QmlTestSupport.h"

#include "events/GuiPlaybackRadarFolderSelInd.h"
#include "events/GuiPlaybackSliderDragged.h"
#include "events/GuiPlaybackSliderMoved.h"

#include <QQmlExpression>

namespace {

using namespace kelda;
using namespace kelda::test;

// The playback tab over a real GUI manager in its main state, shown offscreen; the probe beside the GUI
// manager's chart records what the view raises.
class PlaybackTabView : public ::testing::Test {
protected:
    void SetUp() override {
        registerProgramTypes();
        h.start();
        m_qml.setContextProperty("guiMgr", &h.m_gui);
        // Both names must be known before createShown, because bindings and signal handlers in the
        // view look them up while it is being built.
        m_qml.setContextProperty("guiMgrModel", &h.model());
        m_view = m_qml.createShown(
            "import QtQuick 2.11\nItem { anchors.fill: parent; CorvTabPlayback { anchors.fill: parent } }",
            320, 400);
        ASSERT_NE(m_view, nullptr);
    }
    // Whatever the operator does, the view says nothing to the QML log.
    void TearDown() override {
        const QStringList messages = qmlMessages(m_messages.messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // Gives null for an unknown name, and the helpers below use the result directly, so the names
    // passed to them must exist in the view.
    QQuickItem* child(const char* name) { return m_view->findChild<QQuickItem*>(QString::fromLatin1(name)); }
    QVariant prop(const char* name, const char* property) { return child(name)->property(property); }
    QString text(const char* name) { return prop(name, "text").toString(); }
    // Asks the check box inside the control, since that is the item the operator clicks.
    bool enabled(const char* box) {
        auto* item = child(box);
        return item->property("checkboxId").value<QQuickItem*>()->isEnabled();
    }
    bool checked(const char* box) {
        return child(box)->property("checkboxId").value<QQuickItem*>()->property("checked").toBool();
    }
    // A point on the slider's track for a value, in window coordinates.
    QPoint sliderAt(double permil) {
        // The middle of the handle travels over the available width less the handle's own width.
        // With a left padding of 6, an available width of 220 and a handle 20 wide, the travel is
        // 200, and 250 permil gives x = 6 + 10 + 50 = 66. The result is rounded to whole pixels,
        // which is why the tests allow a tolerance on the values reached.
        QQuickItem* handle = sliderHandle();
        QQuickItem* slider = handle->parentItem();
        const double left = slider->property("leftPadding").toDouble();
        const double extent = slider->property("availableWidth").toDouble() - handle->width();
        const double x = left + handle->width() / 2 + extent * permil / 1000.0;
        return slider->mapToScene(QPointF(x, handle->y() + handle->height() / 2)).toPoint();
    }
    // The handle of the slider inside the common control: pressed there, the value does not jump.
    QQuickItem* sliderHandle() {
        // The slider is recognised by its class name at run time, so its C++ type need not be
        // known here.
        for (QQuickItem* item : child("timeSlider")->childItems()) {
            if (item->inherits("QQuickSlider")) {
                return item->property("handle").value<QQuickItem*>();
            }
        }
        ADD_FAILURE() << "no slider";
        return nullptr;
    }
    QPoint handleCentre() { return centreOf(sliderHandle()); }
    // Counts from the start of the test, not since the last call, so a test that repeats an action
    // has to compare with the count before it.
    size_t count(const char* event) { return h.raised(event).size(); }

    // Members are destroyed in reverse order. The message capture comes first and so spans the
    // life of the others, and the QML harness comes after the GUI manager, so it goes before the
    // objects its context properties point to.
    QtMessageCapture m_messages;
    GuiMgrHarness h;
    QmlHarness m_qml;
    QQuickItem* m_view = nullptr;
};

TEST_F(PlaybackTabView, StartsDisabledAndFollowsTheControlsSignals) {
    EXPECT_EQ(prop("recordingTimestamp", "textFieldId").value<QObject*>()->property("text"),
              "Playback Configuration");
    for (const char* box : {"radar1Select", "radar2Select", "radar3Select", "radar4Select"}) {
        EXPECT_FALSE(enabled(box)) << box;
    }
    EXPECT_FALSE(child("timeSlider")->isEnabled());
    EXPECT_EQ(text("currentTime"), "0:00");
    EXPECT_EQ(text("endTime"), "0:00");
    EXPECT_EQ(prop("playButton", "enableButton"), false);

    // An empty entry means there is nothing to play for that slot, so its box stays disabled and
    // unticked. With the second list empty, the slots that do have an entry, 1 and 3, are ticked.
    emit h.model().enablePlaybackControls({"a", "", "b", ""}, {}, false);
    settle(20);
    EXPECT_TRUE(enabled("radar1Select") && checked("radar1Select"));
    EXPECT_FALSE(enabled("radar2Select") || checked("radar2Select"));
    EXPECT_TRUE(enabled("radar3Select") && checked("radar3Select"));
    EXPECT_FALSE(enabled("radar4Select") || checked("radar4Select"));
    EXPECT_TRUE(child("timeSlider")->isEnabled());
    EXPECT_EQ(prop("playButton", "enableButton"), true);
    // Setting the boxes is not an operator's click.
    EXPECT_EQ(count("GuiPlaybackRadarClickedInd"), 0u);

    struct Speed {
        int value;
        const char* shown;
    };
    // 1 and 16 are known speeds; 3 and 0 are not and must show "?x" instead of a wrong number.
    for (const Speed& s : {Speed{1, "1x"}, Speed{16, "16x"}, Speed{3, "?x"}, Speed{0, "?x"}}) {
        emit h.model().setPlaybackSpeed(s.value);
        EXPECT_EQ(text("speedText"), s.shown) << s.value;
    }
    emit h.model().playbackShowPause();
    EXPECT_EQ(prop("playButton", "text"), "ll");
    // The event raised depends on what the button shows: a click while it shows pause raises the
    // pause event, and one while it shows play raises resume.
    QTest::mouseClick(m_qml.window(), Qt::LeftButton, {}, centreOf(child("playButton")));
    settle(20);
    EXPECT_EQ(count("GuiPlaybackPauseClicked"), 1u);
    // The button shows play only when the model says so.
    EXPECT_EQ(prop("playButton", "text"), "ll");
    emit h.model().playbackShowPlay();
    EXPECT_EQ(prop("playButton", "text"), "\u25B6");
    QTest::mouseClick(m_qml.window(), Qt::LeftButton, {}, centreOf(child("playButton")));
    settle(20);
    EXPECT_EQ(count("GuiPlaybackResumeClicked"), 1u);

    emit h.model().clearPlaybackFields();
    EXPECT_FALSE(enabled("radar1Select") || checked("radar1Select"));
    EXPECT_FALSE(child("timeSlider")->isEnabled());
}

TEST_F(PlaybackTabView, AHeldSliderIsNotOverwrittenAndAReleaseWhereItWasPressedSendsNothing) {
    emit h.model().enablePlaybackControls({"a", "", "", ""}, {true, false, false, false}, false);
    emit h.model().setPlaybackSliderPos(250.0);
    settle(20);
    EXPECT_DOUBLE_EQ(prop("timeSlider", "value").toDouble(), 250.0);

    // Pressed and released on the spot: nothing is sent.
    const QPoint at = handleCentre();
    // The press must hit the handle itself; elsewhere on the track it would move the value and
    // count as a seek.
    QTest::mousePress(m_qml.window(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m_qml.window(), Qt::LeftButton, {}, at);
    settle(20);
    EXPECT_EQ(count("GuiPlaybackSliderMoved"), 0u);

    // Held and dragged: the model's updates of position and time are ignored, the dragged time is shown.
    QTest::mousePress(m_qml.window(), Qt::LeftButton, {}, at);
    QTest::mouseMove(m_qml.window(), sliderAt(500));
    QTest::mouseMove(m_qml.window(), sliderAt(700));
    settle(20);
    EXPECT_GT(count("GuiPlaybackSliderDragged"), 0u);
    // Sent while the button is still down. The slider must stay near 700 instead of jumping to
    // 100, and the time must not become 0:10; the dragged time has its own signal, which is still
    // obeyed.
    emit h.model().setPlaybackSliderPos(100.0);
    emit h.model().setPlaybackCurrentTime(QStringLiteral("0:10"));
    EXPECT_NEAR(prop("timeSlider", "value").toDouble(), 700.0, 10.0);
    EXPECT_NE(text("currentTime"), "0:10");
    emit h.model().setPlaybackDraggedTime(QStringLiteral("7:00"));
    EXPECT_EQ(text("currentTime"), "7:00");
    QTest::mouseRelease(m_qml.window(), Qt::LeftButton, {}, sliderAt(700));
    settle(20);
    const auto moved = h.raised("GuiPlaybackSliderMoved");
    // Exactly one: the release on the spot earlier sent none, and the whole drag ends in a single
    // event. The test stops here otherwise, because the first entry is read next.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(decoded<GuiPlaybackSliderMoved>(*moved[0]).getOffsetPermil(), 700, 10);

    // Released, it follows the model again.
    emit h.model().setPlaybackSliderPos(100.0);
    emit h.model().setPlaybackCurrentTime(QStringLiteral("0:10"));
    EXPECT_DOUBLE_EQ(prop("timeSlider", "value").toDouble(), 100.0);
    EXPECT_EQ(text("currentTime"), "0:10");
}

TEST_F(PlaybackTabView, AClickOnTheTimeLineAwayFromTheHandleSeeksThere) {
    emit h.model().enablePlaybackControls({"a", "", "", ""}, {true, false, false, false}, false);
    emit h.model().setPlaybackSliderPos(250.0);
    settle(20);

    // The first target lies to the right of the handle at 250 and the second to the left of it at
    // 700, so seeking is checked both ways.
    for (const double target : {700.0, 100.0}) {
        SCOPED_TRACE(target);
        const size_t before = count("GuiPlaybackSliderMoved");
        QTest::mouseClick(m_qml.window(), Qt::LeftButton, {}, sliderAt(target));
        settle(20);
        const auto moved = h.raised("GuiPlaybackSliderMoved");
        ASSERT_EQ(moved.size(), before + 1);
        EXPECT_NEAR(decoded<GuiPlaybackSliderMoved>(*moved.back()).getOffsetPermil(), target, 2);
        EXPECT_NEAR(prop("timeSlider", "value").toDouble(), target, 2.0);

        // The model confirms the new position; a tap on the handle there sends nothing more.
        emit h.model().setPlaybackSliderPos(target);
        // The click lands on the handle at its confirmed place, so the value does not change and
        // the count must stay at one more than before.
        QTest::mouseClick(m_qml.window(), Qt::LeftButton, {}, handleCentre());
        settle(20);
        EXPECT_EQ(count("GuiPlaybackSliderMoved"), before + 1);
    }
}

} // namespace

namespace {

using namespace kelda;
using namespace kelda::test;

// The settings window's playback page over a real GUI manager, shown offscreen.
class PlaybackSettingsPage : public ::testing::Test {
protected:
    // Same order as for the playback tab: the context properties have to be in place before the
    // page is created.
    void SetUp() override {
        registerProgramTypes();
        h.start();
        m_qml.setContextProperty("guiMgr", &h.m_gui);
        m_qml.setContextProperty("guiMgrModel", &h.model());
        m_view = m_qml.createShown("import QtQuick 2.11\nItem { anchors.fill: parent; PlaybackSettingsView { "
                                   "anchors.fill: parent } }",
                                   600, 500);
        ASSERT_NE(m_view, nullptr);
    }

    QQuickItem* child(const QString& name) { return m_view->findChild<QQuickItem*>(name); }
    // Reads the inner text field of the named control, where the shown text is held.
    QString text(const QString& field) {
        return child(field)->property("textFieldId").value<QObject*>()->property("text").toString();
    }
    bool fieldOn(const QString& field) { return child(field)->property("fieldEnabled").toBool(); }
    bool buttonOn(const QString& button) { return child(button)->property("enableButton").toBool(); }
    // Slots count from 0 in the signals and from 1 in the item names, so index 2 gives
    // replayFolderR3 here and r3SelectButton below.
    QString folder(int i) { return QStringLiteral("replayFolderR%1").arg(i + 1); }
    QString select(int i) { return QStringLiteral("r%1SelectButton").arg(i + 1); }

    GuiMgrHarness h;
    QmlHarness m_qml;
    QQuickItem* m_view = nullptr;
};

// Follows the two ways of setting up playback. Using the current configuration opens the four
// folders to choice by slot, whereas an imported one opens the single data folder and fills the
// slots from it.
TEST_F(PlaybackSettingsPage, ShowsTheChoiceAndEnablesOnlyTheNextStep) {
    GuiMgrModel& model = h.model();
    emit model.playbackConfigUseCurrent(QStringLiteral("/cfg/RadarConfig.json"));
    EXPECT_EQ(text("recRadarConfig"), "/cfg/RadarConfig.json");
    EXPECT_FALSE(fieldOn("dataDirectory") || buttonOn("dataFolderSelectButton"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(fieldOn(folder(i)) && buttonOn(select(i))) << i;
    }
    // A slot's "Select" asks the GUI manager for that slot's folder.
    QTest::mouseClick(m_qml.window(), Qt::LeftButton, {}, centreOf(child(select(2))));
    settle(20);
    const auto asked = h.raised("GuiPlaybackRadarFolderSelInd");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(decoded<GuiPlaybackRadarFolderSelInd>(*asked[0]).getRadarIdx(), 2);
    // Slot 9 does not exist; its signal must pass without effect or message box text appearing in
    // slot 2, which keeps its own folder.
    emit model.playbackRadarFolderSelect(2, QStringLiteral("/rec/KELDA-1/2024-05-01T101500"));
    emit model.playbackRadarFolderSelect(9, QStringLiteral("nowhere"));
    EXPECT_EQ(text(folder(2)), "/rec/KELDA-1/2024-05-01T101500");

    // Switching to an imported configuration also empties the folder chosen for slot 2, so a
    // choice made under the other way does not linger.
    emit model.playbackConfigImported(QStringLiteral("/rec/RadarConfig_2024-05-01T101500.json"));
    EXPECT_TRUE(fieldOn("dataDirectory") && buttonOn("dataFolderSelectButton"));
    EXPECT_TRUE(text(folder(2)).isEmpty());
    EXPECT_FALSE(fieldOn(folder(0)) || buttonOn(select(0)));
    // The list has three entries for four slots and an empty one in the middle, so folders are
    // matched by position: the third entry belongs to slot 2. Its Select button stays disabled
    // even with the folder filled in.
    emit model.playbackDataFolderAvailable(QStringLiteral("/rec"), {"/rec/KELDA-1/t", "", "/rec/T/Brenvo-7"});
    EXPECT_EQ(text("dataDirectory"), "/rec");
    EXPECT_EQ(text(folder(0)), "/rec/KELDA-1/t");
    EXPECT_EQ(text(folder(2)), "/rec/T/Brenvo-7");
    EXPECT_FALSE(buttonOn(select(2)));

    // Back to the first step: both ways can be chosen again, and the data folder is closed until
    // an import opens it.
    emit model.setSettingsPlaybackInitialize();
    EXPECT_TRUE(buttonOn("useCurrentButton") && buttonOn("importButton"));
    EXPECT_FALSE(fieldOn("dataDirectory") || buttonOn("dataFolderSelectButton"));
    // Clears the texts of the configuration, the data folder and the slots, and leaves the slot
    // controls disabled.
    emit model.clearPlaybackFields();
    EXPECT_TRUE(text("recRadarConfig").isEmpty() && text("dataDirectory").isEmpty() &&
                text(folder(0)).isEmpty());
    EXPECT_FALSE(fieldOn(folder(0)) || buttonOn(select(0)));
}

} // namespace
