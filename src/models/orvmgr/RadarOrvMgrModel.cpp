/*
 * Carries out the state-machine actions of one radar's manager: it opens, watches and closes the
 * radar's control port through the tavik client library and answers the requests other components
 * send. Library callbacks run on the library's own thread, so they look up their model by context
 * name in a locked registry and emit a signal, which a queued connection delivers to a slot on the
 * model's thread. A connection moves from createContext through enterConnecting to enterConnected,
 * and exitInUse destroys the context again. Requests that the current state does not take are
 * either held in a queue or answered at once by dispatchRequest.
 */
#include "models/orvmgr/RadarOrvMgrModel.h"

#include "common/Component.h"
#include "config/Config.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrKinemDisableReq.h"
#include "events/RadarMgrKinemDisableRsp.h"
#include "events/RadarMgrKinemEnableReq.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasDisableReq.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"
#include "events/RadarMgrStatusDisableReq.h"
#include "events/RadarMgrStatusDisableRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecDisableReq.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "models/orvmgr/RadarOrvMgrCallbacks.h"
#include "models/radarinfo/RadarInfo.h"

#include <QMetaMethod>

#include <cassert>
#include <map>
#include <shared_mutex>

namespace kelda {

namespace {

// Controller name -> model. Written while managers are built or destroyed, read by library callbacks;
// the lock keeps a manager built or destroyed in a running program from racing another's callbacks.
struct ModelRegistry {
    std::shared_mutex mutex;
    // The pointers are not owned: each model adds itself in its constructor and takes itself out
    // in its destructor.
    std::map<QString, RadarOrvMgrModel*> models;
};

// The local static is created on first use, which C++ makes safe even when two threads arrive
// together. The returned reference stays valid for the rest of the process.
ModelRegistry& registry() {
    static ModelRegistry* r = new ModelRegistry; // never destroyed: callbacks may outlive static teardown
    return *r;
}

// Called from the base-class initializer, which runs before the member initializers, so a null
// controller trips the assert before the timers and queues use it. With asserts compiled out the
// pointer passes through unchanged.
Controller* requireController(Controller* ctrl) {
    assert(ctrl && "m_ctrl");
    return ctrl;
}

// Queued connections copy their arguments by means of Qt's meta-type system, so the event types
// must be known to it before the constructor connects its signals. A new event type carried by a
// queued signal belongs in this list too.
void registerEventTypes() {
    // The lambda runs once per process, when the static is initialized, however many models are
    // constructed.
    static const bool once = [] {
        Event::metaTypeId<Event>();
        Event::metaTypeId<RadarMgrTrackDataInd>();
        Event::metaTypeId<RadarMgrMeasDataInd>();
        Event::metaTypeId<RadarMgrDetDataInd>();
        Event::metaTypeId<RadarMgrStatusDataInd>();
        Event::metaTypeId<RadarMgrKinemDataInd>();
        Event::metaTypeId<CmdRegGetIdnRsp>();
        Event::metaTypeId<CmdRegStartRadarRsp>();
        Event::metaTypeId<CmdRegStopRadarRsp>();
        Event::metaTypeId<RadarMgrProgramRsp>();
        Event::metaTypeId<CmdRegEnterServiceRsp>();
        Event::metaTypeId<CmdRegExitServiceRsp>();
        Event::metaTypeId<CmdRegQueryFaultRsp>();
        Event::metaTypeId<CmdRegGetVersionsRsp>();
        Event::metaTypeId<CmdRegGetTracksOutputRateRsp>();
        Event::metaTypeId<CmdRegCheckSystimeRsp>();
        Event::metaTypeId<CmdRegGetInsDataRsp>();
        return true;
    }();
    (void)once;
}

} // namespace

// The base class and the timers need the controller's name from the start. The body then works in
// a fixed order: index, registry entry, event types, and only then the connections that depend on
// those types.
RadarOrvMgrModel::RadarOrvMgrModel(Controller* ctrl)
    : LifecycleModel(requireController(ctrl),
                     std::make_unique<LifecycleEventsOf<RadarMgrInitReq, RadarMgrInitRsp, RadarMgrResetReq,
                                                        RadarMgrResetRsp, Fail>>(),
                     RADAR, 50, 50),
      m_ctrlQueue(ctrl), m_cmdQueue(ctrl), m_connectTimer(QStringLiteral("ConnectTimeout"), ctrl->getName()),
      m_disconnectTimer(QStringLiteral("DisconnectTimeout"), ctrl->getName()),
      m_reconnectTimer(QStringLiteral("ReconnectTimeout"), ctrl->getName()),
      m_cmdTimer(QStringLiteral("CmdTimeout"), ctrl->getName()),
      m_cmdSimTimer(QStringLiteral("CmdSimTimeout"), ctrl->getName()),
      m_keepaliveTimer(QStringLiteral("KeepaliveTimeout"), ctrl->getName()),
      m_pollRspTimer(QStringLiteral("PollRspTimeout"), ctrl->getName()),
      m_setupTimer(QStringLiteral("SetupTimeout"), ctrl->getName()),
      m_activateTimer(QStringLiteral("ActivateTimeout"), ctrl->getName()),
      m_deactivateTimer(QStringLiteral("DeactivateTimeout"), ctrl->getName()),
      m_insPollTimer(QStringLiteral("InsPollTimeout"), ctrl->getName()),
      m_healthTimer(QStringLiteral("HealthTimeout"), ctrl->getName()) {
    // The index picks this radar's entry in the configured list and, plus one, its number in
    // messages to the user, so it has to stay below RADARORVMGR_COUNT.
    m_radarIdx = instanceIndex(QStringLiteral("RadarOrvMgr"), ctrl->getName());
    assert(m_radarIdx < RADARORVMGR_COUNT && "m_radarIdx < RADARORVMGR_COUNT");
    {
        std::unique_lock<std::shared_mutex> lock(registry().mutex);
        // emplace does not overwrite, so a second model under the same controller name leaves the
        // first entry in place and trips the assert. The call stands outside the assert because a
        // build without asserts must still register the model.
        const auto result = registry().models.emplace(ctrl->getName(), this);
        assert(result.second && "result.second");
        (void)result;
    }
    registerEventTypes();
    // Each signal reaches the slot of the same name on this model's thread, whatever thread emits it.
    const QMetaObject* meta = metaObject();
    // Starting at methodOffset leaves out inherited methods, so only signals declared by this
    // class are paired with slots.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() != QMetaMethod::Signal) {
            continue;
        }
        // The first six characters, "signal", become "slot" and the parameter list stays as it is:
        // signalEvent(Event) turns into slotEvent(Event). A signal therefore has to keep that
        // prefix, and its slot needs the same remaining name and the same parameter types.
        QByteArray slotSignature = signal.methodSignature();
        slotSignature.replace(0, 6, "slot");
        const int slotIndex = meta->indexOfSlot(slotSignature.constData());
        // A signal with no matching slot shows up here, when the first model is built, rather than
        // as events that silently go nowhere.
        assert(slotIndex >= 0);
        connect(this, signal, this, meta->method(slotIndex), Qt::QueuedConnection);
    }
    // The first five ids get L names and the rest U names, both counted from one: id 0 is L1, id 4
    // is L5, id 5 is U1 (5 - 4) and id 6 is U2.
    for (int id = 0; id < TX_CHANNEL_COUNT; ++id) {
        m_txChannelNames.insert(id, id < 5 ? QStringLiteral("L%1").arg(id + 1)
                                           : QStringLiteral("U%1").arg(id - 4));
    }
}

