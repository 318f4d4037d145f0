#include "views/QmlTestSupport.h"
#include "views/StyleModelStandIn.h"

#include <QSignalSpy>
#include <QValidator>

namespace {

using namespace kelda::test;

constexpr double STANDARD_DPI = 96.0;
// One and a half times the standard value, which puts it on the enlarged side of the controls'
// size rule.
constexpr double HIGH_DPI = 144.0;

// A harness whose model reports the given logical DPI.
struct Controls {
    // The model must be known to the engine before anything is created, since the style and the
    // controls read the DPI from it.
    explicit Controls(double dpi = STANDARD_DPI) : model(dpi) {
        harness.setContextProperty("guiMgrModel", &model);
    }
    // Comes before the harness so that it is destroyed after it: the engine holds a plain pointer
    // to the model.
    StyleModelStandIn model;
    QmlHarness harness;
};

// The body follows the imports as the root object, so it must hold exactly one. Imports have to
// stand first in QML, so a body cannot bring its own.
QByteArray withImports(const QByteArray& body) {
    return "import QtQuick 2.15\nimport QtQuick.Controls 2.15\nimport components 1.0\nimport style 1.0\n" +
           body;
}

TEST(Components, EveryCommonControlIsRegisteredAndLoadsWithoutAQmlMessage) {
    Controls controls;
    for (const char* type :
         {"ToolbarButton", "CorvaneRadioButton", "CorvaneCheckbox", "CorvaneButton", "CorvaneExpansionButton",
          "CorvaneTextButton", "IndicatorButton", "CorvaneTextRadioButton", "CorvaneTextField",
          "CorvaneSlider", "CorvaneDropDown", "CorvaneToolTip", "CorvaneRangeSlider", "CorvaneContextMenu"}) {
        // Names the control in failures that create() reports from inside the harness as well.
        SCOPED_TRACE(type);
        EXPECT_NE(controls.harness.create(withImports(QByteArray(type) + " {}")), nullptr);
    }
}

TEST(Components, ControlsGrowOnlyAboveTheStandardDesktopDpi) {
    struct Case {
        const char* qml;
        double standard; // width at 96 DPI; 1.4 times that above it
    };
    // CorvaneButton, for example, is 105 wide at 96 DPI and has to be 147 at 144 DPI. The factor
    // is a fixed 1.4, not the ratio of the two DPI values, which is 1.5.
    const Case cases[] = {
        {"CorvaneButton {}", 105},
        {"CorvaneCheckbox {}", 20},
        {"IndicatorButton {}", 12},
        {"IndicatorButton { enlarged: true }", 14},
        {"CorvaneTextField { fieldWidth: 290 }", 290},
        {"CorvaneDropDown { dropDownWidth: 100; dropDownHeight: 30 }", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qml);
        // Both harnesses live side by side, each with its own engine and model, so one DPI cannot
        // affect the other's control.
        Controls standard(STANDARD_DPI);
        Controls high(HIGH_DPI);
        auto* low = qobject_cast<QQuickItem*>(standard.harness.create(withImports(c.qml)));
        auto* big = qobject_cast<QQuickItem*>(high.harness.create(withImports(c.qml)));
        ASSERT_TRUE(low && big);
        EXPECT_DOUBLE_EQ(low->width(), c.standard);
        // Products such as 12 * 1.4 = 16.8 have no exact binary form, so a small tolerance is
        // allowed.
        EXPECT_NEAR(big->width(), c.standard * 1.4, 1e-9);
    }
    // The expansion bar's height scales, its width is given.
    Controls standard(STANDARD_DPI);
    Controls high(HIGH_DPI);
    EXPECT_EQ(
        standard.harness.create(withImports("CorvaneExpansionButton {}"))->property("expandButtonHeight"),
        32.0);
    // 32 * 1.4 = 44.8.
    EXPECT_NEAR(high.harness.create(withImports("CorvaneExpansionButton {}"))
                    ->property("expandButtonHeight")
                    .toDouble(),
                44.8, 1e-9);
}

TEST(Components, ToolbarIconsAreDrawnAtSixTenthsOrNineTenthsOfTheirSize) {
    for (const auto& [dpi, scale] : {std::pair{STANDARD_DPI, 0.6}, std::pair{HIGH_DPI, 0.9}}) {
        Controls controls(dpi);
        auto* button = qobject_cast<QQuickItem*>(controls.harness.create(withImports("ToolbarButton {}")));
        // At 96 DPI that gives 28.8, at 144 DPI 43.2. The implicit width is read because the
        // button is given no size here.
        ASSERT_NE(button, nullptr);
        // The icons are 48 pixels square.
        EXPECT_NEAR(button->implicitWidth(), 48 * scale, 1e-9) << dpi;
    }
}

TEST(Components, ACorvaneButtonReactsToThePointerOnlyWhileEnabled) {
    Controls controls;
    // Placed away from the corner, so that the point (5, 5) lies in the window but off the button.
    QQuickItem* button = controls.harness.createShown(
        withImports("CorvaneButton { x: 50; y: 50; toolTipEnable: true; toolTipTxt: \"why not\" }"));
    ASSERT_NE(button, nullptr);
    QQuickWindow* window = controls.harness.window();
    auto* rect = button->property("buttonRectId").value<QQuickItem*>();
    // The signal is declared in QML and has no C++ member to point to, so it is looked up by its
    // signature at run time.
    QSignalSpy clicked(button, SIGNAL(buttonClicked()));
    const QColor normal(QStringLiteral("#5c5c5c"));
    const QColor hover(QStringLiteral("#505050"));
    const QPoint centre = centreOf(button);
    const QPoint outside(5, 5);

    // Enabled: hover lights it, a click is reported once.
    QTest::mouseMove(window, centre);
    // The colour is waited for, as the hover may reach the item only after mouseMove() has
    // returned.
    EXPECT_TRUE(waitFor([&] { return rect->property("color").value<QColor>() == hover; }));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicked.count(), 1);
    // Leaving the button first makes the next move a fresh entry, and brings back the normal
    // colour that the disabled state is compared with.
    QTest::mouseMove(window, outside);
    EXPECT_TRUE(waitFor([&] { return rect->property("color").value<QColor>() == normal; }));

