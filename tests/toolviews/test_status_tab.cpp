/*
 * Drives the status tab's QML over four radar views and checks the report text, its colour, the
 * checkbox and the collapsible section. A report starts as a packet given to one view, which turns
 * it into text that the matching block shows. Clicks on the tab raise events into a probe that
 * counts them, while the mode and reset signals come from a real GUI manager's model. SetUp saves
 * the global configuration and TearDown restores it, and a captured QML message fails the test.
 */
#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "controllers/GuiMgr.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"
#include "views/QmlTestSupport.h"

#include <arlink/status_packet.h>

#include <QQmlExpression>

#include <array>
#include <cstring>
#include <memory>

namespace {

using namespace kelda;
using namespace kelda::test;

// A radar view whose radar information the test chooses, so its CBIT report is the real one.
class ReportingView : public GuiMgrRadarModel {
public:
    using GuiMgrRadarModel::GuiMgrRadarModel;
    // Swaps the shared pointer directly, so the test keeps its own reference to the same object.
    void setRadarInfo(std::shared_ptr<RadarInfo> info) { m_radarInfo = std::move(info); }
};

const QString NOT_AVAILABLE = QStringLiteral("CBIT Status information not available.");

// The status tab in a shown window over four radar views of its own, the GUI manager's model for its
// signals, and a probe in place of the GUI manager's controller that records what the tab raises.
class StatusTabTest : public ::testing::Test {
protected:
    // The configuration is copied before the defaults overwrite it. Views and context names must
    // exist before the tab is created, as its blocks look up guiMgrRadarModel0 to
    // guiMgrRadarModel3 by name.
    void SetUp() override {
        m_savedConfig = *Config::getInstance();
        Config::getInstance()->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        for (size_t i = 0; i < m_views.size(); ++i) {
            m_views[i] = std::make_unique<ReportingView>(&m_viewCtrl);
            m_views[i]->m_instanceNo = uint32_t(i);
            m_harness.setContextProperty(
                QByteArray("guiMgrRadarModel" + QByteArray::number(int(i))).constData(), m_views[i].get());
        }
        m_probe.start();
        // The tab knows the probe as guiMgr, so what it raises is recorded there and does not
        // reach m_gui.
        m_harness.setContextProperty("guiMgr", &m_probe);
        m_harness.setContextProperty("guiMgrModel", &m_gui.getModel());
        m_capture = std::make_unique<QtMessageCapture>();
        m_tab =
            m_harness.createShown("import QtQuick 2.15\nCorvTabStatus { width: 400; height: 800 }", 400, 800);
        ASSERT_NE(m_tab, nullptr);
    }
    void TearDown() override {
        const QStringList messages = qmlMessages(m_capture->messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        *Config::getInstance() = m_savedConfig;
    }

    // A script error is reported as a failure, yet the call returns, so the rest of the test still
    // runs.
    QVariant eval(const QString& expression) {
        QQmlExpression expr(qmlContext(m_tab), m_tab, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        return value;
    }
    // Block i belongs to view i, so the position in the list tells whose report it is.
    QStringList reports() {
        return eval("[0, 1, 2, 3].map(function (i) { return cbitBlocks.itemAt(i).reportText.text })")
            .toStringList();
    }
    QColor reportColour(int i) {
        return eval(QStringLiteral("cbitBlocks.itemAt(%1).reportText.color").arg(i)).value<QColor>();
    }
    void clickLabel() {
        // The label sits right of the box, level with it.
        auto* box = eval(QStringLiteral("cbitCheckbox")).value<QQuickItem*>();
        ASSERT_NE(box, nullptr);
        // The point lies half the box's width plus 30 pixels beyond its right edge: for a box 20
        // wide, 50 from the centre and 40 past the edge. The click therefore tests the label and
        // not the box.
        const QPoint p = centreOf(box) + QPoint(int(box->width()) + 30, 0);
        QTest::mouseClick(m_harness.window(), Qt::LeftButton, Qt::NoModifier, p);
        settle(20);
    }
    // The count covers the whole test and is not reset, so expected values add up from click to
    // click.
    int raisedSelectChanges() {
        return m_probe.model(0).receivedNames().count(QStringLiteral("StatusCbitSelectChanged"));
    }

    // The harness with the window is declared after the views, the manager and the probe, so it is
    // destroyed before the objects its context points to.
    Config m_savedConfig;
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    Controller m_viewCtrl{QStringLiteral("RadarViews")};
    std::array<std::unique_ptr<ReportingView>, 4> m_views;
    ProbeController m_probe{QStringLiteral("StatusTabProbe"), 1};
    QmlHarness m_harness;
    std::unique_ptr<QtMessageCapture> m_capture;
    QQuickItem* m_tab = nullptr;
};

TEST_F(StatusTabTest, EachBlockShowsItsRadarsReportGreyUntilTheOperatorAsksForIt) {
    EXPECT_EQ(reports(), (QStringList{NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE}));
    // Outside engineering mode the box cannot be ticked, not even through its label.
    clickLabel();
    EXPECT_FALSE(eval("cbitCheckbox.checkboxId.checked").toBool());
    EXPECT_EQ(raisedSelectChanges(), 0);

    auto info = std::make_shared<RadarInfo>(false);
    info->m_capabilityOption.m_cbitStatusOption = true;
    m_views[2]->setRadarInfo(info);
    arlink::status_packet packet;
    // Clearing the packet first gives the fields that are not set below a known value, so no stray
    // error bit can add a line to the report.
    std::memset(&packet, 0, sizeof(packet));
    const uint8_t schema[4] = {1, 2, 3, 4};
    std::memcpy(packet.schemaVersion, schema, sizeof(schema));
    // Markup in a radar's serial number is shown as it came.
    std::memcpy(packet.serialNumber, "<b>S7</b", 8);
    // Two bits are set, 8 + 64 = 72, and the report has to end with exactly two error names.
    packet.cbitStatus = (1u << 3) | (1u << 6);
    packet.cbitVin = 27.5f;
    m_views[2]->cbitSummaryText(packet);

    const QStringList shown = reports();
    // Only the view that received a packet may change; its neighbours keep the initial text.
    EXPECT_EQ(shown[0], NOT_AVAILABLE);
    EXPECT_EQ(shown[3], NOT_AVAILABLE);
    EXPECT_TRUE(
        shown[2].startsWith(QStringLiteral("Packet Schema Version: 1.2.3.4\nSerial Number: <b>S7</b\n")))
        << shown[2].toStdString();
    EXPECT_TRUE(shown[2].contains(QStringLiteral("\nCBIT Vin: 27.5 V\n")));
    EXPECT_TRUE(shown[2].endsWith(QStringLiteral("\n\nBIT ERRORS:\n - CBIT_VIN\n - CBIT_PA1_SENSE")));
    // The text property would hold the same characters even if the tags were rendered, so the
    // format has to be checked separately.
    EXPECT_EQ(eval("cbitBlocks.itemAt(2).reportText.textFormat === Text.PlainText").toBool(), true);
    EXPECT_EQ(reportColour(2), QColor(QStringLiteral("#909090")));

    // The signal is emitted by hand in place of a real change of mode; the same click on the label
    // that had no effect before now ticks the box.
    emit m_gui.getModel().enableEngMode();
    clickLabel();
    EXPECT_TRUE(eval("cbitCheckbox.checkboxId.checked").toBool());
    // The count is 1, not 2, because the click made outside engineering mode raised nothing.
    // Unticking raises the event again and turns the report grey, but its text stays.
    EXPECT_EQ(raisedSelectChanges(), 1);
    EXPECT_EQ(reportColour(2), QColor(Qt::white));
    clickLabel();
    EXPECT_EQ(raisedSelectChanges(), 2);
    EXPECT_EQ(reportColour(2), QColor(QStringLiteral("#909090")));

    // The text travels with the signal and replaces the report of view 2 as well, not just the
    // blocks that were still empty.
    emit m_gui.getModel().resetStatusTab(NOT_AVAILABLE);
    EXPECT_EQ(reports(), (QStringList{NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE}));
}

TEST_F(StatusTabTest, TheSectionButtonClosesAndOpensTheSection) {
    auto* header = eval(QStringLiteral("section")).value<QQuickItem*>();
    ASSERT_NE(header, nullptr);
    const double openHeight = eval("section.height").toDouble();
    // Makes sure the section starts open; with a height of 0 the comparison at the end would prove
    // nothing.
    EXPECT_GT(openHeight, 100);
    // The header button sits right above the section.
    const QPoint button = header->mapToScene(QPointF(header->width() / 2, -10)).toPoint();
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, Qt::NoModifier, button);
    // The state is polled because the section need not have closed by the time the click returns.
    EXPECT_TRUE(waitFor([&] { return !eval("section.visible").toBool(); }));
    EXPECT_EQ(eval("section.height").toDouble(), 0.0);
    // The position is worked out again from the section's present place and width, since closing
    // it may have changed the layout.
    QTest::mouseClick(m_harness.window(), Qt::LeftButton, Qt::NoModifier,
                      header->mapToScene(QPointF(header->width() / 2, -10)).toPoint());
    EXPECT_TRUE(waitFor([&] { return eval("section.height").toDouble() == openHeight; }));
}

} // namespace