// The order of the steps matters. The model's connections to itself are cut first, so a callback
// still running can queue no further work for the slots; then the context goes, and the registry
// entry is removed last.
RadarOrvMgrModel::~RadarOrvMgrModel() {
    disconnect(this, nullptr, this, nullptr);
    endRoleAuthorization();
    // Destroying the context ends its loop thread, so no callback can reach this model any more.
    if (m_ctx) {
        tavik_destroy_context(m_ctx);
        m_ctx = nullptr;
    }
    // The entry stays until now because a callback arriving while the context is being destroyed
    // still looks its model up by name. The lock is taken only after that call as well: held
    // earlier, it would block a callback in findModel while the destroy call waits for that
    // callback's thread to end.
    std::unique_lock<std::shared_mutex> lock(registry().mutex);
    registry().models.erase(m_ctrl->getName());
}

// Readers share the lock, so callbacks of several radars can look up their models at the same
// time. The lock ends with the return and does not protect the use of the pointer; that rests on
// the destructor ending the context before the model goes away.
RadarOrvMgrModel* RadarOrvMgrModel::findModel(const QString& name) {
    std::shared_lock<std::shared_mutex> lock(registry().mutex);
    const auto it = registry().models.find(name);
    // An unknown name counts as a programming error, not as a case to handle, so callers get no
    // null to test for.
    assert(it != registry().models.end() && "it != getModelMap().end()");
    assert(it->second && "it->second");
    return it->second;
}

