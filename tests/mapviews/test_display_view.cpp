#include "DisplayTabHarness.h"
#include "views/QmlTestSupport.h"

#include <QQmlExpression>
#include <QSignalSpy>

namespace {

using namespace kelda;
using namespace kelda::test;

// The display tab over the real GUI manager, loaded before the manager enters its main state, as in
// the main window.
class DisplayViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel",
                                                    QStringLiteral("enums"));
            return true;
        }();
        (void)registered;
        Config::getInstance()->display.map = QStringLiteral("None");
        Config::getInstance()->display.metaDataMask = 0b11;
        m_harness.setContextProperty("guiMgr", &m_gui.m_gui);
        m_harness.setContextProperty("guiMgrModel", &m_gui.model());
        m_capture = std::make_unique<QtMessageCapture>();
        m_tab = m_harness.create("import QtQuick 2.15\nCorvTabDisplay { width: 400; height: 900 }");
        ASSERT_NE(m_tab, nullptr);
        m_gui.start();
        m_gui.applied();
    }
    void TearDown() override {
        const QStringList messages = qmlMessages(m_capture->messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
    QVariant eval(const char* expression) {
        QQmlExpression expr(qmlContext(m_tab), m_tab, QString::fromLatin1(expression));
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError()) << expression << ": " << expr.error().toString().toStdString();
        return value;
    }

    DisplayTabHarness m_gui;
    QmlHarness m_harness;
    std::unique_ptr<QtMessageCapture> m_capture;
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
    for (; mask; mask &= mask - 1) {
        ++bits;
    }
    EXPECT_EQ(bits, 6);
}

TEST_F(DisplayViewTest, TrackTailIsSentOnlyWhenADragEndsOnANewValue) {
    eval("trackTailSlider.value = 15");
    eval("trackTailSlider.value = 10");
    eval("trackTailSlider.sliderDragStopped()");
    EXPECT_TRUE(m_gui.applied().empty());
    eval("trackTailSlider.value = 15");
    eval("trackTailSlider.sliderDragStopped()");
    const auto sent = m_gui.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.trackTailSec, 15u);
}

} // namespace
