/*
 * Drives the engineering panel's QML through mouse clicks, raised events and script expressions,
 * then compares what the panel shows with what the GUI manager's model holds. Each test first
 * calls load, which fills the configuration, loads the panel and only then starts the manager, and
 * next opens the drawer. Serial numbers go from text fields to the model when saved and back when
 * cancelled; labels go from the taxonomy to the model's selection and, once written, to files and
 * lists. QML messages captured along the way fail the test at its end.
 */
#include "events/GuiRadarConnectedInd.h"
#include "guimgr/GuiMgrHarness.h"
#include "models/mapmodels/LabelModel.h"
#include "views/QmlTestSupport.h"

#include <QQmlExpression>

#include <memory>

namespace {

using namespace kelda;
using namespace kelda::test;

// The engineering panel in a shown window over the real GUI manager, loaded before the manager leaves
// its reset state, as in the main window. Slot 1 holds the radar information of a connected radar.
class EngineeringPanelTest : public ::testing::Test {
protected:
    void load(bool monitorMode) {
        // The static initializer runs once per process, so the type is registered a single time
        // although load runs for each test.
        static const bool registered = [] {
            qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel",
                                                    QStringLiteral("enums"));
            return true;
        }();
        (void)registered;
        Config* config = Config::getInstance();
        config->application.radarMon = monitorMode;
        config->application.appMode = QStringLiteral("engineering");
        config->radars[3].general.productMode = ProductModeId::BRENVO;
        auto info = std::make_shared<RadarInfo>(false);
        info->m_serialNumber = QStringLiteral("KELDA-004711");
        h.m_sources[1].m_info = info;