// ---- Helpers -------------------------------------------------------------------------------------------

void RadarOrvMgrModel::raiseNamed(const char* name) {
    m_ctrl->raise(QString::fromLatin1(name));
}

// The failure event carries this model's id as its origin, so whoever handles it can tell which
// radar manager reported the reason.
void RadarOrvMgrModel::raiseFail(const char* name, const QString& reason) {
    Fail failure(QString::fromLatin1(name), reason, getId());
    m_ctrl->raise(failure, true);
}

void RadarOrvMgrModel::sendDialog(const QString& title, const QString& message, int32_t buttons) {
    GuiMgrDialogReq dialog(title, message, buttons);
    m_ctrl->send(dialog, QStringLiteral("GuiMgr"), 0);
}

// The model is both sender and receiver, so the request passes through the same event handling as
// one from another component. The sequence number comes from the caller's map.
void RadarOrvMgrModel::selfRequest(Event& req, SequenceMap& map) {
    const uint32_t seq = map.getSeq(getId(), true);
    m_ctrl->send(req, getId(), getId(), seq);
}

void RadarOrvMgrModel::logRsp(const StatusEvent& rsp) const {
    Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), rsp);
}

// A null queue means there is nowhere to hold the request, so dispatchRequest answers it
// immediately.
void RadarOrvMgrModel::refuseUnhandled() {
    dispatchRequest(nullptr);
}

// Holds the current request in the given queue; if the queue does not accept it, dispatchRequest
// sends a refusal instead.
void RadarOrvMgrModel::deferTo(EventQueue& queue) {
    dispatchRequest(&queue);
}

