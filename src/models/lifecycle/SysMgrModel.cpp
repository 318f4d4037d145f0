/*
 * Takes five managers through initialisation and later through reset, one at a time. Each step
 * records itself in m_step, arms a timer and sends one request; the awaited response raises the
 * event that moves the chart on. A failed or late init step sets m_exitCode and answers the kept
 * init request, while a failed or late reset step sets it and still moves on. The last reset step
 * leads to onResetDone, which closes the log and ends the application with m_exitCode; no method
 * here sets that code back to 0.
 */
#include "models/lifecycle/SysMgrModel.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "config/Config.h"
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
#include "events/SysMgrInitRsp.h"
#include "events/SysMgrResetReq.h"
#include "events/SysMgrResetRsp.h"

#include <memory>

namespace kelda {

namespace {

using Step = SysMgrModel::Step;

std::unique_ptr<Event> makeInitReq(Step step) {
    switch (step) {
    case Step::Config:
        return std::make_unique<ConfigMgrInitReq>();
    case Step::Platform:
        return std::make_unique<PlatformMgrInitReq>();
    case Step::Radar:
        return std::make_unique<RadarGrpInitReq>();
    case Step::Playback:
        return std::make_unique<PlaybackGrpInitReq>();
    case Step::Gui:
        break;
    }
    // Gui leaves the switch and lands here, so each path returns a request. A Step added to the
    // enum without its own case would also end up here and be treated as Gui.
    return std::make_unique<GuiMgrInitReq>();
}

std::unique_ptr<Event> makeResetReq(Step step) {
    switch (step) {
    case Step::Config:
        return std::make_unique<ConfigMgrResetReq>();
    case Step::Platform:
        return std::make_unique<PlatformMgrResetReq>();
    case Step::Radar:
        return std::make_unique<RadarGrpResetReq>();
    case Step::Playback:
        return std::make_unique<PlaybackGrpResetReq>();
    case Step::Gui:
        break;
    }
    return std::make_unique<GuiMgrResetReq>();
}

// The step selects the class the event is read as, for instance RadarGrpInitRsp for Step::Radar,
// so it must be the step whose response the chart is handling. The result is reduced to its
// StatusEvent part, which is all the callers need: status, reason and origin.
StatusEvent decodeInitRsp(Step step, const QScxmlEvent& e) {
    switch (step) {
    case Step::Config:
        return Event::FromVariant<ConfigMgrInitRsp>(e);
    case Step::Platform:
        return Event::FromVariant<PlatformMgrInitRsp>(e);
    case Step::Radar:
        return Event::FromVariant<RadarGrpInitRsp>(e);
    case Step::Playback:
        return Event::FromVariant<PlaybackGrpInitRsp>(e);
    case Step::Gui:
        break;
    }
    return Event::FromVariant<GuiMgrInitRsp>(e);
}

StatusEvent decodeResetRsp(Step step, const QScxmlEvent& e) {
    switch (step) {
    case Step::Config:
        return Event::FromVariant<ConfigMgrResetRsp>(e);
    case Step::Platform:
        return Event::FromVariant<PlatformMgrResetRsp>(e);
    case Step::Radar:
        return Event::FromVariant<RadarGrpResetRsp>(e);
    case Step::Playback:
        return Event::FromVariant<PlaybackGrpResetRsp>(e);
    case Step::Gui:
        break;
    }
    return Event::FromVariant<GuiMgrResetRsp>(e);
}

// Returned by value: the temporary lives until the end of the caller's full expression, so
// constData() stays valid throughout a print call. Storing that pointer for later use would leave
// it dangling.
QByteArray text(const QString& s) {
    return s.toLocal8Bit();
}

// Any status other than STATUS_SUCCESS counts as a failure, including one this code does not know.
bool isSuccess(const StatusEvent& e) {
    return e.getStatus() == QLatin1String(STATUS_SUCCESS);
}

} // namespace

// m_auxModel receives this while members declared after it, such as m_testString, are not built
// yet. Its constructor may therefore store the pointer but must not call through it.
SysMgrModel::SysMgrModel(Controller* ctrl)
    : m_ctrl(ctrl), m_auxModel(ctrl, this), m_initTimeout(QStringLiteral("InitTimeout"), ctrl->getName()),
      m_resetTimeout(QStringLiteral("ResetTimeout"), ctrl->getName()),
      m_testTimeout(QStringLiteral("TestTimeout"), ctrl->getName()) {}

// The name serves both as the destination of a step's request and as the manager's name in the
// log, so changing it here also changes where requests go.
QString SysMgrModel::managerName(Step step) {
    switch (step) {
    case Step::Config:
        return QStringLiteral("ConfigMgr");
    case Step::Platform:
        return QStringLiteral("PlatformMgr");
    case Step::Radar:
        return QStringLiteral("RadarGrp");
    case Step::Playback:
        return QStringLiteral("PlaybackGrp");
    case Step::Gui:
        break;
    }
    return QStringLiteral("GuiMgr");
}

void SysMgrModel::logState() {
    Log::getInstance().logState(TRACE, SYSMGR, getId(), m_ctrl);
}

void SysMgrModel::logStep(const char* step) {
    Log::getInstance().print(TRACE, SYSMGR, "%s: %s", text(getId()).constData(), step);
}

void SysMgrModel::onInitReqInReset() {
    // Opened first, so that this request is the file's first line.
    Log::getInstance().openFile();
    // Kept until the last init step or a failure, when the answer is built from a different event.
    m_initReq = Event::FromVariant<SysMgrInitReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, SYSMGR, getId(), m_initReq);
}

