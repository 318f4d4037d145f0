/*
 * Loads the display tab's QML over a real GUI manager and checks both directions: edits in the
 * controls must end up in configuration copies, and values from the configuration must fill the
 * controls without being written back. SetUp() publishes the manager, its model and the radar
 * views as context properties, creates the tab and only then starts the manager, so the signals of
 * its first entry fill the tab. Tests act through eval(), which runs QML expressions inside the
 * tab, and gather the resulting copies with applied(). Events the tab raises pass through a small
 * QML object that notes their names before handing them on.
 */
#include "DisplayTabHarness.h"
#include "views/QmlTestSupport.h"

#include <QQmlExpression>
#include <QSignalSpy>

#include <functional>

namespace {

using namespace kelda;
using namespace kelda::test;

// The display tab over the real GUI manager, loaded before the manager enters its main state, as in
// the main window.
class DisplayViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Type registration is process-wide while SetUp() runs for each test, so a function-local
        // static makes it happen once.
        static const bool registered = [] {
            qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel",
                                                    QStringLiteral("enums"));
            return true;
        }();
        (void)registered;
        // The harness member was built before SetUp() and has already reset Config, so these
        // values are still in place when start() loads them.
        Config::getInstance()->display.map = QStringLiteral("None");
        Config::getInstance()->display.metaDataMask = 0b11;
        Config::getInstance()->display.trackFiltering.trackFilterRadarMask = 0b0011;
        // The named events the tab raises are counted on their way to the manager.
        m_harness.setContextProperty("realGuiMgr", &m_gui.m_gui);
        // The tab gets this object as guiMgr. Its raise() notes the name and calls the real
        // manager, which it reaches through realGuiMgr.
        m_raised = m_harness.create("import QtQml 2.15\nQtObject { property var names: []\n"
                                    " function raise(name) { names.push(name); realGuiMgr.raise(name) } }");
        ASSERT_NE(m_raised, nullptr);
        m_harness.setContextProperty("guiMgr", m_raised);
        m_harness.setContextProperty("guiMgrModel", &m_gui.model());
        for (int slot = 0; slot < 4; ++slot) {
            m_harness.setContextProperty(
                QByteArray("guiMgrRadarModel" + QByteArray::number(slot)).constData(),
                &m_gui.m_gui.getRadarModel(slot));
        }
        // Capture begins before the tab is created, so that binding errors during loading count as
        // well.
        m_capture = std::make_unique<QtMessageCapture>();
        m_tab = m_harness.create("import QtQuick 2.15\nCorvTabDisplay { width: 400; height: 900 }");
        ASSERT_NE(m_tab, nullptr);
        m_gui.start();
        // Takes and answers whatever the entry sent, so a test's first applied() returns only the
        // copies it caused itself.
        m_gui.applied();
    }
    // A QML message fails the test even if its expectations held, which catches binding errors in
    // parts of the tab the test does not read.
    void TearDown() override {
        const QStringList messages = qmlMessages(m_capture->messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
    // The expression is evaluated in the tab's own context, with the tab as its scope object, so
    // ids such as mapDropDown resolve as they do inside the tab. An error is reported as a
    // failure, yet the caller goes on with whatever value came back.
    QVariant eval(const QString& expression) {
        QQmlExpression expr(qmlContext(m_tab), m_tab, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        return value;
    }
    QVariant eval(const char* expression) { return eval(QString::fromLatin1(expression)); }
    // The list is not cleared between calls, so the count covers the whole test, including the
    // loading in SetUp().
    int raisedCount(const char* name) {
        return m_raised->property("names").toStringList().count(QString::fromLatin1(name));
    }
    // The property of every radar view, which must all agree.
    QVariant radarProperty(const char* name) {
        const QVariant first = m_gui.m_gui.getRadarModel(0).property(name);
        for (int slot = 1; slot < 4; ++slot) {
            EXPECT_EQ(m_gui.m_gui.getRadarModel(slot).property(name), first) << name << " of slot " << slot;
        }
        return first;
    }

    // Members are destroyed in reverse order, so the QML harness goes before the manager whose
    // objects its context properties point to. Declaring m_gui below it would leave those pointers
    // dangling while the harness is destroyed.
    DisplayTabHarness m_gui;
    QmlHarness m_harness;
    std::unique_ptr<QtMessageCapture> m_capture;
    QObject* m_raised = nullptr;
    QObject* m_tab = nullptr;
};

TEST_F(DisplayViewTest, StoredMapIsSelectedAndAnnouncedAndAChoiceIsStored) {
    EXPECT_EQ(eval("mapDropDown.currentIndex").toInt(), 2);
    QSignalSpy street(&m_gui.model(), &GuiMgrModel::esriStreetMapType);
    eval("mapDropDown.itemSelected(1)");
    settle(20);
    EXPECT_EQ(street.count(), 1);
    const auto sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.map, QStringLiteral("EsriStreet"));
    // The stored name comes back on the next entry; an unknown one selects None.
    emit m_gui.model().guiInitMapType(QStringLiteral("esristreet"));
    settle(20);
    // Names are matched by case: esristreet is not EsriStreet, so the selection falls to index 2,
    // the same one the stored None gave at the start.
    EXPECT_EQ(eval("mapDropDown.currentIndex").toInt(), 2);
}

TEST_F(DisplayViewTest, AtMostSixMetadataFieldsAndEachChangeIsStored) {
    EXPECT_EQ(eval("metaDataSelCount").toInt(), 2);
    // Fields 2 to 5 of the grid make six; the seventh stays unchecked.
    for (int i = 2; i < 7; ++i) {
        QQmlExpression expr(qmlContext(m_tab), m_tab,
                            QStringLiteral("metaDataBoxes.itemAt(%1).box.checked = true").arg(i));
        expr.evaluate();
    }
    settle(20);
    EXPECT_EQ(eval("metaDataSelCount").toInt(), 6);
    EXPECT_FALSE(eval("metaDataBoxes.itemAt(6).box.checked").toBool());
    const auto sent = m_gui.applied();
    ASSERT_FALSE(sent.empty());
    uint mask = sent.back()->display.metaDataMask;
    int bits = 0;
    // Each pass clears the lowest set bit, so the passes count the bits: 0b110 & 0b101 leaves
    // 0b100, and the next pass leaves 0.
    for (; mask; mask &= mask - 1) {
        ++bits;
    }
    EXPECT_EQ(bits, 6);
}

TEST_F(DisplayViewTest, TrackTailIsSentOnlyWhenADragEndsOnANewValue) {
    eval("trackTailSlider.value = 15");
    eval("trackTailSlider.value = 10");
    // The value left 10 and came back before the drag ended, so nothing differs from the loaded
    // setting. Changing the value alone sends nothing either; the end of the drag is what compares
    // and sends.
    eval("trackTailSlider.sliderDragStopped()");
    EXPECT_TRUE(m_gui.applied().empty());
    eval("trackTailSlider.value = 15");
    eval("trackTailSlider.sliderDragStopped()");
    const auto sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.trackTailSec, 15u);
}

