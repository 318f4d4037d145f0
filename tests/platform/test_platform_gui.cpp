#include "GuiMgrHarness.h"
#include "PlatformTestSupport.h"

#include "events/GuiSettingsSyncGpsBtnClicked.h"

#include <cmath>

using namespace kelda;
using namespace kelda::test;

namespace {

// The laptop's position on its way into the console: the platform manager on the stand-in SDK and the
// real GUI manager, joined only through the broker as in the program.
TEST(LaptopPosition, TheFixReachesTheSettingsAndBecomesThePositionOfARadarWithoutGps) {
    ScriptedSdk sdk; // first: the manager's own load must not be the library's last reference
    ASSERT_TRUE(sdk.isOpen());
    const QGeoCoordinate laptop(59.3293, 18.0686, 28.5);
    // The first fix check finds none, the second one finds the position.
    sdk.scriptReceiver(2, laptop.latitude(), laptop.longitude(), laptop.altitude());

    GuiMgrHarness h;
    ASSERT_NE(Config::getInstance()->radars[0].general.productMode, ProductModeId::BRENVO);
    PlatformMgr platform(QStringLiteral("PlatformMgr"));
    platform.getModel().setGpsPollPeriods(10, 30, 50);
    platform.start();
    h.start();
    PlatformMgrInitReq init;
    h.m_sys.send(init, QStringLiteral("PlatformMgr"), 0);

    // The settings' GPS button first waits for the fix, then offers the laptop's position.
    ASSERT_TRUE(waitFor([&] { return h.m_signals.count("setGpsBtnAvailToughbook") > 0; }));
    EXPECT_GE(h.m_signals.count("setGpsBtnWaitingToughbook"), 1);
    EXPECT_TRUE(platform.getChart().isActive(QStringLiteral("toughbookGpsReady")));

    Config& staged = *h.model().getStagingConfig();
    GuiSettingsSyncGpsBtnClicked sync(0);
    h.model().raiseEvent(sync);
    ASSERT_TRUE(waitFor(
        [&] { return std::fabs(staged.radars[0].physical.latitude - float(laptop.latitude())) < 1e-4f; }));
    EXPECT_FLOAT_EQ(staged.radars[0].physical.longitude, float(laptop.longitude()));
    EXPECT_FLOAT_EQ(staged.radars[0].physical.altitudeMeter, float(laptop.altitude()));
    EXPECT_TRUE(waitFor([&] { return h.active("settingsIdle"); }));
    EXPECT_EQ(h.m_signals.count("settingsDialog"), 0);
    EXPECT_EQ(h.m_signals.count("setGpsBtnNotAvailToughbook"), 0);
    EXPECT_GE(sdk.calls().count(QStringLiteral("TBGPS_GetCoordinates()")), 2);
}

} // namespace