// Answered at once without running the reset steps. The request stays local, so m_resetReq is
// untouched.
void SysMgrModel::onResetReqInReset() {
    Event request = Event::FromVariant<SysMgrResetReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, SYSMGR, getId(), request);
    SysMgrResetRsp response;
    m_ctrl->send(response, request);
}

void SysMgrModel::refuseInitReq() {
    Event request = Event::FromVariant<SysMgrInitReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, SYSMGR, getId(), request);
    SysMgrInitRsp response(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(response, request);
}

// No answer yet: onResetDone sends it after the last reset step, and only if the exit code is
// still 0.
void SysMgrModel::onResetReqInInitialized() {
    m_resetReq = Event::FromVariant<SysMgrResetReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, SYSMGR, getId(), m_resetReq);
}

void SysMgrModel::initStep(Step step) {
    logState();
    // The time-out and InitFail events do not say which manager was being served, so their
    // handlers read it from here.
    m_step = step;
    // Restarting makes a time-out of the previous step that is still queued stale.
    m_initTimeout.start(m_timeouts.initMs, false, 0);
    std::unique_ptr<Event> request = makeInitReq(step);
    // A step has a single request, so the index is 0 each time.
    m_ctrl->send(*request, managerName(step), quint32(0));
}

// Condition for onInitRsp: it lets through only the response the controller still awaits. It
// stores nothing, so onInitRsp decodes the event again.
bool SysMgrModel::matchInitRsp(Step step) {
    return m_ctrl->getSequenceMap().matchSeq(decodeInitRsp(step, scxmlEvent()));
}

void SysMgrModel::onInitRsp(Step step) {
    const StatusEvent response = decodeInitRsp(step, scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, SYSMGR, getId(), response);
    if (!isSuccess(response)) {
        // The failure travels as an internal event instead of being answered here, so the chart
        // changes state through onInitFail. Returning right after it keeps InitNext from being
        // raised as well.
        InitFail failure(response.getReason(), response.getOrigin());
        m_ctrl->raise(failure, true);
        return;
    }
    // Done before InitNext is raised, so the remaining four steps already log with the configured
    // level and mask.
    if (step == Step::Config) {
        applyLogSettings();
    }
    // Config, Platform, Radar and Playback each raise InitNext; Gui, the last in the order, raises
    // InitDone.
    m_ctrl->raise(step == Step::Gui ? QStringLiteral("InitDone") : QStringLiteral("InitNext"));
}

void SysMgrModel::applyLogSettings() {
    // The configuration step has just answered, so the application record holds what it loaded.
    const AppConfig& application = Config::getInstance()->application;
    // Signed on purpose: a negative level lets everything through and is applied too.
    const int32_t level = static_cast<int32_t>(application.logLevel);
    // A level above ERROR is ignored and the current one stays, as it would hide the lines that
    // explain a non-zero exit. The mask is set in either case.
    if (level <= ERROR) {
        Log::getInstance().setLevel(level);
    }
    Log::getInstance().setMask(application.logMask);
}

bool SysMgrModel::isInitTimeoutCurrent() const {
    return Timer::isCurrent(m_initTimeout.getId(), scxmlEvent());
}

void SysMgrModel::onInitTimeout() {
    logStep("InitTimeout");
    Log::getInstance().print(ERROR, SYSMGR, "%s: %s did not answer its init request in time",
                             text(getId()).constData(), text(managerName(m_step)).constData());
    // Remembered across the reset steps that follow: it suppresses the success response in
    // onResetDone and becomes the exit code of the process.
    m_exitCode = EXIT_FAILURE_CODE;
    SysMgrInitRsp response(STATUS_FAIL, REASON_TIMEOUT, getId());
    m_ctrl->send(response, m_initReq);
}

void SysMgrModel::onInitFail() {
    const InitFail failure = Event::FromVariant<InitFail>(scxmlEvent());
    logStep("InitFail");
    Log::getInstance().print(ERROR, SYSMGR, "%s: %s failed to initialise: reason=%s origin=%s",
                             text(getId()).constData(), text(managerName(m_step)).constData(),
                             text(failure.getReason()).constData(), text(failure.getOrigin()).constData());
    m_exitCode = EXIT_FAILURE_CODE;
    SysMgrInitRsp response(STATUS_FAIL, failure.getReason(), failure.getOrigin());
    m_ctrl->send(response, m_initReq);
}

