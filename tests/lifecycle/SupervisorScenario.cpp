/*
 * Builds a supervisor and its scripted managers from command-line words, starts them and hands the
 * process to the event loop. The configured log settings are stored first, then the supervisor and
 * the fakes are started, and only then is SysMgrInitReq sent, so the receivers exist when requests
 * go out. From there the supervisor drives the fakes, which answer from timers. Control does not
 * come back to the caller: bad arguments or a loop that returns end the process with code 99.
 */
#include "lifecycle/SupervisorScenario.h"

#include "common/EventBroker.h"
#include "common/Log.h"
#include "config/Config.h"
#include "controllers/SysMgr.h"
#include "events/ConfigMgrInitReq.h"
#include "events/ConfigMgrInitRsp.h"
#include "events/ConfigMgrResetReq.h"
#include "events/ConfigMgrResetRsp.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiMgrInitRsp.h"
#include "events/GuiMgrResetReq.h"
#include "events/GuiMgrResetRsp.h"
#include "events/PlatformMgrInitReq.h"
#include "events/PlatformMgrInitRsp.h"
#include "events/PlatformMgrResetReq.h"
#include "events/PlatformMgrResetRsp.h"
#include "events/PlaybackGrpInitReq.h"
#include "events/PlaybackGrpInitRsp.h"
#include "events/PlaybackGrpResetReq.h"
#include "events/PlaybackGrpResetRsp.h"
#include "events/RadarGrpInitReq.h"
#include "events/RadarGrpInitRsp.h"
#include "events/RadarGrpResetReq.h"
#include "events/RadarGrpResetRsp.h"
#include "events/SysMgrInitReq.h"
#include "lifecycle/FakeMgrModel.h"

#include "FakeMgrStateMachine.h"

#include <QCoreApplication>
#include <QMap>

#include <cstdio>
#include <cstdlib>

namespace kelda::test {

namespace {

// Hides the four event types of a manager behind the LifecycleEvents interface, so one
// FakeMgrModel serves the five kinds of manager.
template <typename InitReq, typename InitRsp, typename ResetReq, typename ResetRsp>
std::unique_ptr<LifecycleEvents> eventsOf() {
    return std::make_unique<LifecycleEventsOf<InitReq, InitRsp, ResetReq, ResetRsp, StatusEvent>>();
}

std::unique_ptr<LifecycleEvents> eventsFor(const QString& name) {
    if (name == QLatin1String("ConfigMgr")) {
        return eventsOf<ConfigMgrInitReq, ConfigMgrInitRsp, ConfigMgrResetReq, ConfigMgrResetRsp>();
    }
    if (name == QLatin1String("PlatformMgr")) {
        return eventsOf<PlatformMgrInitReq, PlatformMgrInitRsp, PlatformMgrResetReq, PlatformMgrResetRsp>();
    }
    if (name == QLatin1String("RadarGrp")) {
        return eventsOf<RadarGrpInitReq, RadarGrpInitRsp, RadarGrpResetReq, RadarGrpResetRsp>();
    }
    if (name == QLatin1String("PlaybackGrp")) {
        return eventsOf<PlaybackGrpInitReq, PlaybackGrpInitRsp, PlaybackGrpResetReq, PlaybackGrpResetRsp>();
    }
    // GuiMgr is not tested for: a name other than the four above ends up here.
    return eventsOf<GuiMgrInitReq, GuiMgrInitRsp, GuiMgrResetReq, GuiMgrResetRsp>();
}

class FakeMgr : public Controller {
public:
    FakeMgr(const QString& name, const FakeBehaviour& behaviour)
        : Controller(name), m_model(this, eventsFor(name), behaviour) {
        setMachineModelVec({{&m_chart, &m_model}});
    }

private:
    // Declared before the chart, so it is destroyed after the chart that works with it.
    FakeMgrModel m_model;
    FakeMgrStateMachine m_chart;
};

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "bad scenario: %s\n", why);
    std::exit(99);
}

} // namespace

void runSupervisorScenario(const QStringList& arguments) {
    if (arguments.size() != 7) {
        fail("expected a level, a mask and five managers");
    }
    bool levelOk = false;
    bool maskOk = false;
    // What a configuration step would have loaded; the fake configuration manager leaves it alone.
    AppConfig& configured = Config::getInstance()->application;
    // The level is read as decimal and the mask as hexadecimal, so "10" means 10 for one and 16
    // for the other.
    configured.logLevel = static_cast<uint32_t>(arguments[0].toInt(&levelOk));
    configured.logMask = arguments[1].toUInt(&maskOk, 16);
    if (!levelOk || !maskOk) {
        fail("level or mask");
    }

    // As at start-up, before the configuration is applied.
    Log::getInstance().setLevel(TRACE);
    Log::getInstance().setMask(0xFFFFFFFFu);

    // Never destroyed: the supervisor ends the process.
    auto* sysMgr = new SysMgr(QStringLiteral("SysMgr"));
    sysMgr->getModel().setStepTimeouts(
        {SCENARIO_STEP_TIMEOUT_MS, SCENARIO_STEP_TIMEOUT_MS, SCENARIO_STEP_TIMEOUT_MS});
    sysMgr->start();
    for (int i = 2; i < arguments.size(); ++i) {
        // "GuiMgr=ok/ok/close" gives the name "GuiMgr" and the list ok, ok, close.
        const QString name = arguments[i].section(QLatin1Char('='), 0, 0);
        const QStringList how = arguments[i].section(QLatin1Char('='), 1).split(QLatin1Char('/'));
        // Without a '=' the second part is empty and splits into one empty entry, so such an
        // argument fails here too.
        if (how.size() < 2) {
            fail("manager behaviour");
        }
        FakeBehaviour behaviour;
        behaviour.init = how[0];
        behaviour.reset = how[1];
        // contains compares whole entries, so "close-early" does not also set closeAfterInit.
        behaviour.closeAfterInit = how.contains(QStringLiteral("close"));
        behaviour.closeBeforeInit = how.contains(QStringLiteral("close-early"));
        (new FakeMgr(name, behaviour))->start();
    }

    SysMgrInitReq request;
    request.setReceiver(QStringLiteral("SysMgr"));
    EventBroker::getInstance().send(request);
    QCoreApplication::exec();
    // Reached only when something quits the loop instead of ending the process; it also keeps the
    // promise of not returning.
    fail("the event loop returned");
}

} // namespace kelda::test
