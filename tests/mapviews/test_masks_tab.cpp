#include "MasksModelStandIn.h"
#include "models/mapmodels/PolygonZoneMaskModel.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "views/QmlTestSupport.h"

#include <QQmlExpression>

#include <array>

namespace {

using namespace kelda;
using namespace kelda::test;

// Azimuth and range are the same for each zone, since the row tests look only at the name, the
// indices, the type and the enabled flag.
ZoneData zone(const char* name, int32_t maskIndex, int32_t radarIndex, uint8_t type, bool enabled = true) {
    ZoneData z;
    z.name = QString::fromLatin1(name);
    z.azMin = -10;
    z.azMax = 10;
    z.rangeMin = 100;
    z.rangeMax = 900;
    z.maskIndex = maskIndex;
    z.radarIndex = radarIndex;
    z.maskType = type;
    z.enabled = enabled;
    return z;
}

// The masks tab over a stand-in of the GUI model's masks members, the four slots' zone-mask models and
// the polygon zone model, shown in a window. The named events it raises are counted.
class MasksTabTest : public ::testing::Test {
protected:
    // Order matters here: the context properties must exist before the tab is created, because its
    // bindings look them up by name while it loads.
    void SetUp() override {
        registerProgramTypes();
        m_model = m_harness.create(MASKS_MODEL_STAND_IN);
        ASSERT_NE(m_model, nullptr);
        // The cast to QObject* makes the variant hold a plain object pointer, which a QML `var`
        // property can take as an object.
        m_model->setProperty("polygonZoneMaskModel", QVariant::fromValue(static_cast<QObject*>(&m_polygons)));
        m_harness.setContextProperty("guiMgrModel", m_model);
        m_gui = m_harness.create("import QtQml 2.15\nQtObject { property var names: []\n function "
                                 "raise(name) { names.push(name) } }");
        ASSERT_NE(m_gui, nullptr);
        m_harness.setContextProperty("guiMgr", m_gui);
        // The slots become the context names guiMgrRadarModel0 to guiMgrRadarModel3, each wrapping
        // the zone model of the same index.
        for (int slot = 0; slot < 4; ++slot) {
            QObject* radar =
                m_harness.create("import QtQml 2.15\nQtObject { property var zoneMaskModel: null }");
            ASSERT_NE(radar, nullptr);
            radar->setProperty("zoneMaskModel", QVariant::fromValue(static_cast<QObject*>(&m_zones[slot])));
            m_harness.setContextProperty(
                QByteArray("guiMgrRadarModel" + QByteArray::number(slot)).constData(), radar);
        }
        // Capturing starts just before the tab is created, so that warnings raised while it loads
        // count as well as later ones.
        m_capture = std::make_unique<QtMessageCapture>();
        m_tab = m_harness.createShown("import QtQuick 2.15\nCorvTabMasks { width: 300; height: 1000 }", 300,
                                      1000);
        ASSERT_NE(m_tab, nullptr);
    }
    // A QML warning, such as a failed binding, fails the test here even when all of its own checks
    // passed.
    void TearDown() override {
        const QStringList messages = qmlMessages(m_capture->messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // Runs in the QML context of `scope`, so ids and properties visible there can be named
    // directly. A script error is recorded as a test failure, but the test carries on with
    // whatever value came back.
    QVariant evalIn(QObject* scope, const QString& expression) {
        QQmlExpression expr(qmlContext(scope), scope, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        // A JavaScript array can arrive wrapped in a QJSValue. Unwrapping it lets callers use
        // toList and toStringList on the result.
        return value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    }
    QVariant eval(const QString& expression) { return evalIn(m_tab, expression); }
    QVariant eval(const char* expression) { return eval(QString::fromLatin1(expression)); }
    // Emits a stand-in signal or sets one of its answers, e.g. "guiInitClutterMaskWidth(5)".
    void model(const QString& expression) {
        // Pending events are handled before returning, so reactions of the tab that are queued
        // have run by the next check.
        evalIn(m_model, expression);
        QCoreApplication::processEvents();
    }
    void model(const char* expression) { model(QString::fromLatin1(expression)); }
    // The argument lists of the calls of `name` since the last `clearCalls`.
    QVariantList calls(const char* name) {
        return evalIn(m_model, QStringLiteral("callsOf('%1')").arg(QLatin1String(name))).toList();
    }
    // The arguments of the last call of `name`, as texts.
    QStringList lastCall(const char* name) {
        // With no call recorded the result is an empty list, so a comparison fails cleanly and
        // `value(n)` gives an empty string instead of reading past the end. Arguments become
        // texts, so the number 9 and the text "9" compare equal.
        const QVariantList all = calls(name);
        QStringList texts;
        for (const QVariant& v : all.isEmpty() ? QVariantList() : all.last().toList()) {
            texts << v.toString();
        }
        return texts;
    }
    // Empties the record for all method names, not just one.
    void clearCalls() { evalIn(m_model, QStringLiteral("calls = []")); }
    QStringList raised() { return m_gui->property("names").toStringList(); }
    // Types `text` into a field and finishes the edit, as leaving the field does.
    void type(const QString& field, const QString& text) {
        // The text is pasted into a quoted script string, so it must not hold a single quote or a
        // backslash. Assigning it does not end the edit, which is why `editDone` is raised
        // separately.
        eval(field + QStringLiteral(".textFieldId.text = '") + text + QLatin1Char('\''));
        eval(field + QStringLiteral(".editDone()"));
    }
    void type(const char* field, const char* text) {
        type(QString::fromLatin1(field), QString::fromLatin1(text));
    }

    // Members are destroyed in reverse order, so the harness goes after the models its objects
    // refer to. TearDown has read the captured messages before that.
    QmlHarness m_harness;
    std::array<ZoneMaskModel, 4> m_zones;
    PolygonZoneMaskModel m_polygons;
    QObject* m_model = nullptr;
    QObject* m_gui = nullptr;
    std::unique_ptr<QtMessageCapture> m_capture;
    QObject* m_tab = nullptr;
};

// A global minimum is held between the slider's start and one below the maximum, a global maximum
// between one above the minimum and the slider's end. So a minimum of 60 against a maximum of 60
// becomes 59, and a maximum of 20 against a minimum of 30 becomes 31. Text that is no number takes
// the lowest value allowed: "-" as a minimum gives -50, and an empty maximum above 10 gives 11.
TEST_F(MasksTabTest, GlobalFieldsClampAgainstTheOtherHandleAndTheSliderEnds) {
    const struct {
        const char* row;
        int initMin, initMax;
        const char* field;
        const char* text;
        int shown;
        const char* method;
    } cases[] = {
        {"rcs", -30, 100, "min", "-", -50, "sendGuiGlobalRcsMinUpdated"},
        {"rcs", -30, 100, "min", "-80", -50, "sendGuiGlobalRcsMinUpdated"},
        {"rcs", -30, 60, "min", "60", 59, "sendGuiGlobalRcsMinUpdated"},
        {"rcs", 30, 100, "max", "20", 31, "sendGuiGlobalRcsMaxUpdated"},
        {"rcs", 10, 100, "max", "", 11, "sendGuiGlobalRcsMaxUpdated"},
        {"rcs", 10, 50, "max", "150", 100, "sendGuiGlobalRcsMaxUpdated"},
        {"agl", -30, 10000, "min", "20000", 9999, "sendGuiGlobalAglMinUpdated"},
        {"agl", -30, 10000, "max", "-20000", -29, "sendGuiGlobalAglMaxUpdated"},
        {"agl", -30, 500, "max", "800", 800, "sendGuiGlobalAglMaxUpdated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.field + " " + c.text);
        const bool rcs = QLatin1String(c.row) == QLatin1String("rcs");
        // The AGL signal carries one more argument than the RCS one, the state of its check box.
        // It is true here so that the row's fields are enabled.
        model(rcs ? QStringLiteral("guiInitGlobalRcsMasks(%1, %2)").arg(c.initMin).arg(c.initMax)
                  : QStringLiteral("guiInitGlobalAglMasks(true, %1, %2)").arg(c.initMin).arg(c.initMax));
        // Set from the configuration: nothing goes back.
        EXPECT_TRUE(calls(c.method).isEmpty());
        const QString row = QLatin1String(c.row) + QStringLiteral("Row");
        const QString field = row + QLatin1Char('.') + QLatin1String(c.field) + QStringLiteral("Field");
        type(field, QString::fromLatin1(c.text));
        // The field, the handle and the value sent must all agree on the clamped number, not on
        // the text typed.
        EXPECT_EQ(eval(field + QStringLiteral(".textFieldId.text")).toString(), QString::number(c.shown));
        const bool isMin = QLatin1String(c.field) == QLatin1String("min");
        EXPECT_EQ(eval(row + (isMin ? QStringLiteral(".slider.first.value")
                                    : QStringLiteral(".slider.second.value")))
                      .toInt(),
                  c.shown);
        EXPECT_EQ(lastCall(c.method), QStringList{QString::number(c.shown)});
        // Several cases share a method, so without this the next case would find these calls when
        // it checks that configuring sends nothing.
        clearCalls();
    }
}

// Assigning a handle's value does not count as a touch, so each simulated drag assigns the value
// and then raises the slider's signal by hand.
TEST_F(MasksTabTest, GlobalHandlesStayApartAndSendWhenReleasedAndTheClutterWidthOnlyWhenChanged) {
    model("guiInitGlobalRcsMasks(0, 10)");
    eval("rcsRow.slider.first.value = 10");
    eval("rcsRow.slider.firstValueTouchChanged()");
    // The minimum was dragged onto the maximum of 10 and is pushed back to 9, keeping the gap of
    // one that typed values also keep.
    EXPECT_EQ(eval("rcsRow.slider.first.value").toInt(), 9);
    EXPECT_EQ(eval("rcsRow.minField.textFieldId.text").toString(), QStringLiteral("9"));
    // Moving a handle updates the field at once, but the back end hears of it only when the drag
    // stops.
    EXPECT_TRUE(calls("sendGuiGlobalRcsMinUpdated").isEmpty());
    eval("rcsRow.slider.firstDragStopped()");
    EXPECT_EQ(lastCall("sendGuiGlobalRcsMinUpdated"), QStringList{"9"});
    // At the slider's start the minimum cannot give way, so the maximum stays one above it.
    model("guiInitGlobalRcsMasks(-50, -49)");
    eval("rcsRow.slider.second.value = -50");
    eval("rcsRow.slider.secondValueTouchChanged()");
    EXPECT_EQ(eval("rcsRow.slider.second.value").toInt(), -49);
    // The same rule from the other side: a minimum dragged to -49 meets the maximum there and
    // falls back to -50.
    eval("rcsRow.slider.first.value = -49");
    eval("rcsRow.slider.firstValueTouchChanged()");
    EXPECT_EQ(eval("rcsRow.slider.first.value").toInt(), -50);

    eval("clutterSlider.value = 3");
    eval("clutterSlider.sliderDragStopped()");
    eval("clutterSlider.sliderDragStopped()");
    // The second stop sends nothing, because the width is still the 3 that was sent by the first.
    EXPECT_EQ(calls("sendGuiClutterMaskWidthUpdated").size(), 1);
    EXPECT_EQ(lastCall("sendGuiClutterMaskWidthUpdated"), QStringList{"3"});
    // A width set by the back end also counts as already known, so stopping at 5 adds no call and
    // the count stays at one.
    model("guiInitClutterMaskWidth(5)");
    EXPECT_EQ(eval("clutterSlider.value").toInt(), 5);
    eval("clutterSlider.sliderDragStopped()");
    EXPECT_EQ(calls("sendGuiClutterMaskWidthUpdated").size(), 1);
}

TEST_F(MasksTabTest, AglCheckBoxGatesItsFieldsAndTheGlobalControlsFollowTheBackEnd) {
    model("guiInitGlobalAglMasks(true, -30, 10000)");
    EXPECT_TRUE(eval("aglCheck.checkboxId.checked").toBool());
    EXPECT_TRUE(eval("aglRow.minField.fieldEnabled && aglRow.slider.enabled").toBool());
    EXPECT_TRUE(calls("sendGuiGlobalAglEnableUpdated").isEmpty());
    // The text beside the box toggles it too.
    auto* label = eval("aglCheck.parent.children[1]").value<QQuickItem*>();
    // The label is found by its position, as the second child of the check box's parent, so
    // reordering those children breaks this lookup.
    ASSERT_NE(label, nullptr);
    // A real click at the label's centre also tests that nothing lies over it, which raising a
    // signal would not.
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, Qt::NoModifier, centreOf(label));
    EXPECT_EQ(lastCall("sendGuiGlobalAglEnableUpdated"), QStringList{"false"});
    EXPECT_FALSE(eval("aglRow.minField.fieldEnabled || aglRow.maxField.fieldEnabled || aglRow.slider.enabled")
                     .toBool());

    // The click above switched the box off. It is set again here, because the AGL fields come back
    // with the global controls only if the box is checked.
    model("guiInitGlobalAglMasks(true, -30, 10000)");
    model("globalMasksDisable()");
    EXPECT_FALSE(eval("clutterSlider.enabled || rcsRow.minField.fieldEnabled || rcsRow.slider.enabled || "
                      "aglCheck.checkboxId.enabled || aglRow.maxField.fieldEnabled")
                     .toBool());
    model("globalMasksEnable()");
    EXPECT_TRUE(eval("clutterSlider.enabled && rcsRow.minField.fieldEnabled && rcsRow.slider.enabled && "
                     "aglCheck.checkboxId.enabled && aglRow.maxField.fieldEnabled")
                    .toBool());
}

// The cases run on one tab in the order listed, and each starts from the limits the previous one
// left. The unknown build in mode 0 relies on this, so its place directly after B1b matters. In
// mode 2 the limits are the same for both builds listed, and the unknown one gets no warning text.
TEST_F(MasksTabTest, ZoneLimitsFollowTheFpgaBuildAndTheProduct) {
    const struct {
        const char* fpga;
        int mode;
        int rangeLo, rangeHi;
        double velLo, velHi;
        int azLo, azHi, elLo, elHi;
        const char* rangeTip;
        const char* velTip;
        const char* azTip;
    } cases[] = {
        {"A1a", 0, 21, 5987, -15, 15, -60, 60, -40, 40, "21 to 5987", "Radial velocity: -15 to 15",
         "Even numbers:\n-60 to 60"},
        {"B1b", 0, 21, 2997, -28, 28, -60, 60, -40, 40, "21 to 2997", "Radial velocity: -28 to 28",
         "Even numbers:\n-60 to 60"},
        {"A1a", 1, 10, 1200, -15, 15, -60, 60, -40, 40, "10 to 1200", "Radial velocity: -15 to 15",
         "Even numbers:\n-60 to 60"},
        // An unknown build keeps the limits it had (B1b's here) and says so.
        {"B1b", 0, 21, 2997, -28, 28, -60, 60, -40, 40, "21 to 2997", "Radial velocity: -28 to 28",
         "Even numbers:\n-60 to 60"},
        {"C2x", 0, 21, 2997, -28, 28, -60, 60, -40, 40, "Unknown FPGA version", "Unknown FPGA version",
         "Even numbers:\n-60 to 60"},
        {"A1a", 2, 100, 25000, 0, 1000, -65, 65, -40, 50, "100 to 25000", "Absolute velocity: 0 to 1000",
         "-65 to 65"},
        {"C2x", 2, 100, 25000, 0, 1000, -65, 65, -40, 50, "100 to 25000", "Absolute velocity: 0 to 1000",
         "-65 to 65"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fpga) + " mode " + std::to_string(c.mode));
        // The build and the mode are set before `updateMaskValues`, so that the limits checked
        // below are worked out from the new pair.
        model(QStringLiteral("fpga = '%1'; productMode = %2").arg(QLatin1String(c.fpga)).arg(c.mode));
        model("updateMaskValues(3000, 100)");
        EXPECT_EQ(eval("rangeRow.slider.start").toInt(), c.rangeLo);
        EXPECT_EQ(eval("rangeRow.slider.end").toInt(), c.rangeHi);
        EXPECT_DOUBLE_EQ(eval("velocityRow.slider.start").toDouble(), c.velLo);
        EXPECT_DOUBLE_EQ(eval("velocityRow.slider.end").toDouble(), c.velHi);
        // Azimuth runs from its maximum on the left to its minimum on the right.
        EXPECT_EQ(eval("azRow.slider.start").toInt(), c.azHi);
        EXPECT_EQ(eval("azRow.slider.end").toInt(), c.azLo);
        EXPECT_EQ(eval("elRow.slider.start").toInt(), c.elLo);
        EXPECT_EQ(eval("elRow.slider.end").toInt(), c.elHi);
        EXPECT_EQ(eval("rangeRow.tip").toString(), QString::fromLatin1(c.rangeTip));
        EXPECT_EQ(eval("velocityRow.tip").toString(), QString::fromLatin1(c.velTip));
        EXPECT_EQ(eval("azRow.tip").toString(), QString::fromLatin1(c.azTip));
        // Handles: the range at 40 % and 60 % of the configured 100 to 3000 m (within the limits), the
        // azimuth at 40 % and 60 % of its span, the others at the ends.
        EXPECT_EQ(eval("rangeRow.slider.first.value").toInt(), std::clamp(1260, c.rangeLo, c.rangeHi));
        EXPECT_EQ(eval("rangeRow.slider.second.value").toInt(), std::clamp(1840, c.rangeLo, c.rangeHi));
        // Counted from the maximum on the left: for 60 to -60 the first handle is at (180 - 120) /
        // 5 = 12 and the second at -12. For 65 to -65 they are at 13 and -13.
        EXPECT_EQ(eval("azRow.slider.first.value").toInt(), (3 * c.azHi + 2 * c.azLo) / 5);
        EXPECT_EQ(eval("azRow.slider.second.value").toInt(), (2 * c.azHi + 3 * c.azLo) / 5);
        EXPECT_EQ(eval("elRow.slider.first.value").toInt(), c.elLo);
        EXPECT_DOUBLE_EQ(eval("velocityRow.slider.second.value").toDouble(), c.velHi);
    }
}

// Unlike the global rows, a zone's minimum and maximum may be equal. A value that passes the other
// handle is rewritten to that handle's value, while one beyond the slider's end stays in the field
// as typed.
TEST_F(MasksTabTest, ZoneFieldsClampAgainstTheOtherHandleAndSendTheTextsAsTyped) {
    model("zoneEditEnable()");
    model("updateMaskValues(3000, 100)");
    model("addLoadMaskFields()");
    // The fields are filled from the handles' resting places. Velocity is written with one decimal
    // and the other rows as whole numbers.
    EXPECT_EQ(eval("[rangeRow.minText(), rangeRow.maxText(), azRow.minText(), azRow.maxText(), "
                   "velocityRow.minText(), velocityRow.maxText(), rcsZoneRow.minText()]")
                  .toStringList(),
              (QStringList{"1260", "1840", "-12", "12", "-15.0", "15.0", "-50"}));
    // The azimuth's left field is its maximum.
    EXPECT_TRUE(eval("azRow.leftField === azRow.maxField").toBool());

    type("zoneName", "north");
    // The twelve arguments are the name, the type, then minimum and maximum for azimuth,
    // elevation, range, velocity and RCS. Index 6 is therefore the range minimum and index 7 the
    // range maximum.
    EXPECT_EQ(lastCall("zoneSendData").value(0), QStringLiteral("north"));
    // Beyond the slider: the text stays, the handle stops at the end.
    type("rangeRow.maxField", "7000");
    EXPECT_EQ(eval("rangeRow.maxText()").toString(), QStringLiteral("7000"));
    EXPECT_EQ(eval("rangeRow.slider.second.value").toInt(), 5987);
    EXPECT_EQ(lastCall("zoneSendData").value(7), QStringLiteral("7000"));
    type("rangeRow.minField", "2000");
    EXPECT_EQ(eval("rangeRow.slider.first.value").toInt(), 2000);
    type("rangeRow.minField", "6500");
    // The limit is the other handle at 5987, not the 7000 shown in the maximum's field, so 6500 is
    // cut although it is below the text.
    EXPECT_EQ(eval("rangeRow.minText()").toString(), QStringLiteral("5987"));
    EXPECT_EQ(lastCall("zoneSendData").value(6), QStringLiteral("5987"));
    type("azRow.minField", "20");
    EXPECT_EQ(eval("azRow.minText()").toString(), QStringLiteral("12"));
    // The azimuth slider runs downwards, so its second handle is the minimum. The typed 20 is
    // above the maximum of 12 and becomes 12.
    EXPECT_EQ(eval("azRow.slider.second.value").toInt(), 12);
    // Elevation, velocity and RCS only move their handles.
    clearCalls();
    type("elRow.minField", "-10");
    EXPECT_EQ(eval("elRow.slider.first.value").toInt(), -10);
    eval("velocityRow.slider.first.value = -3.3");
    eval("velocityRow.slider.firstValueTouchChanged()");
    EXPECT_EQ(eval("velocityRow.minText()").toString(), QStringLiteral("-3.3"));
    EXPECT_TRUE(calls("zoneSendData").isEmpty());
    // A range handle moved writes its field and sends.
    eval("rangeRow.slider.first.value = 1500");
    eval("rangeRow.slider.firstValueTouchChanged()");
    EXPECT_EQ(lastCall("zoneSendData").value(6), QStringLiteral("1500"));

    model("zoneDynamicGetData()");
    const QStringList expected{"north", "0",    "12",   "12",   "-10", "40",
                               "1500",  "7000", "-3.3", "15.0", "-50", "100"};
    // On request the tab sends the whole form, including the elevation and velocity edits that had
    // sent nothing themselves. The range maximum goes out as the typed 7000, although its handle
    // stands at 5987.
    EXPECT_EQ(lastCall("zoneSendData"), expected);
    // Saving passes the same twelve texts through a different method, while cancelling raises a
    // named event.
    eval("zoneSaveButton.buttonClicked()");
    EXPECT_EQ(lastCall("zoneSaveData"), expected);
    eval("zoneCancelButton.buttonClicked()");
    EXPECT_EQ(raised(), QStringList{"ZoneMaskCancel"});
}

TEST_F(MasksTabTest, ALoadedMaskFillsTheFieldsAndMarksSlidersItExceeds) {
    model("updateMaskValues(3000, 100)");
    model("zoneEditEnable()");
    // The list has the same order as the arguments of `zoneSendData`. The range maximum of 7000 is
    // above the slider's end of 5987, and the other rows checked below fit their sliders.
    model("loadMaskFields(['north', '2', '-20', '30', '-10', '10', '100', '7000', '-1.5', '2.5', '-20', "
          "'40'])");
    EXPECT_EQ(eval("zoneName.textFieldId.text").toString(), QStringLiteral("north"));
    EXPECT_EQ(eval("typeDropDown.currentIndex").toInt(), 2);
    // The left field is the maximum, so the loaded pair -20 and 30 appears as 30, then -20.
    EXPECT_EQ(eval("[azRow.leftField.textFieldId.text, azRow.rightField.textFieldId.text]").toStringList(),
              (QStringList{"30", "-20"}));
    EXPECT_EQ(eval("[azRow.slider.first.value, azRow.slider.second.value]").toList(),
              (QVariantList{30, -20}));
    EXPECT_EQ(eval("velocityRow.maxText()").toString(), QStringLiteral("2.5"));
    EXPECT_TRUE(eval("rangeRow.slider.outOfRange").toBool());
    EXPECT_FALSE(
        eval("azRow.slider.outOfRange || elRow.slider.outOfRange || velocityRow.slider.outOfRange").toBool());
    // While a mask is edited, saving and the fields are open, but adding another zone and
    // switching radar are not.
    EXPECT_TRUE(
        eval("zoneSaveButton.enableButton && rangeRow.fieldsEnabled && !addZoneButton.enableButton && "
             "!radarButtons.enabled")
            .toBool());

    // Back to idle: sliders reset, fields locked, adding as the back end allows.
    model("zoneEditDisable(false)");
    // Leaving the edit drops the out-of-range mark and puts the range handle back at 1840, the 60
    // % point of the configured range.
    EXPECT_FALSE(eval("rangeRow.slider.outOfRange").toBool());
    EXPECT_EQ(eval("rangeRow.slider.second.value").toInt(), 1840);
    EXPECT_FALSE(
        eval("zoneSaveButton.enableButton || rangeRow.fieldsEnabled || addZoneButton.enableButton").toBool());
    EXPECT_TRUE(eval("radarButtons.enabled && trashOn").toBool());
    model("zoneClearFields()");
    EXPECT_EQ(eval("[zoneName.textFieldId.text, rangeRow.minText(), azRow.maxText(), rcsZoneRow.maxText()]")
                  .toStringList(),
              (QStringList{"", "", "", ""}));
    // Clearing empties the texts, but the type has no empty state and returns to the first entry.
    EXPECT_EQ(eval("typeDropDown.currentIndex").toInt(), 0);
    model("zoneDisable(false, false)");
    EXPECT_FALSE(eval("radarButtons.enabled || trashOn || addZoneButton.enableButton").toBool());
}

TEST_F(MasksTabTest, ZoneRowsOfTheSelectedRadarRetypeDeleteAndEnableThroughTheBackEnd) {
    // The zones go into slot 1 before that radar is selected, and the list then shows three rows
    // from it.
    m_zones[1].addData(zone("north", 0, 1, 1));
    m_zones[1].addData(zone("gate", 3, 1, 2));
    m_zones[1].addData(zone("yard", 5, 1, 0, false));
    model("zoneSelectRadarIdx(1)");
    EXPECT_TRUE(eval("radarButtonRepeater.itemAt(1).checked").toBool());
    ASSERT_EQ(eval("zoneList.count").toInt(), 3);
    // The radar index is shown counted from one, so 1 gives R2, while the mask index 3 is shown as
    // it is.
    EXPECT_EQ(eval("zoneList.itemAt(1).selectButton.buttonTextId.text").toString(),
              QStringLiteral("R2.M3 : gate"));
    EXPECT_EQ(eval("zoneList.itemAt(0).typeButton.buttonTextId.text").toString(), QStringLiteral("Hard"));
    EXPECT_FALSE(eval("zoneList.itemAt(2).enableBox.checkboxId.checked").toBool());

    // The type button moves on through the types; a Brenvo radar has no soft masks.
    const struct {
        int mode;
        int row;
        int next;
    } cases[] = {{0, 0, 2}, {0, 1, 0}, {0, 2, 1}, {2, 0, 2}, {2, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " row " + std::to_string(c.row));
        model(QStringLiteral("productMode = %1").arg(c.mode));
        eval(QStringLiteral("zoneList.itemAt(%1).typeButton.buttonClicked()").arg(c.row));
        EXPECT_EQ(lastCall("zoneMaskTypeChange"),
                  (QStringList{QString::number(c.row), QString::number(c.next)}));
    }
    // The mode is still 2 from the last case, so the drop-down offers two entries here.
    model("settingsReadValues(0, [])");
    EXPECT_EQ(eval("typeDropDown.model").toStringList(), (QStringList{"Hard", "Alert"}));

    model("productMode = 0");
    auto* trash = eval("zoneList.itemAt(2).trash").value<QQuickItem*>();
    ASSERT_NE(trash, nullptr);
    // `toggle` changes the box without emitting `toggled`, which Qt keeps for user input, so the
    // signal is raised by hand. The row starts disabled, hence the "true" sent.
    eval("zoneList.itemAt(2).enableBox.checkboxId.toggle(); "
         "zoneList.itemAt(2).enableBox.checkboxId.toggled()");
    EXPECT_EQ(lastCall("zoneMaskEnable"), (QStringList{"2", "true"}));
    // Rows are identified to the back end by their position in the list: "gate" has mask index 3
    // but is selected as 1.
    eval("zoneList.itemAt(1).selectButton.buttonClicked()");
    EXPECT_EQ(lastCall("zoneMaskSelect"), QStringList{"1"});
    // While a mask is edited the rows' type, trash and check box are locked.
    model("zoneEditEnable()");
    EXPECT_TRUE(
        eval("zoneList.itemAt(2).trash.source.toString().endsWith('TrashIconDisabled.png')").toBool());
    EXPECT_FALSE(
        eval("zoneList.itemAt(0).typeButton.enableButton || zoneList.itemAt(0).enableBox.checkboxId.enabled")
            .toBool());
    model("zoneEditDisable(true)");
    // The zone section grows to its new rows in an animation; until it has, the next section's header
    // lies over the last row.
    ASSERT_TRUE(waitFor([&] {
        // Scrolls the trash icon to 200 pixels below the top of the view, or leaves the view at
        // the top if the icon is higher. This is repeated on each try because the rows may still
        // be moving.
        eval("contentY = Math.max(0, zoneList.itemAt(2).trash.mapToItem(contentItem, 0, 0).y - 200)");
        // The wait ends once the topmost item at the icon's centre is a child of the icon, so the
        // click below will reach it.
        return itemAt(m_harness.window(), centreOf(trash))->parentItem() == trash;
    }));
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, Qt::NoModifier, centreOf(trash));
    EXPECT_EQ(lastCall("zoneMaskDelete"), QStringList{"2"});
    eval("radarButtonRepeater.itemAt(3).radioButtonClicked()");
    EXPECT_EQ(lastCall("zoneRadarSelect"), QStringList{"3"});
    eval("addZoneButton.buttonClicked()");
    EXPECT_EQ(raised(), QStringList{"ZoneMaskAdd"});
}

TEST_F(MasksTabTest, PolygonRowsShowTheirHeightAndSaveWhatTheEditedRowShows) {
    // The height 1000000 stands for no limit and is shown as the infinity sign, while 300 is shown
    // with one decimal. The last number gives the hint "Mask 4" for the name field.
    m_polygons.addData(PolygonZoneData(QStringLiteral("fence"), nullptr, 1000000.0f, 4));
    m_polygons.addData(PolygonZoneData(QStringLiteral("low"), nullptr, 300.0f, 7));
    // The list makes its rows' items at its next polish.
    ASSERT_TRUE(waitFor([&] { return eval("polygonList.itemAtIndex(1) !== null").toBool(); }));
    ASSERT_EQ(eval("polygonList.count").toInt(), 2);
    EXPECT_EQ(eval("polygonList.itemAtIndex(0).aglText").toString(), QStringLiteral("\u221E"));
    EXPECT_EQ(eval("polygonList.itemAtIndex(1).aglText").toString(), QStringLiteral("300.0"));
    EXPECT_EQ(eval("polygonList.itemAtIndex(0).nameField.hintText").toString(), QStringLiteral("Mask 4"));

    // Opening a zone by its field while idle; the back end then reports the edit.
    eval("polygonList.itemAtIndex(0).nameField.buttonClicked()");
    EXPECT_EQ(lastCall("polygonZoneSelect"), QStringList{"0"});
    model("updatePolygonEditFlag(true)");
    model("polygonZoneEditEnable()");
    model("polygonZoneSaveEnable()");
    EXPECT_TRUE(
        eval("polygonList.itemAtIndex(0).lit && polygonList.itemAtIndex(0).nameField.fieldEnabled").toBool());
    // The row that is not being edited is locked completely, and its icon is the disabled trash,
    // where the edited row shows a pen.
    EXPECT_FALSE(eval("polygonList.itemAtIndex(1).nameField.fieldEnabled || "
                      "polygonList.itemAtIndex(1).enableBox.checkboxId.enabled")
                     .toBool());
    EXPECT_TRUE(eval("polygonList.itemAtIndex(0).trash.source.toString().endsWith('PenIcon.png')").toBool());
    EXPECT_TRUE(eval("polygonList.itemAtIndex(1).trash.source.toString().endsWith('TrashIconDisabled.png')")
                    .toBool());
    // A second click elsewhere opens nothing while one is edited.
    eval("polygonList.itemAtIndex(1).aglField.buttonClicked()");
    EXPECT_EQ(calls("polygonZoneSelect").size(), 1);
    // Save without leaving a field: the name and the unlimited height (sent empty) of the row.
    eval("polygonSaveButton.buttonClicked()");
    // The first argument tells a press of the save button, "true", from a finished field edit,
    // "false". The unlimited height is sent as an empty text, not as the sign shown.
    EXPECT_EQ(lastCall("polygonZoneSave"), (QStringList{"true", "fence", ""}));
    // The tab leaves the edit as soon as save is pressed, before the back end reports anything.
    EXPECT_TRUE(eval("polygonEditIdle && !polygonList.itemAtIndex(0).lit").toBool());
    model("updatePolygonEditFlag(false)");
    model("polygonZoneEditDisable(true)");
    model("polygonZoneClearFields()");

    // A new zone: the row the back end appends becomes the edited one; a finished edit stores its texts.
    clearCalls();
    eval("addPolygonButton.buttonClicked()");
    EXPECT_EQ(raised(), QStringList{"PolygonZoneAdd"});
    // The row is appended after the add button was pressed, which is what makes the tab take it as
    // the edited one, at index 2 after the two existing zones.
    m_polygons.addData(PolygonZoneData(QString(), nullptr, 1000000.0f, 0, true));
    ASSERT_TRUE(waitFor([&] { return eval("polygonList.itemAtIndex(2) !== null").toBool(); }));
    EXPECT_EQ(eval("polygonZoneListIndex").toInt(), 2);
    EXPECT_TRUE(eval("polygonList.itemAtIndex(2).lit").toBool());
    type("polygonList.itemAtIndex(2).nameField", "east");
    EXPECT_EQ(lastCall("polygonZoneSave"), (QStringList{"false", "east", ""}));
    type("polygonList.itemAtIndex(2).aglField", "250");
    // Each finished edit sends both texts of the row, so the name entered before goes along with
    // the new height.
    EXPECT_EQ(lastCall("polygonZoneSave"), (QStringList{"false", "east", "250"}));
    // Rows other than the edited one store nothing.
    type("polygonList.itemAtIndex(1).nameField", "other");
    // The count still holds just the two edits of the new row, so the text typed into row 1 was
    // not sent.
    EXPECT_EQ(calls("polygonZoneSave").size(), 2);
    eval("polygonCancelButton.buttonClicked()");
    EXPECT_EQ(raised().last(), QStringLiteral("PolygonZoneCancel"));
    EXPECT_FALSE(eval("polygonList.itemAtIndex(2).lit").toBool());

    model("polygonZoneDisable()");
    EXPECT_FALSE(eval("polygonList.enabled || addPolygonButton.enableButton || undoButton.enableButton || "
                      "polygonCancelButton.enableButton || polygonSaveButton.enableButton")
                     .toBool());
    // An index of -1 means that no row is being edited.
    EXPECT_EQ(eval("polygonZoneListIndex").toInt(), -1);
}

TEST_F(MasksTabTest, PolygonButtonsFollowTheDrawingStatesAndTheListShowsAtMostTenRows) {
    EXPECT_FALSE(eval("undoButton.enableButton").toBool());
    model("polygonZoneEditEnable()");
    // The four buttons are read as one list, in the order add, undo, cancel, save, so that each
    // state is compared as a whole.
    EXPECT_EQ(
        eval("[addPolygonButton.enableButton, undoButton.enableButton, polygonCancelButton.enableButton, "
             "polygonSaveButton.enableButton]")
            .toList(),
        (QVariantList{false, true, true, false}));
    eval("undoButton.buttonClicked()");
    EXPECT_EQ(calls("removeLastPolygonMarker").size(), 1);
    // Once the polygon can be saved, undo is switched off and save on, while cancel stays
    // available.
    model("polygonZoneSaveEnable()");
    EXPECT_EQ(
        eval("[addPolygonButton.enableButton, undoButton.enableButton, polygonCancelButton.enableButton, "
             "polygonSaveButton.enableButton]")
            .toList(),
        (QVariantList{false, false, true, true}));
    // With false, ending the edit does not bring the add button back, so all four are off.
    model("polygonZoneEditDisable(false)");
    EXPECT_EQ(
        eval("[addPolygonButton.enableButton, undoButton.enableButton, polygonCancelButton.enableButton, "
             "polygonSaveButton.enableButton]")
            .toList(),
        (QVariantList{false, false, false, false}));

    // The open height of the empty section is taken first, so that the growth can be checked
    // without knowing the section's fixed parts.
    const double empty = eval("polygonSection.openHeight").toDouble();
    const double row = eval("polygonRowHeight").toDouble();
    // Twelve zones are two more than the list may show, so its height must stop at ten rows.
    for (uint32_t i = 0; i < 12; ++i) {
        m_polygons.addData(PolygonZoneData(QStringLiteral("Z%1").arg(i), nullptr, 50.0f, i));
    }
    // The result of the wait is not checked here. If it times out, the comparisons below fail and
    // print the actual heights.
    waitFor([&] { return eval("polygonList.height").toDouble() == 10 * row; });
    EXPECT_DOUBLE_EQ(eval("polygonSection.openHeight").toDouble(), empty + 10 * row);
    EXPECT_DOUBLE_EQ(eval("polygonList.height").toDouble(), 10 * row);
}

} // namespace