        // The names must be in the context before the panel is created, as its bindings look them
        // up while loading.
        m_harness.setContextProperty("guiMgr", &h.m_gui);
        m_harness.setContextProperty("guiMgrModel", &h.model());
        // Capturing starts before the panel is created, so warnings raised during loading count as
        // well.
        m_capture = std::make_unique<QtMessageCapture>();
        m_panel = m_harness.createShown(
            "import QtQuick 2.15\nCorvEngineeringPanel { panelWidth: 640; panelHeight: 880; yPos: 0 }", 700,
            900);
        ASSERT_NE(m_panel, nullptr);
        h.start();
    }
    // The capture is null if a test ended before load got that far. Otherwise one QML warning,
    // such as a binding to an undefined name, is enough to fail a test whose own checks passed.
    void TearDown() override {
        if (m_capture) {
            const QStringList messages = qmlMessages(m_capture->messages());
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
    }

    // Evaluates with the panel as scope and in its context, which lets tests name inner items such
    // as drawer or saveButton. A script error fails the test but still returns, with a value that
    // converts to false, zero or empty.
    QVariant eval(const QString& expression) {
        QQmlExpression expr(qmlContext(m_panel), m_panel, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        return value;
    }
    QVariant eval(const char* expression) { return eval(QString::fromLatin1(expression)); }

    // Waits until the drawer reports that it is open, because later clicks are aimed at the
    // positions of its items in the window.
    void openPanel() {
        h.raise("EngPanelBtnClicked");
        ASSERT_TRUE(waitFor([&] { return eval("drawer.opened").toBool(); }));
    }
    // Takes a script expression that yields an item and sends a real mouse click to its centre, so
    // an item that is covered or disabled does not react as it would to a direct signal.
    void click(const char* item) {
        auto* target = eval(item).value<QQuickItem*>();
        ASSERT_NE(target, nullptr) << item;
        QTest::mouseClick(m_harness.window(), Qt::LeftButton, Qt::NoModifier, centreOf(target));
        settle(20);
    }
    // The text is pasted into a single-quoted script string, so it must not contain a quote or a
    // backslash. Setting the property bypasses the keyboard and thus also works on a disabled
    // field.
    void setSerial(int slot, const QString& text) {
        eval(QStringLiteral("serialField(%1).textFieldId.text = '%2'").arg(slot).arg(text));
    }
    QStringList fields() {
        return eval("[0, 1, 2, 3].map(function (i) { return serialField(i).textFieldId.text })")
            .toStringList();
    }
    // Reads the model, whereas fields() reads the panel; between an edit and a save the two
    // differ.
    QStringList stored() {
        QStringList out;
        for (int i = 0; i < 4; ++i) {
            out << h.model().getMonitorSerialNumber(i);
        }
        return out;
    }
    // Save and cancel are expected to switch together, so either one can stand for both.
    bool buttonsEnabled() {
        const bool save = eval("saveButton.enableButton").toBool();
        EXPECT_EQ(save, eval("cancelButton.enableButton").toBool());
        return save;
    }
    QModelIndex taxonomyIndex(int row, QModelIndex parent = {}) { return labelModel().index(row, 0, parent); }
    LabelModel& labelModel() { return *h.model().getLabelModel(); }
    // A model index cannot be written in script text, so it is passed as the name i in a child
    // context, which keeps it out of the panel's own. The signal is emitted directly, without a
    // mouse event. The context is declared before the expression and so outlives it.
    void taxonomyClick(const QModelIndex& index, const char* signal = "clicked") {
        QQmlContext scope(qmlContext(m_panel));
        scope.setContextProperty(QStringLiteral("i"), QVariant::fromValue(index));
        QQmlExpression expr(&scope, m_panel, QStringLiteral("taxonomy.%1(i)").arg(QLatin1String(signal)));
        expr.evaluate();
        EXPECT_FALSE(expr.hasError()) << expr.error().toString().toStdString();
        settle(20);
    }
    // Copies the code of each row in row order into a plain script array, which converts to a
    // string list.
    QStringList listed(const char* view) {
        return eval(QStringLiteral("(function (v) { var out = []; for (var i = 0; i < v.count; ++i) "
                                   "out.push(v.model.get(i).code); return out })(%1)")
                        .arg(QLatin1String(view)))
            .toStringList();
    }

    // Members are destroyed in reverse order, so the window goes before the manager and model its
    // context points to. Keep h declared first.
    GuiMgrHarness h;
    QmlHarness m_harness;
    std::unique_ptr<QtMessageCapture> m_capture;
    QQuickItem* m_panel = nullptr;
};

TEST_F(EngineeringPanelTest, SerialNumbersAreEditedOnlyWhileNoRadarIsConnectedAndNeverRepeated) {
    load(true);
    h.model().setMonitorSerialNumber(0, QStringLiteral("AB12-3456"));
    openPanel();
    EXPECT_TRUE(eval("serialEditor.visible").toBool());
    EXPECT_EQ(fields(), (QStringList{"AB12-3456", "", "", ""}));
    EXPECT_EQ(eval("[0, 3].map(function (i) { return serialField(i).toolTipTxt })").toStringList(),
              (QStringList{"00XXXX", "BRXX-XXXX"}));
    EXPECT_EQ(eval("serialField(2).hintText").toString(), QStringLiteral("00002"));
    EXPECT_FALSE(buttonsEnabled());

    setSerial(1, QStringLiteral("CD34-5678"));
    // Slot 3 repeats slot 0 while slot 1 gets a new, unique number.
    setSerial(3, QStringLiteral("AB12-3456"));
    EXPECT_TRUE(buttonsEnabled());
    click("saveButton");
    EXPECT_TRUE(eval("serialDialog.dialog.visible").toBool());
    EXPECT_EQ(eval("serialDialog.dialogText").toString(),
              QStringLiteral("Serial numbers cannot be repeated."));
    // The refused save stores nothing at all: slot 1 stays empty in the model although its own
    // number was fine.
    EXPECT_EQ(stored(), (QStringList{"AB12-3456", "", "", ""}));
    EXPECT_FALSE(buttonsEnabled());
    eval("serialDialog.close()");

    // Only slot 3 is typed again. The number in slot 1 is stored by the next save, so the refusal
    // must have left the fields as they were.
    setSerial(3, QStringLiteral("EF56-7890"));
    click("saveButton");
    EXPECT_EQ(stored(), (QStringList{"AB12-3456", "CD34-5678", "", "EF56-7890"}));
    EXPECT_FALSE(buttonsEnabled());

    // Cancel brings back what is stored, empty fields included.
    setSerial(2, QStringLiteral("XY99-0000"));
    setSerial(0, QStringLiteral("ZZZZ-1111"));
    click("cancelButton");
    EXPECT_EQ(fields(), (QStringList{"AB12-3456", "CD34-5678", "", "EF56-7890"}));
    EXPECT_FALSE(buttonsEnabled());

    // A connected radar locks the editor.
    h.model().sendGuiRadarClicked(1, true);
    h.raise("ConnectBtnClicked");
    GuiRadarConnectedInd connected(1);
    h.deliver(connected);
    ASSERT_TRUE(h.model().getAnyRadarIsConnected());
    EXPECT_FALSE(eval("serialField(0).fieldEnabled").toBool());
    // The edit is made by script despite the disabled field, to show that the lock also keeps the
    // buttons off.
    setSerial(2, QStringLiteral("XY99-0000"));
    EXPECT_FALSE(buttonsEnabled());
}

TEST_F(EngineeringPanelTest, OutsideMonitorModeTheSerialEditorTakesNoRoom) {
    load(false);
    openPanel();
    EXPECT_FALSE(eval("serialEditor.visible").toBool());
    // Checked apart from visibility, because a hidden QML item keeps its height unless that is
    // bound to something else.
    EXPECT_EQ(eval("serialEditor.height").toDouble(), 0.0);
}

TEST_F(EngineeringPanelTest, ALabelChosenInTheTaxonomyIsWrittenAndListed) {
    load(false);
    openPanel();
    const QModelIndex test = taxonomyIndex(0);
    ASSERT_EQ(labelModel().data(test, LabelModel::NameRole).toString(), QStringLiteral("test"));
    const QModelIndex arts = taxonomyIndex(0, test);
    const QModelIndex spinner = taxonomyIndex(1, test);

    // A top-level class is no label; a double click opens it.
    taxonomyClick(test);
    // The click is accepted without an error but leaves the selection empty.
    EXPECT_EQ(h.model().getSelectedLabel(), QString());
    taxonomyClick(test, "doubleClicked");
    EXPECT_TRUE(eval("taxonomy.isExpanded(taxonomy.model.index(0, 0))").toBool());

    taxonomyClick(arts);
    EXPECT_EQ(h.model().getSelectedLabel(), QStringLiteral("test/arts"));
    EXPECT_EQ(m_panel->findChild<QObject*>(QStringLiteral("selectedLabelText"))->property("text").toString(),
              QStringLiteral("test/arts"));

    // As a Ctrl-click on a track's label box does.
    const QString folder =
        Config::getInstance()->dataRecordEnable.recordingFolder + QStringLiteral("/vidara_data");
    h.model().generateLabel(QVariant(qint64(1700000000000)), 7, 1, QStringLiteral("5.2.2"));
    taxonomyClick(spinner);
    h.model().generateLabel(QVariant(qint64(1700000000100)), 8, 1, QStringLiteral("5.2.2"));
    // The newest comes first: test/arts was written before the spinner label. Choosing a label
    // does not list it; writing it does.
    EXPECT_EQ(listed("recentLabels"), (QStringList{"test/waveguide_spinner", "test/arts"}));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("LabelArtifact_*.json")}, QDir::Files).size(), 2);

    // A recently used label is chosen again by its button and moves to the top once written again.
    click("recentLabels.itemAtIndex(1)");
    // The button only selects; the order of the list changes with the next write.
    EXPECT_EQ(h.model().getSelectedLabel(), QStringLiteral("test/arts"));
    h.model().generateLabel(QVariant(qint64(1700000000200)), 9, 1, QStringLiteral("5.2.2"));
    EXPECT_EQ(listed("recentLabels"), (QStringList{"test/arts", "test/waveguide_spinner"}));
    // Three writes give three artifacts, but the recent list holds a label once: writing test/arts
    // again moves its entry instead of adding a second.
    EXPECT_EQ(listed("artifacts"), (QStringList{"test/arts", "test/waveguide_spinner", "test/arts"}));
}

} // namespace