void SysMgrModel::onInitDone() {
    logStep("InitDone");
    // The start-up request has no sender to tell.
    if (m_initReq.getSender() != QLatin1String(UNSPECIFIED)) {
        SysMgrInitRsp response;
        m_ctrl->send(response, m_initReq);
    }
}

// Steps restart the timer without stopping it, so this stop is what keeps the last step's time-out
// from firing after the wait.
void SysMgrModel::exitInitWait() {
    m_initTimeout.stop();
}

void SysMgrModel::enterInitialized() {
    logState();
    m_testTimeout.start(1000, false, 0);
}

// Keeps the test timer from firing during the reset steps; a time-out queued before the stop is
// left to isTestTimeoutCurrent to reject.
void SysMgrModel::exitInitialized() {
    m_testTimeout.stop();
}

bool SysMgrModel::isTestTimeoutCurrent() const {
    return Timer::isCurrent(m_testTimeout.getId(), scxmlEvent());
}

void SysMgrModel::onTestTimeout() {
    Log::getInstance().print(DEBUG, SYSMGR, "TestTimeout %d", m_testCount);
}

// Only logs: the exit code was already set by onInitTimeout or onInitFail, and the failed init
// request was answered there.
void SysMgrModel::enterError() {
    logState();
    Log::getInstance().print(ERROR, SYSMGR,
                             "%s: initialisation failed, resetting every manager before the end",
                             text(getId()).constData());
}

void SysMgrModel::resetStep(Step step) {
    logState();
    m_step = step;
    // With the default times, Radar gets 20000 ms and each other step 5000 ms. The restart also
    // makes a queued time-out of the previous step stale.
    m_resetTimeout.start(step == Step::Radar ? m_timeouts.radarResetMs : m_timeouts.resetMs, false, 0);
    std::unique_ptr<Event> request = makeResetReq(step);
    m_ctrl->send(*request, managerName(step), quint32(0));
}

bool SysMgrModel::matchResetRsp(Step step) {
    return m_ctrl->getSequenceMap().matchSeq(decodeResetRsp(step, scxmlEvent()));
}

// A failure is logged and marked in the exit code, then the sequence moves on exactly as after a
// success.
void SysMgrModel::onResetRsp(Step step) {
    const StatusEvent response = decodeResetRsp(step, scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, SYSMGR, getId(), response);
    if (!isSuccess(response)) {
        Log::getInstance().print(ERROR, SYSMGR, "%s: %s failed to reset: reason=%s origin=%s",
                                 text(getId()).constData(), text(managerName(step)).constData(),
                                 text(response.getReason()).constData(),
                                 text(response.getOrigin()).constData());
        m_exitCode = EXIT_FAILURE_CODE;
    }
    advanceReset();
}

bool SysMgrModel::isResetTimeoutCurrent() const {
    return Timer::isCurrent(m_resetTimeout.getId(), scxmlEvent());
}

// A silent manager is treated like one that answered with a failure. Its name comes from m_step,
// since the time-out event carries no step.
void SysMgrModel::onResetTimeout() {
    logStep("ResetTimeout");
    Log::getInstance().print(ERROR, SYSMGR, "%s: %s did not answer its reset request in time",
                             text(getId()).constData(), text(managerName(m_step)).constData());
    m_exitCode = EXIT_FAILURE_CODE;
    advanceReset();
}

// Reset runs from Gui back to Config, so Gui, Playback, Radar and Platform raise ResetNext and
// Config, the last, raises ResetDone. The choice rests on m_step, which resetStep must have set
// for the step now ending.
void SysMgrModel::advanceReset() {
    // A failed step does not stop the others: every manager still gets its chance to release what it holds.
    m_ctrl->raise(m_step == Step::Config ? QStringLiteral("ResetDone") : QStringLiteral("ResetNext"));
}

void SysMgrModel::onResetDone() {
    logStep("ResetDone");
    // A reset with a failed step is not reported as a success; the exit code tells.
    if (m_exitCode == 0 && m_resetReq.getName() != QLatin1String(NULL_EVENT)) {
        SysMgrResetRsp response;
        m_ctrl->send(response, m_resetReq);
    }
    // Comes after the response because it ends the application.
    closingSteps();
}

// The order matters: the last lines must be written before the log file is closed, and
// exitApplication comes last because the log has to be closed by then.
void SysMgrModel::closingSteps() {
    if (m_exitCode != 0) {
        Log::getInstance().print(ERROR, SYSMGR, "%s: ending with exit code %d", text(getId()).constData(),
                                 m_exitCode);
    }
    Log::getInstance().print(TRACE, SYSMGR, "Closing Log file");
    Log::getInstance().closeFile();
    exitApplication(m_exitCode);
}

} // namespace kelda