    // Disabled: the tool tip still shows on hover, but the colour stays and a click says nothing.
    button->setProperty("enableButton", false);
    QTest::mouseMove(window, centre);
    // The tool tip has no name of its own to ask for, so it is found among the rectangle's
    // children by its text. If none carries that text, the condition stays false and the wait
    // fails.
    EXPECT_TRUE(waitFor([&] {
        for (QObject* child : rect->children()) {
            if (child->property("toolTipText").toString() == QLatin1String("why not")) {
                return child->property("visible").toBool();
            }
        }
        return false;
    }));
    // Checked only after the tool tip is visible: by then the hover has been noticed, so an
    // unchanged colour means that it was ignored.
    EXPECT_EQ(rect->property("color").value<QColor>(), normal);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    // The spy counts from the start of the test, so the 1 is still the click made while enabled.
    EXPECT_EQ(clicked.count(), 1);
}

TEST(Components, ARadioButtonReportsAChoiceButNotAClickOnTheChosenOne) {
    Controls controls;
    // The aliases make the two inner buttons reachable from C++, where QML ids cannot be used.
    QQuickItem* item = controls.harness.createShown(withImports(R"(
        Column {
            property alias first: first
            property alias second: second
            CorvaneRadioButton { id: first; radioButtonText: "first"; checked: true }
            CorvaneRadioButton { id: second; radioButtonText: "second" }
        })"));
    ASSERT_NE(item, nullptr);
    auto* first = item->property("first").value<QQuickItem*>();
    auto* second = item->property("second").value<QQuickItem*>();
    QSignalSpy firstClicked(first, SIGNAL(radioButtonClicked()));
    QSignalSpy secondClicked(second, SIGNAL(radioButtonClicked()));

    // The first button starts out checked, so this click changes nothing and must stay silent.
    QTest::mouseClick(controls.harness.window(), Qt::LeftButton, {}, centreOf(first));
    EXPECT_EQ(firstClicked.count(), 0);
    QTest::mouseClick(controls.harness.window(), Qt::LeftButton, {}, centreOf(second));
    EXPECT_EQ(secondClicked.count(), 1);
    EXPECT_TRUE(second->property("checked").toBool());
    // Choosing one button clears the other without any code in the snippet that does so.
    EXPECT_FALSE(first->property("checked").toBool());
}

TEST(Components, ACheckboxReportsEveryChangeAlsoThoseMadeByTheProgram) {
    Controls controls;
    QObject* box = controls.harness.create(withImports("CorvaneCheckbox {}"));
    ASSERT_NE(box, nullptr);
    QSignalSpy changed(box, SIGNAL(checkboxChecked(bool)));
    // The inner check box is set directly, with no click, to stand for a change made by the
    // program.
    auto* checkBox = box->property("checkboxId").value<QObject*>();
    checkBox->setProperty("checked", true);
    checkBox->setProperty("checked", true); // no change, no report
    checkBox->setProperty("checked", false);
    // Three assignments but two changes, true and then false. This has to be an assertion that
    // stops the test, because the next lines index into the recorded signals.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_FALSE(changed[1][0].toBool());
}

TEST(Style, ValidatorsAcceptOnlyWholeTextsOfTheirForm) {
    struct Case {
        const char* validator;
        const char* text;
        // False covers both a text that could still become valid by typing on and one that never
        // could.
        bool acceptable;
    };
    // Many entries come in pairs around a limit: six decimals of latitude pass and seven do not, a
    // label of 8 characters passes and one of 9 does not. Length alone does not settle a serial
    // number: "ABCD-1234" and "ABC-12345" both have 9 characters, but only the first is accepted.
    const Case cases[] = {
        {"ipValidator", "192.168.1.10", true},
        {"ipValidator", "255.255.255.255", true},
        {"ipValidator", "0.0.0.0", true},
        {"ipValidator", "256.1.1.1", false},
        {"ipValidator", "1.2.3", false},
        {"ipValidator", "1.2.3.4.5", false},
        {"labelValidator", "R", false},
        {"labelValidator", "R1", true},
        {"labelValidator", "Radar-01", true},
        {"labelValidator", "Radar-001", false},
        {"wpLabelValidator", "", true},
        {"wpLabelValidator", "12345678", true},
        {"wpLabelValidator", "123456789", false},
        {"latitudeValidator", "0", true},
        {"latitudeValidator", "-45.123456", true},
        {"latitudeValidator", "45.1234567", false},
        {"latitudeValidator", "91", false},
        {"latitudeValidator", "4a", false},
        {"longitudeValidator", "180", true},
        {"longitudeValidator", "-179.5", true},
        {"longitudeValidator", "181", false},
        {"altitudeValidator", "5000", true},
        {"altitudeValidator", "4999.9", true},
        {"altitudeValidator", "5001", false},
        {"altitudeValidator", "-1", false},
        {"altitudeOrvValidator", "-1000", true},
        {"altitudeOrvValidator", "-1001", false},
        {"altitudeOrvValidator", "1000000", true},
        {"headingValidator", "360", true},
        {"headingValidator", "359.9", true},
        {"headingValidator", "361", false},
        {"pitchRollValidator", "-90", true},
        {"pitchRollValidator", "91", false},
        {"velocityValidator", "-15.5", true},
        {"velocityValidator", "16", false},
        {"rcsValidator", "-120", true},
        {"rcsValidator", "1000", false},
        {"percentageValidator", "90", true},
        {"percentageValidator", "91", false},
        {"percentageValidator", "100", false},
        {"monSerialNumberValidator", "ABC123456", true},
        {"monSerialNumberValidator", "A-123456", true},
        {"monSerialNumberValidator", "ABCD-1234", true},
        {"monSerialNumberValidator", "ABC-12345", false},
        {"aglFilterValidator", "-10000", true},
        {"aglFilterValidator", "-10001", false},
        {"aglFilterValidator", "100000", true},
        {"velFilterValidator", "1000", true},
        {"velFilterValidator", "1001", false},
        {"rcsFilterValidator", "-130", true},
        {"rcsFilterValidator", "-131", false},
        {"rcsFilterValidator", "100", true},
        {"rcsFilterValidator", "101", false},
        {"aglPolygonMaskValidator", "999999.9", true},
        {"aglPolygonMaskValidator", "1000000", true},
        {"aglPolygonMaskValidator", "1000001", false},
        {"classDeclarationThresholdValidator", "100", true},
        {"classDeclarationThresholdValidator", "0", true},
        {"classDeclarationThresholdValidator", "101", false},
    };
    Controls controls;
    // Style is reached by name only inside QML, so a small object hands it over in a property.
    QObject* holder = controls.harness.create(
        "import QtQml 2.15\nimport style 1.0\nQtObject { property var style: Style }");
    ASSERT_NE(holder, nullptr);
    auto* style = holder->property("style").value<QObject*>();
    ASSERT_NE(style, nullptr);
    for (const Case& c : cases) {
        auto* validator = style->property(c.validator).value<QValidator*>();
        // A name in the table that the style lacks gives null here and ends the test, rather than
        // being taken for a rejected text.
        ASSERT_NE(validator, nullptr) << c.validator;
        QString text = QString::fromLatin1(c.text);
        // validate() takes the text and the cursor position by reference and may change them, so
        // each case gets its own variables, with the cursor at the end as after typing.
        int pos = text.size();
        EXPECT_EQ(validator->validate(text, pos) == QValidator::Acceptable, c.acceptable)
            << c.validator << " \"" << c.text << '"';
    }
}

} // namespace
