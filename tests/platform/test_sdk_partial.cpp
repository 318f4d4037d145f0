/*
 * Runs the platform manager against a scripted SDK that lacks one function, and checks that the
 * manager logs the gap, treats the call as failed with -1 and shuts the receiver down again.
 */
#include "PlatformTestSupport.h"

using namespace kelda;
using namespace kelda::test;

namespace {

// Beside this program is an SDK that lacks TBGPS_GetFixStatus.
class PlatformMgrWithPartialSdkTest : public PlatformMgrFixture {
protected:
    void SetUp() override { ASSERT_TRUE(m_sdk.isOpen()); }
    ScriptedSdk m_sdk;
};

TEST_F(PlatformMgrWithPartialSdkTest, AFunctionTheSdkLacksCountsAsFailedAndIsNeverCalled) {
    m_sdk.scriptReceiver(1, 45.0, 10.0, 100.0);
    init();
    expectGenericForGood();
    EXPECT_TRUE(model().isSdkLoaded());
    const QStringList log = m_log.lines();
    EXPECT_TRUE(log.contains("ERROR: TBGPS_GetFixStatus not found in the Toughbook SDK"));
    EXPECT_TRUE(log.contains("ERROR: checkToughbookGpsFixed() failed (err=-1)"));
    // Skips the first three calls; in the rest, disabling follows the enabled check directly, with
    // no fix query between.
    EXPECT_EQ(m_sdk.calls().mid(3), QStringList({"TBGPS_Enable()", "TBGPS_IsEnabled()", "TBGPS_Disable()",
                                                 "TBGPS_Uninitialize()"}));
    EXPECT_TRUE(indications().empty());
}

} // namespace