// Each macro line below expands to an if block that compares the event name with the request
// type's own name and returns on a match. The type name and the event name must therefore be
// spelled alike, and a new request type needs its own line, or it ends at the error log at the
// bottom with no answer sent.
void RadarOrvMgrModel::dispatchRequest(EventQueue* queue) {
    const QString name = scxmlEvent().name();
    const QString self = getId();
    // A request held back is answered later by the state that takes it; one that cannot be held back
    // (the queue is full) or that no state takes is answered now, so that nobody waits for ever.
#define ORV_ANSWER(Req, makeRsp)                                                                             \
    if (name == QLatin1String(#Req)) {                                                                       \
        if (queue && queue->pushEvent<Req>(scxmlEvent())) {                                                  \
            return;                                                                                          \
        }                                                                                                    \
        if (queue) {                                                                                         \
            Log::getInstance().print(WARN, RADAR, "%s: %s refused, its queue is full",                       \
                                     self.toLocal8Bit().constData(), #Req);                                  \
        }                                                                                                    \
        Req req = decodeAndLog<Req>();                                                                       \
        auto rsp = makeRsp;                                                                                  \
        m_ctrl->send(rsp, req);                                                                              \
        return;                                                                                              \
    }
// Command responses are built differently from the ones above: they take this model's id and the
// request's sequence number in the constructor, followed by the status, the reason and empty
// result values. That is why they are sent without passing the request along.
#define ORV_COMMAND(Req, Rsp, ...)                                                                           \
    if (name == QLatin1String(#Req)) {                                                                       \
        if (queue && queue->pushEvent<Req>(scxmlEvent())) {                                                  \
            return;                                                                                          \
        }                                                                                                    \
        Log::getInstance().print(WARN, RADAR, "%s: %s refused, the command queue is full",                   \
                                 self.toLocal8Bit().constData(), #Req);                                      \
        const Req req = decodeAndLog<Req>();                                                                 \
        Rsp rsp(self, req.getSeq(), STATUS_FAIL, REASON_STATE, __VA_ARGS__);                                 \
        m_ctrl->send(rsp);                                                                                   \
        return;                                                                                              \
    }
    // The three values below serve the requests that undo something: disconnect, deactivate and
    // the disable requests. Where no state takes such a request there is nothing to undo, so it
    // counts as done.
    const bool queued = queue != nullptr;
    // Held back requests that find a full queue are refused; others answer what a user would expect.
    const QString undoStatus =
        queued ? QString::fromLatin1(STATUS_FAIL) : QString::fromLatin1(STATUS_SUCCESS);
    // As an example, RadarMgrTrackDisableReq with no queue is answered with success, no reason and
    // an unspecified origin. The same request meeting a full queue gets a failure with
    // REASON_STATE and this model as origin, since it was not carried out.
    const QString undoReason = queued ? QString::fromLatin1(REASON_STATE) : QString::fromLatin1(REASON_NONE);
    const QString undoOrigin = queued ? self : QString::fromLatin1(UNSPECIFIED);
    // Connect, reset, activate, program and the enable requests fail in both cases, because
    // success would promise something that did not happen. The response expression is evaluated
    // only once the request has not been queued, and its parentheses keep its commas from
    // splitting the macro argument.
    ORV_ANSWER(RadarMgrConnectReq, RadarMgrConnectRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrDisconnectReq, RadarMgrDisconnectRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrResetReq, RadarMgrResetRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrActivateReq, RadarMgrActivateRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrDeactivateReq, RadarMgrDeactivateRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrProgramReq,
               RadarMgrProgramRsp(STATUS_FAIL, REASON_STATE, self, RadarMgrProgramReq::MAXID))
    ORV_ANSWER(RadarMgrGenScriptReq, RadarMgrGenScriptRsp(STATUS_FAIL, REASON_UNSUPPORTED, self))
    ORV_ANSWER(RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrDetEnableReq, RadarMgrDetEnableRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrKinemEnableReq, RadarMgrKinemEnableRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrStatusRecEnableReq, RadarMgrStatusRecEnableRsp(STATUS_FAIL, REASON_STATE, self))
    ORV_ANSWER(RadarMgrTrackDisableReq, RadarMgrTrackDisableRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrDetDisableReq, RadarMgrDetDisableRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrMeasDisableReq, RadarMgrMeasDisableRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrKinemDisableReq, RadarMgrKinemDisableRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrStatusDisableReq, RadarMgrStatusDisableRsp(undoStatus, undoReason, undoOrigin))
    ORV_ANSWER(RadarMgrStatusRecDisableReq, RadarMgrStatusRecDisableRsp(undoStatus, undoReason, undoOrigin))
    ORV_COMMAND(CmdRegGetIdnReq, CmdRegGetIdnRsp, 0, nullptr)
    ORV_COMMAND(CmdRegStartRadarReq, CmdRegStartRadarRsp, 0)
    ORV_COMMAND(CmdRegStopRadarReq, CmdRegStopRadarRsp, 0)
    ORV_COMMAND(CmdRegEnterServiceReq, CmdRegEnterServiceRsp, 0)
    ORV_COMMAND(CmdRegExitServiceReq, CmdRegExitServiceRsp, 0)
    ORV_COMMAND(CmdRegQueryFaultReq, CmdRegQueryFaultRsp, 0, nullptr)
    ORV_COMMAND(CmdRegGetVersionsReq, CmdRegGetVersionsRsp, 0, nullptr)
    ORV_COMMAND(CmdRegGetTracksOutputRateReq, CmdRegGetTracksOutputRateRsp, 0, nullptr)
    ORV_COMMAND(CmdRegCheckSystimeReq, CmdRegCheckSystimeRsp, 0, nullptr)
    ORV_COMMAND(CmdRegGetInsDataReq, CmdRegGetInsDataRsp, 0, nullptr)
#undef ORV_ANSWER
#undef ORV_COMMAND
    Log::getInstance().print(ERROR, RADAR, "%s: no answer known for %s", self.toLocal8Bit().constData(),
                             name.toLocal8Bit().constData());
}

// ---- Lifecycle and modes -------------------------------------------------------------------------------

void RadarOrvMgrModel::enterInitialized() {
    // The modes are copied into members so that onConfigUpdate can later compare the new
    // configuration with the one in use.
    const AppConfig& app = Config::getInstance()->application;
    m_radarSim = app.radarSim;
    m_radarMon = app.radarMon;
    if (m_radarSim) {
        // Simulation takes precedence: with both flags configured, monitor mode is switched off
        // here.
        m_radarMon = false;
        Log::getInstance().print(TRACE, RADAR, "Radar simulation mode enabled");
    } else if (m_radarMon) {
        Log::getInstance().print(TRACE, RADAR, "Radar monitor mode enabled");
    }
}

void RadarOrvMgrModel::enterIdle() {
    logState();
    // Gives up only this model's reference. Any other holder of the shared pointer keeps a valid
    // object until it lets go.
    m_radarInfo.reset();
}

void RadarOrvMgrModel::onConfigUpdate() {
    Log::getInstance().print(TRACE, UI, "%s: %s", nameBytes().constData(), "ConfigMgrUpdateInd");
    const AppConfig& app = Config::getInstance()->application;
    // An update that leaves both modes as stored raises no event, so unrelated configuration
    // changes do not disturb the state machine.
    if (app.radarSim == m_radarSim && app.radarMon == m_radarMon) {
        return;
    }
    // Both flags are stored before the event is raised, because enterConnecting chooses its path
    // from them.
    m_radarSim = app.radarSim;
    m_radarMon = app.radarMon;
    // Either mode counts as enabled. Going from simulation to monitor mode thus raises SimEnabled
    // again, and SimDisabled comes only when both flags are off.
    raiseNamed(m_radarSim || m_radarMon ? "SimEnabled" : "SimDisabled");
}

// ---- Connection ----------------------------------------------------------------------------------------

void RadarOrvMgrModel::refuseConnect() {
    // Refuses because of the current state. The two other refusals differ only in the reason they
    // give: REASON_API when there is no context and REASON_CONFIG for the configuration.
    RadarMgrConnectReq req = decodeAndLog<RadarMgrConnectReq>();
    RadarMgrConnectRsp rsp(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(rsp, req);
}

bool RadarOrvMgrModel::isOrvelSlot() const {
    return isOrvelRadar(m_radarIdx);
}

// Sets m_ctx only on success and returns false otherwise, leaving the member as it was. The
// context made here is released by exitInUse, or by the destructor if the model ends first.
bool RadarOrvMgrModel::createContext() {
    const Config* config = Config::getInstance();
    // The configured list can be shorter than the number of managers: with two entries, index 2
    // gets an empty host instead of reading past the end. The cast makes this a signed comparison,
    // matching the type of size().
    const QString host =
        int(m_radarIdx) < config->radars.size() ? config->radars[m_radarIdx].general.ipAddress : QString();
    tavik_context* ctx = nullptr;
    // The name given here is the one that callbacks read back from the context to find this model,
    // so it has to match the name in the registry.
    const int rc = tavik_create_context(&ctx, nameBytes().constData(), host.toLocal8Bit().constData());
    // A zero return code alone is not enough; the pointer must also have been filled in before it
    // is kept.
    if (rc != 0 || !ctx) {
        Log::getInstance().print(ERROR, RADAR, "%s: the client library could not make a radar context (%d)",
                                 nameBytes().constData(), rc);
        return false;
    }
    m_ctx = ctx;
    return true;
}

void RadarOrvMgrModel::acceptConnect() {
    RadarMgrConnectReq req = decodeAndLog<RadarMgrConnectReq>();
    // The sender is remembered because the later disconnect and connection-lost indications answer
    // no request and need this address.
    m_connectClient = req.getSender();
    // Progress tells the client that the request was accepted, not that the radar is connected.
    RadarMgrConnectRsp rsp(STATUS_PROGRESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::refuseConnectNoContext() {
    RadarMgrConnectReq req = decodeAndLog<RadarMgrConnectReq>();
    RadarMgrConnectRsp rsp(STATUS_FAIL, REASON_API, getId());
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::refuseConnectConfig() {
    RadarMgrConnectReq req = decodeAndLog<RadarMgrConnectReq>();
    RadarMgrConnectRsp rsp(STATUS_FAIL, REASON_CONFIG, getId());
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::answerDisconnectSuccess() {
    RadarMgrDisconnectReq req = decodeAndLog<RadarMgrDisconnectReq>();
    RadarMgrDisconnectRsp rsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(rsp, req);
}

// Used while the disconnect is still under way; answerDisconnectSuccess is the counterpart for
// when nothing is left to do.
void RadarOrvMgrModel::answerDisconnectProgress() {
    RadarMgrDisconnectReq req = decodeAndLog<RadarMgrDisconnectReq>();
    RadarMgrDisconnectRsp rsp(STATUS_PROGRESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::sendDisconnectInd() {
    // Goes to the client stored by acceptConnect, which need not be the component that asked for
    // the disconnect.
    RadarMgrDisconnectInd ind(m_connectClient, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(ind);
}

void RadarOrvMgrModel::enterInUse() {
    // A new object for each period of use, so nothing gathered during an earlier connection
    // carries over.
    m_radarInfo = std::make_shared<RadarInfo>(true);
}

// Role authorization ends while the context still exists, the same order as in the destructor.
void RadarOrvMgrModel::exitInUse() {
    endRoleAuthorization();
    Log::getInstance().print(TRACE, RADAR, "%s: %s", nameBytes().constData(),
                             "Calling tavik_destroy_context()...");
    // A missing context counts as success, so leaving the state without one logs no error.
    const int rc = m_ctx ? tavik_destroy_context(m_ctx) : 0;
    Log::getInstance().print(TRACE, RADAR, "%s: %s", nameBytes().constData(),
                             "tavik_destroy_context() returns");
    // Cleared whatever the return code was, so that the destructor does not destroy the same
    // context a second time.
    m_ctx = nullptr;
    if (rc != 0) {
        Log::getInstance().print(ERROR, RADAR, "%s: the radar context ended with error %d",
                                 nameBytes().constData(), rc);
    }
}

void RadarOrvMgrModel::enterConnecting() {
    m_connectTimer.start(m_periods.connect, false, 0);
    // fetch_add returns the old value, so adding one gives this attempt its own number: a counter
    // at 4 becomes 5 and gen is 5. The counter is atomic because connectCallback reads it from the
    // library thread.
    const uint32_t gen = m_connectGen.fetch_add(1) + 1;
    // Neither mode opens a control port. The success event is raised directly and carries the
    // attempt number, without which isCurrentConnect would drop it.
    if (m_radarSim || m_radarMon) {
        Event done(QStringLiteral("ConnectDone"));
        done.setSeq(gen);
        m_ctrl->raise(done, true);
        return;
    }
    // On a zero return the outcome arrives later through connectCallback. A nonzero return means
    // the attempt did not start, so the failure is reported here, with the same attempt number,
    // instead of waiting for the timeout.
    const int rc = tavik_connect_control_port(m_ctx, CONTROL_PORT, &OrvCallbacks::connectCallback);
    if (rc != 0) {
        Event fail(QStringLiteral("ConnectFail"));
        m_ctrl->send(fail, getId(), getId(), gen);
    }
}

void RadarOrvMgrModel::exitConnecting() {
    // Stopping the timer on exit keeps its timeout from reaching a later state. The pop then gives
    // an event held in m_eventQueue its turn, however the attempt ended.
    m_connectTimer.stop();
    m_eventQueue.popEvent();
}

// Guards against results that arrive after a new attempt has begun: an event numbered 4 is dropped
// and logged once the counter stands at 5. The comparison is for equality, so only the latest
// attempt can move the state machine on.
bool RadarOrvMgrModel::isCurrentConnect() const {
    const Event result = Event::FromVariant<Event>(scxmlEvent());
    if (result.getSeq() == m_connectGen.load()) {
        return true;
    }
    Log::getInstance().print(WARN, RADAR, "%s: %s of an earlier connect attempt dropped",
                             nameBytes().constData(), result.getName().toLocal8Bit().constData());
    return false;
}

void RadarOrvMgrModel::enterReconnectWait() {
    logState();
    // The timer runs before the port is closed, so the next attempt follows even if closing fails.
    // For that reason a failure is only a warning here, with no dialog as in enterDisconnecting.
    m_reconnectTimer.start(m_periods.reconnect, false, 0);
    const int rc = tavik_disconnect_control_port(m_ctx);
    if (rc != 0) {
        Log::getInstance().print(
            WARN, RADAR,
            "%s: Disconnect while reconnect attempt failed, error code %d.  Check network status.",
            nameBytes().constData(), rc);
    }
}

void RadarOrvMgrModel::exitReconnectWait() {
    m_reconnectTimer.stop();
}

void RadarOrvMgrModel::enterDisconnecting() {
    logState();
    // Limits the time spent in this state; onDisconnectTimeout raises the same event as the normal
    // path.
    m_disconnectTimer.start(m_periods.disconnect, false, 0);
    const int rc = tavik_disconnect_control_port(m_ctx);
    if (rc != 0) {
        // The index counts from zero and the user's numbering from one, so index 0 appears as
        // Radar 1.
        const QString text =
            QStringLiteral("Radar %1 connection issues.  Check radar IP and/or network status.")
                .arg(m_radarIdx + 1);
        Log::getInstance().print(ERROR, RADAR, "%s: %s (Error code %d.)", nameBytes().constData(),
                                 text.toLocal8Bit().constData(), rc);
        sendDialog(QStringLiteral("Radar Error"), text, GuiMgrDialogReq::BUTTONS_OK);
    }
    // Raised even when the library reported an error, so that a failing network cannot keep the
    // model in this state. The user has been told by the dialog in that case.
    raiseNamed("DisconnectDone");
}

void RadarOrvMgrModel::exitDisconnecting() {
    m_disconnectTimer.stop();
    // As on leaving the connecting state, a held event gets its turn once the disconnect is over.
    m_eventQueue.popEvent();
}

void RadarOrvMgrModel::onDisconnectTimeout() {
    // The same event as a completed disconnect, so the state machine needs no separate path for a
    // timeout.
    raiseNamed("DisconnectDone");
}

void RadarOrvMgrModel::enterConnected() {
    logState();
    // Runs only while connected: exitConnected stops it on every way out, including a lost
    // connection.
    m_healthTimer.start(m_periods.health, true, 0);
}

void RadarOrvMgrModel::exitConnected() {
    m_healthTimer.stop();
}

void RadarOrvMgrModel::onConnLost() {
    logStep("ConnLost");
    // A separate indication from the one in sendDisconnectInd, so the client can tell a lost link
    // from an ordinary disconnect.
    RadarMgrConnLostInd ind(m_connectClient, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(ind);
}

// ---- Hand-off from the library thread ------------------------------------------------------------------

void RadarOrvMgrModel::slotEvent(Event e) {
    // This event is dealt with here and not forwarded; its sequence number is handed on as the
    // argument. Other events go through the controller.
    if (e.getName() == QLatin1String("RecordingFailed")) {
        reportRecordingFailed(e.getSeq());
        return;
    }
    m_ctrl->send(e);
}

// This slot and the four data slots after it run on the model's thread, reached through the queued
// connections made in the constructor. Nothing connects them by hand, so renaming one means
// renaming its signal too.
void RadarOrvMgrModel::slotTrackDataInd(RadarMgrTrackDataInd e) {
    m_ctrl->send(e);
}

void RadarOrvMgrModel::slotMeasDataInd(RadarMgrMeasDataInd e) {
    m_ctrl->send(e);
}

void RadarOrvMgrModel::slotDetDataInd(RadarMgrDetDataInd e) {
    m_ctrl->send(e);
}

void RadarOrvMgrModel::slotStatusDataInd(RadarMgrStatusDataInd e) {
    m_ctrl->send(e);
}

void RadarOrvMgrModel::slotKinemDataInd(RadarMgrKinemDataInd e) {
    m_ctrl->send(e);
}

// A reply is dropped unless its sequence number equals m_cmdGen: with command 7 in flight, a reply
// to command 6 is only logged. A generation of 0 matches nothing, not even a reply numbered 0.
void RadarOrvMgrModel::slotProgramRsp(RadarMgrProgramRsp e, Event req) {
    // The acknowledgement names the command it answers; only the programming command in flight is
    // answered by it, with that command's group.
    if (m_cmdGen == 0 || req.getSeq() != m_cmdGen ||
        m_cmdReq.getName() != QLatin1String("RadarMgrProgramReq")) {
        Log::getInstance().print(WARN, RADAR, "%s: late programming reply (id %u) dropped",
                                 nameBytes().constData(), req.getSeq());
        return;
    }
    // The response is rebuilt because the command group comes from the stored request, not from
    // the reply. Sending it against m_programReq addresses it to the original requester.
    RadarMgrProgramRsp rsp(e.getStatus(), e.getReason(), e.getOrigin(), m_programReq.getCmdGroup());
    m_ctrl->send(rsp, m_programReq);
}

// Runs on the library thread, so it touches no model state beyond the atomic attempt counter and
// leaves the rest to the queued signal. The library passes only the context, and its name leads
// back to the model.
void OrvCallbacks::connectCallback(tavik_context* ctx, int status) {
    assert(ctx);
    const char* raw = tavik_get_context_name(ctx);
    const QString name = QString::fromLocal8Bit(raw ? raw : "");
    RadarOrvMgrModel* model = RadarOrvMgrModel::findModel(name);
    // Status 0 is success; any other value becomes ConnectFail, and the code itself is not passed
    // on.
    Event e(QString::fromLatin1(status == 0 ? "ConnectDone" : "ConnectFail"), name);
    // Stamps the result with the attempt number current at this moment, which isCurrentConnect
    // compares again on the model's thread.
    e.setSeq(model->m_connectGen.load());
    emit model->signalEvent(e);
}

// The same lookup by context name, for callbacks that need only the model. The context must not be
// null and its model must still be registered.
RadarOrvMgrModel* OrvCallbacks::modelOf(tavik_context* ctx) {
    assert(ctx);
    const char* raw = tavik_get_context_name(ctx);
    return RadarOrvMgrModel::findModel(QString::fromLocal8Bit(raw ? raw : ""));
}

} // namespace kelda