TEST_F(DisplayViewTest, ClassThresholdIsSentWhenItSettlesAndClassBoxesEditTheStoredMask) {
    // Loaded from the stored defaults: threshold 95, every class shown.
    EXPECT_EQ(eval("thresholdSlider.value").toInt(), 95);
    EXPECT_EQ(eval("thresholdField.textFieldId.text").toString(), QStringLiteral("95"));
    // Set while not dragged: sent at once, and only when it differs from the last one sent.
    eval("thresholdSlider.value = 80");
    auto sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.classifier.classDeclarationThreshold, 80u);
    eval("thresholdSlider.sliderDragStopped()");
    EXPECT_TRUE(m_gui.applied().empty());
    // A field that is not a number goes back to 95, which moves the slider and is sent.
    eval("thresholdField.textFieldId.text = 'x'; thresholdField.editDone()");
    EXPECT_EQ(eval("thresholdField.textFieldId.text").toString(), QStringLiteral("95"));
    sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.classifier.classDeclarationThreshold, 95u);

    // "Undeclared" is bit 8; unchecking every box stores 0.
    eval("classBoxes.itemAt(8).box.checked = false");
    // All nine bits were set, 0x1FF; without bit 8 that leaves 0xFF.
    sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.classifier.classSelectionMask, 0xFFu);
    for (int i = 0; i < 8; ++i) {
        eval(QStringLiteral("classBoxes.itemAt(%1).box.checked = false").arg(i));
        // Taken in each pass, so the next box edits the mask just stored: 0xFE, 0xFC, 0xF8 and so
        // on down to 0.
        sent = m_gui.applied();
        ASSERT_EQ(sent.size(), 1u);
    }
    EXPECT_EQ(sent.back()->display.classifier.classSelectionMask, 0u);

    // A stored change comes back through guiInitClassifier and stores nothing new.
    Config::getInstance()->display.classifier.classSelectionMask = 0b100000101;
    Config::getInstance()->display.classifier.classDeclarationThreshold = 70;
    emit m_gui.model().guiInitClassifier();
    settle(20);
    EXPECT_EQ(eval("thresholdSlider.value").toInt(), 70);
    // The mask 0b100000101 has bits 0, 2 and 8 set, so of these four boxes only box 1 is
    // unchecked.
    EXPECT_EQ(eval("[0, 1, 2, 8].map(function (i) { return classBoxes.itemAt(i).box.checked })").toList(),
              (QVariantList{true, false, true, true}));
    EXPECT_TRUE(m_gui.applied().empty());
}

