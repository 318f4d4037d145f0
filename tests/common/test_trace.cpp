/*
 * Compares the exact text that the log writes for events, status events and controller states. The
 * first two tests hand events straight to the Log singleton, while the last runs a real controller
 * so that its charts change state. A LogCapture is created before anything is logged and collects
 * the lines for comparison.
 */
#include "common/FrameworkTest.h"
#include "common/ProbeEvents.h"
#include "events/StatusEvent.h"

namespace {

using namespace kelda;
using kelda::test::ProbeController;
using kelda::test::waitFor;

// Returns the same concrete class it was given, so a status event keeps its status, reason and
// origin for logStatusEvent.
template <typename T> T from(T e, const char* sender, uint32_t seq) {
    e.setSender(QString::fromLatin1(sender));
    e.setSeq(seq);
    return e;
}

// The optional last argument becomes the number in brackets after the name; without it there are
// no brackets. Sequence numbers print as signed, so 0xFFFFFFFE shows as -2.
TEST(TraceLines, EventAndStatusEventLines) {
    test::LogCapture log;
    Log& l = Log::getInstance();
    l.logEvent(TRACE, UI, QStringLiteral("GuiMgr"), from(ProbeConnectReq(2), "GuiMgr", 5), 2);
    l.logEvent(TRACE, SYSMGR, QStringLiteral("SysMgr"), from(ProbeResetReq(), "(Unspecified)", 0));
    l.logEvent(TRACE, RADAR, QStringLiteral("RadarMgr0"), from(ProbeResetReq(), "GuiMgr", 0xFFFFFFFEu));
    l.logStatusEvent(
        TRACE, SYSMGR, QStringLiteral("SysMgr"),
        from(ProbeResetRsp(STATUS_FAIL, REASON_TIMEOUT, QStringLiteral("ConfigMgr")), "ConfigMgr", 3));
    // A default response reads as SUCCESS, NONE and an unspecified origin.
    l.logStatusEvent(TRACE, UI, QStringLiteral("GuiMgr"), from(ProbeResetRsp(), "PlaybackMgr1", 9), 1);
    EXPECT_EQ(log.lines(),
              (QStringList{
                  "TRACE: GuiMgr[2]: ProbeConnectReq from GuiMgr (seq=5)",
                  "TRACE: SysMgr: ProbeResetReq from (Unspecified) (seq=0)",
                  "TRACE: RadarMgr0: ProbeResetReq from GuiMgr (seq=-2)",
                  "TRACE: SysMgr: ProbeResetRsp from ConfigMgr (seq=3) status=FAIL, reason=TIMEOUT "
                  "origin=ConfigMgr",
                  "TRACE: GuiMgr[1]: ProbeResetRsp from PlaybackMgr1 (seq=9) status=SUCCESS, reason=NONE "
                  "origin=(Unspecified)",
              }));
}

// Level and mask are tried in turn: INFO drops the first TRACE line, then the mask drops the DBG
// one, leaving only the warning.
TEST(TraceLines, TraceLinesFollowTheLogFilter) {
    test::LogCapture log;
    Log& l = Log::getInstance();
    l.setLevel(INFO);
    l.logEvent(TRACE, UI, QStringLiteral("GuiMgr"), ProbeResetReq());
    l.setLevel(DEBUG);
    // Clears the DBG bit alone, so UI lines still pass.
    l.setMask(~(1u << DBG));
    l.logStatusEvent(TRACE, DBG, QStringLiteral("DebugMgr"), ProbeResetRsp());
    l.logEvent(WARN, UI, QStringLiteral("GuiMgr"), ProbeResetReq());
    EXPECT_EQ(log.lines(), QStringList{"WARN : GuiMgr: ProbeResetReq from (Unspecified) (seq=0)"});
}

TEST(TraceLines, StateLineOnlyWhenTheStatesChanged) {
    test::LogCapture log;
    ProbeController ctrl(QStringLiteral("DebugMgr"), 2);
    ctrl.start();
    // Waits on the second chart because the first state line expects both to be in idle.
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(1).isActive(QStringLiteral("idle")); }));
    Log& l = Log::getInstance();
    l.logState(TRACE, DBG, QStringLiteral("DebugMgr"), &ctrl);
    // Nothing has changed since the call before, so this one adds no line.
    l.logState(TRACE, DBG, QStringLiteral("DebugMgr"), &ctrl);
    ctrl.chart(0).submitEvent(QStringLiteral("Wait"));
    ASSERT_TRUE(waitFor([&] { return ctrl.chart(0).isActive(QStringLiteral("waiting")); }));
    // The 3 is only printed in the brackets; it does not select one of the two charts.
    l.logState(TRACE, DBG, QStringLiteral("DebugMgr"), &ctrl, 3);
    EXPECT_EQ(log.lines(), (QStringList{
                               "TRACE: DebugMgr: state=[idle,idle]",
                               "TRACE: DebugMgr[3]: state=[waiting,idle]",
                           }));
}

} // namespace
