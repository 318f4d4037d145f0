/*
 * Serves init and reset requests for a chart that calls these methods from its states. A request
 * is decoded from the chart's current event and kept in m_initReq or m_resetReq; entering a wait
 * state arms its timer and then starts the work, and the event that ends the work is turned into a
 * response addressed by the kept request. Decoding requests and building responses go through
 * m_events, so the same steps serve managers with different event classes.
 */
#include "models/lifecycle/LifecycleModel.h"

#include "common/Log.h"

namespace kelda {

namespace {
bool isPending(const Event& request) {
    return request.getName() != QLatin1String(NULL_EVENT);
}
} // namespace

// ctrl is dereferenced here for its name, so it must not be null; it is kept as a plain pointer
// and has to outlive the model.
LifecycleModel::LifecycleModel(Controller* ctrl, std::unique_ptr<LifecycleEvents> events, uint32_t category,
                               int initWaitMs, int resetWaitMs)
    : m_ctrl(ctrl), m_category(category), m_eventQueue(ctrl),
      m_initTimer(QStringLiteral("InitTimeout"), ctrl->getName()),
      m_resetTimer(QStringLiteral("ResetTimeout"), ctrl->getName()), m_events(std::move(events)),
      m_initWaitMs(initWaitMs), m_resetWaitMs(resetWaitMs) {}

LifecycleModel::~LifecycleModel() = default;

void LifecycleModel::beginInit() {
    m_ctrl->raise(QStringLiteral("InitDone"));
}

void LifecycleModel::beginReset() {
    m_ctrl->raise(QStringLiteral("ResetDone"));
}

void LifecycleModel::logState() {
    Log::getInstance().logState(TRACE, m_category, getId(), m_ctrl);
}

void LifecycleModel::logStep(const char* step) {
    Log::getInstance().print(TRACE, m_category, "%s: %s", getId().toLocal8Bit().constData(), step);
}

void LifecycleModel::enterInitWait() {
    logState();
    // Armed before the work starts, so that the wait covers all of it.
    m_initTimer.start(m_initWaitMs, false, 0);
    beginInit();
}

void LifecycleModel::exitInitWait() {
    m_initTimer.stop();
}

void LifecycleModel::enterResetWait() {
    logState();
    m_resetTimer.start(m_resetWaitMs, false, 0);
    beginReset();
}

void LifecycleModel::exitResetWait() {
    m_resetTimer.stop();
    // The queue that deferResetReq fills is popped on leaving the state, so a held-back reset is
    // not taken up while the current one is still running.
    m_eventQueue.popEvent();
}

void LifecycleModel::onInitReqInReset() {
    // Kept in a member because the answer is sent while handling a later event, when scxmlEvent()
    // no longer returns the request.
    m_initReq = m_events->decodeInitReq(scxmlEvent());
    Log::getInstance().logEvent(TRACE, m_category, getId(), m_initReq);
}

void LifecycleModel::onResetReqInReset() {
    Event request = m_events->decodeResetReq(scxmlEvent());
    Log::getInstance().logEvent(TRACE, m_category, getId(), request);
    auto response = m_events->makeResetRsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(*response, request);
}

void LifecycleModel::refuseInitReq() {
    // Decoded into a local: m_initReq may belong to an initialisation that still needs it for its
    // own answer.
    Event request = m_events->decodeInitReq(scxmlEvent());
    Log::getInstance().logEvent(TRACE, m_category, getId(), request);
    auto response = m_events->makeInitRsp(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(*response, request);
}

void LifecycleModel::onResetReq() {
    m_resetReq = m_events->decodeResetReq(scxmlEvent());
    Log::getInstance().logEvent(TRACE, m_category, getId(), m_resetReq);
    // A reset that cuts an initialisation short still answers the init request, once: its sender
    // would otherwise learn nothing until its own wait ran out.
    if (isPending(m_initReq)) {
        answerInit(STATUS_FAIL, REASON_STATE, getId());
    }
}

void LifecycleModel::deferResetReq() {
    if (!m_events->deferResetReq(m_eventQueue, scxmlEvent())) {
        Log::getInstance().print(WARN, m_category, "%s: %s not held back, the queue is full",
                                 getId().toLocal8Bit().constData(),
                                 scxmlEvent().name().toLocal8Bit().constData());
    }
}

// A time-out can already be queued when its timer is stopped or restarted; comparing ids keeps it
// from ending a later wait.
bool LifecycleModel::isInitTimeoutCurrent() const {
    return Timer::isCurrent(m_initTimer.getId(), scxmlEvent());
}

bool LifecycleModel::isResetTimeoutCurrent() const {
    return Timer::isCurrent(m_resetTimer.getId(), scxmlEvent());
}

void LifecycleModel::onInitTimeout() {
    logStep("InitTimeout");
    answerInit(STATUS_FAIL, REASON_TIMEOUT, getId());
}

// Reason and origin pass through unchanged, so the requester sees where the failure began, whereas
// a time-out names this manager as origin.
void LifecycleModel::onInitFail() {
    const StatusEvent failure = m_events->decodeInitFail(scxmlEvent());
    logStep("InitFail");
    answerInit(STATUS_FAIL, failure.getReason(), failure.getOrigin());
}

void LifecycleModel::onInitDone() {
    logStep("InitDone");
    answerInit(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
}

// Only logs. A chart that must answer a late reset calls onResetTimeoutFail instead.
void LifecycleModel::onResetTimeout() {
    logStep("ResetTimeout");
}

void LifecycleModel::onResetTimeoutFail() {
    logStep("ResetTimeout");
    answerReset(STATUS_FAIL, REASON_TIMEOUT, getId());
}

void LifecycleModel::onResetFail() {
    logStep("ResetFail");
}

void LifecycleModel::onResetDone() {
    logStep("ResetDone");
    answerReset(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
}

void LifecycleModel::answerReset(const QString& status, const QString& reason, const QString& origin) {
    auto response = m_events->makeResetRsp(status, reason, origin);
    m_ctrl->send(*response, m_resetReq);
}

void LifecycleModel::answerInit(const QString& status, const QString& reason, const QString& origin) {
    auto response = m_events->makeInitRsp(status, reason, origin);
    m_ctrl->send(*response, m_initReq);
}

} // namespace kelda