// Values the controls cannot show (they clamp them or fall back) and boxes that change on loading:
// filling the tab from them writes nothing back, with or without writes waiting for their answer;
// the operator's own change still does.
TEST_F(DisplayViewTest, FillingTheTabFromTheConfigurationStoresNothing) {
    for (const bool writeWaiting : {false, true}) {
        SCOPED_TRACE(writeWaiting ? "a write waiting" : "no write waiting");
        if (writeWaiting) {
            // Answered only by applied(): until then the tab's loading finds a write in flight.
            eval("trackTailSlider.value = 25; trackTailSlider.sliderDragStopped()");
        }
        Config* config = Config::getInstance();
        config->display.map = QStringLiteral("Bing");
        config->display.trackTailSec = 600;
        config->display.classifier.classDeclarationThreshold = 1000;
        config->display.classifier.classSelectionMask = 0x0F0;
        TrackFilterConfig& f = config->display.trackFiltering;
        f.trackFilterConfCheck = f.trackFilterAglCheck = f.trackFilterVelCheck = true;
        // These flags and the radar mask differ between the passes, so loading flips boxes in the
        // second pass too.
        f.trackFilterRcsCheck = f.trackFilterStateCheck = !writeWaiting;
        f.trackFilterRadarMask = writeWaiting ? 0b1100 : 0b1010;
        f.trackFilterVelMax = 5000.0f;
        QJsonObject before;
        // The configuration is written out as JSON before and after, so a write-back to any field
        // in that output shows up, not only to those set here.
        config->writeRadarConfig(before);
        QSignalSpy none(&m_gui.model(), &GuiMgrModel::noneMapType);

        // This waits for the event to be handled but answers no request, so in the second pass the
        // write is still waiting while the tab fills.
        m_gui.raise("GuiDisplayTabRefresh");
        EXPECT_EQ(eval("mapDropDown.currentIndex").toInt(), 2);
        EXPECT_EQ(none.count(), 1);
        // The stored 1000 is clamped to the slider's end, 100, and that move must not be taken for
        // an operator's edit.
        EXPECT_EQ(eval("thresholdSlider.value").toInt(), 100);
        EXPECT_TRUE(eval("confFilter.box.checked && velFilter.box.checked").toBool());
        // The box goes from unchecked to checked in the first pass and stays checked in the
        // second, so the running count is 1 both times. The event is raised during loading, and
        // still nothing may be stored.
        EXPECT_EQ(raisedCount("FilterVelSelectChanged"), 1);
        QJsonObject after;
        Config::getInstance()->writeRadarConfig(after);
        EXPECT_EQ(after, before);
        // Only the waiting write goes out.
        const auto sent = m_gui.applied();
        ASSERT_EQ(sent.size(), writeWaiting ? 1u : 0u);
        if (writeWaiting) {
            // The waiting copy keeps the 25 it was sent with, although the current configuration
            // was set to 600 after that.
            EXPECT_EQ(sent[0]->display.trackTailSec, 25u);
        }
    }
    // Moved by the operator to the end it shows, the threshold is stored.
    eval("thresholdSlider.value = 99; thresholdSlider.value = 100");
    // The slider already stood at 100 from the clamped load, so setting 100 alone would be no
    // change; the step through 99 makes it one.
    const auto sent = m_gui.applied();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()->display.classifier.classDeclarationThreshold, 100u);
}

TEST_F(DisplayViewTest, FilterFieldsKeepMinimumBelowMaximumAndReachTheRadarViewsAndTheStore) {
    const struct {
        const char* filter;
        const char* edit;    // applied to the filter row, after a "load" of the partner's value
        const char* partner; // the partner's value loaded first, or null
        double shown;
        const char* radarProperty;
        std::function<double(const TrackFilterConfig&)> stored;
    } cases[] = {
        // Not a number: the field's default.
        {"confFilter", "editMin('x')", nullptr, 5, "trackFilterConf",
         [](const TrackFilterConfig& f) { return f.trackFilterConf; }},
        {"confFilter", "editMin('40')", nullptr, 40, "trackFilterConf",
         [](const TrackFilterConfig& f) { return f.trackFilterConf; }},
        {"aglFilter", "editMax('')", nullptr, 10000, "trackFilterAglMax",
         [](const TrackFilterConfig& f) { return f.trackFilterAglMax; }},
        {"velFilter", "editMax('x')", "load(false, 3)", 100, "trackFilterVelMax",
         [](const TrackFilterConfig& f) { return f.trackFilterVelMax; }},
        {"rcsFilter", "editMin('x')", "load(true, -1)", -25, "trackFilterRcsMin",
         [](const TrackFilterConfig& f) { return f.trackFilterRcsMin; }},
        // A maximum below the minimum becomes minimum + 1, within the upper limit.
        {"aglFilter", "editMax('20')", "load(false, 30)", 31, "trackFilterAglMax",
         [](const TrackFilterConfig& f) { return f.trackFilterAglMax; }},
        {"rcsFilter", "editMax('-30')", "load(false, -25)", -24, "trackFilterRcsMax",
         [](const TrackFilterConfig& f) { return f.trackFilterRcsMax; }},
        {"velFilter", "editMax('5')", "load(false, 1000)", 1000, "trackFilterVelMax",
         [](const TrackFilterConfig& f) { return f.trackFilterVelMax; }},
        // A minimum above the maximum becomes maximum - 1, within the lower limit.
        {"aglFilter", "editMin('50000')", "load(true, 10000)", 9999, "trackFilterAglMin",
         [](const TrackFilterConfig& f) { return f.trackFilterAglMin; }},
        {"rcsFilter", "editMin('0')", "load(true, -130)", -130, "trackFilterRcsMin",
         [](const TrackFilterConfig& f) { return f.trackFilterRcsMin; }},
        {"velFilter", "editMin('20')", "load(true, 50)", 20, "trackFilterVelMin",
         [](const TrackFilterConfig& f) { return f.trackFilterVelMin; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + "." + c.edit);
        // The first argument of load() picks the end, false for the minimum and true for the
        // maximum. For example, load(false, 1000) puts the velocity minimum at the upper limit, so
        // editMax('5') would give 1001 and is held at 1000.
        if (c.partner) {
            eval(QStringLiteral("%1.%2").arg(QLatin1String(c.filter), QLatin1String(c.partner)));
        }
        // Drains what loading the partner may have sent, so that `sent` below belongs to the edit
        // alone.
        m_gui.applied();
        eval(QStringLiteral("%1.%2").arg(QLatin1String(c.filter), QLatin1String(c.edit)));
        // The edit's name tells which field to read; the value of confFilter sits in its minimum
        // field.
        const bool isMax = QByteArray(c.edit).startsWith("editMax");
        EXPECT_EQ(eval(QStringLiteral("%1.%2.textFieldId.text")
                           .arg(QLatin1String(c.filter), QLatin1String(isMax ? "maxField" : "minField")))
                      .toString(),
                  QString::number(c.shown));
        EXPECT_DOUBLE_EQ(radarProperty(c.radarProperty).toDouble(), c.shown);
        const auto sent = m_gui.applied();
        // An unchanged value is dropped by the manager; every other one is stored.
        if (!sent.empty()) {
            EXPECT_DOUBLE_EQ(c.stored(sent.back()->display.trackFiltering), c.shown);
        }
        // Checked even when no copy went out: the value must then have been stored before the
        // edit.
        EXPECT_DOUBLE_EQ(c.stored(Config::getInstance()->display.trackFiltering), c.shown);
    }
}

TEST_F(DisplayViewTest, FilterBoxesRaiseTheirEventOnceStoreTheFlagAndUnlockTheirFields) {
    EXPECT_FALSE(eval("aglFilter.maxField.textFieldId.enabled").toBool());
    const struct {
        const char* box;
        const char* event;
        std::function<bool(const TrackFilterConfig&)> stored;
    } cases[] = {
        {"confFilter.box", "FilterConfSelectChanged",
         [](const TrackFilterConfig& f) { return f.trackFilterConfCheck; }},
        {"aglFilter.box", "FilterAglSelectChanged",
         [](const TrackFilterConfig& f) { return f.trackFilterAglCheck; }},
        {"velFilter.box", "FilterVelSelectChanged",
         [](const TrackFilterConfig& f) { return f.trackFilterVelCheck; }},
        {"rcsFilter.box", "FilterRcsSelectChanged",
         [](const TrackFilterConfig& f) { return f.trackFilterRcsCheck; }},
        {"unconfirmedFilter.box", "FilterUnconfirmedSelectChanged",
         [](const TrackFilterConfig& f) { return f.trackFilterStateCheck; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        eval(QStringLiteral("%1.checked = true").arg(QLatin1String(c.box)));
        EXPECT_EQ(raisedCount(c.event), 1);
        auto sent = m_gui.applied();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(c.stored(sent[0]->display.trackFiltering));
        eval(QStringLiteral("%1.checked = false").arg(QLatin1String(c.box)));
        // The count runs on from the checking above, so one event for each change makes 2.
        EXPECT_EQ(raisedCount(c.event), 2);
        sent = m_gui.applied();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_FALSE(c.stored(sent[0]->display.trackFiltering));
    }
    // The loop left this box unchecked, so checking it again must unlock both fields.
    eval("aglFilter.box.checked = true");
    EXPECT_TRUE(
        eval("aglFilter.maxField.textFieldId.enabled && aglFilter.minField.textFieldId.enabled").toBool());
}

TEST_F(DisplayViewTest, RadarFiltersAppearInEngineeringModeAndEditTheStoredMask) {
    EXPECT_FALSE(eval("radarFilterRow.visible").toBool());
    // Loaded from the stored mask 0b0011.
    EXPECT_EQ(eval("[0, 1, 2, 3].map(function (i) { return radarFilters.itemAt(i).box.checked })").toList(),
              (QVariantList{true, true, false, false}));
    // The boxes were filled from the mask while their row was still hidden; this signal makes the
    // row visible.
    emit m_gui.model().enableEngMode();
    EXPECT_TRUE(eval("radarFilterRow.visible").toBool());
    eval("radarFilters.itemAt(2).box.checked = true");
    const auto sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    // Box 2 adds bit 2 to the loaded 0b0011, and the copy carries the whole mask, 0b0111.
    EXPECT_EQ(sent[0]->display.trackFiltering.trackFilterRadarMask, 0b0111u);
}

} // namespace
