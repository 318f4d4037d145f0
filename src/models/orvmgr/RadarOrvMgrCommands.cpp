// The command layer of an Orvel radar manager: one library command at a time, each outcome (reply,
// refusal, time-out) turned into the command's response event; and the canned replies of the
// simulation and monitor modes.

#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/orvmgr/RadarOrvMgrCallbacks.h"
#include "models/orvmgr/RadarOrvMgrModel.h"

#include <QDateTime>

#include <cstdio>
#include <cstring>

namespace kelda {

namespace {

// The acknowledgement brings an identifier and no group, so its response is built with this value
// in the group's place.
constexpr int32_t UNNAMED_GROUP = RadarMgrProgramReq::MAXID;

// The size is deduced from the array, so a bare pointer does not compile here. Text that is too
// long is cut to N - 1 characters and still ends in a zero.
template <size_t N> void copyText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// The identifier the radar echoes: a reply that outlived its command never ends a later one.
uint32_t nextCmdGen(uint32_t& last) {
    // Runs from 1 to 0x7FFFFFFF and then starts again at 1: 0 gives 1, 0x7FFFFFFE gives
    // 0x7FFFFFFF, and 0x7FFFFFFF gives 0 + 1 = 1. It therefore never yields 0, which m_cmdGen uses
    // for "no command in flight", and it fits the library's signed identifier.
    last = last % 0x7FFFFFFFu + 1;
    return last;
}

// Tells the command region on the GUI thread that command `id` has its response.
void emitCmdDone(RadarOrvMgrModel* model, const QString& name, int32_t id) {
    Event done(QStringLiteral("CmdDone"), name);
    done.setSeq(static_cast<uint32_t>(id));
    emit model->signalEvent(done);
}

// The counterpart of emitCmdDone for commands answered on the GUI thread itself, by failCmd or
// cannedReply: the event goes straight to the controller instead of through the model's signal.
void raiseCmdDone(Controller* ctrl, uint32_t gen) {
    Event done(QStringLiteral("CmdDone"));
    done.setSeq(gen);
    ctrl->raise(done, true);
}

// Turns a library reply that has a record into the typed response and then the CmdDone event. The
// order matters: once exitCmdBusy has set m_cmdGen to 0, forwardRsp drops whatever still arrives,
// so the response must be on its way before the event that ends the command.
template <typename Rsp, typename Rec>
void replyWithRecord(tavik_context* ctx, int status, int32_t id, const Rec* record,
                     void (RadarOrvMgrModel::*signal)(Rsp)) {
    RadarOrvMgrModel* model = OrvCallbacks::modelOf(ctx);
    const QString name = model->getId();
    // A success without its record cannot be read: it counts as a failed reply.
    const bool ok = status == 0 && record != nullptr;
    // The library's own status travels unchanged beside the verdict. With status 0 and a null
    // record the response says STATUS_FAIL and REASON_CALLBACK but still carries 0. A record that
    // comes with a non-zero status is not passed on.
    Rsp rsp(name, static_cast<uint32_t>(id), ok ? STATUS_SUCCESS : STATUS_FAIL,
            ok ? REASON_NONE : REASON_CALLBACK, status, ok ? record : nullptr);
    emit(model->*signal)(rsp);
    emitCmdDone(model, name, id);
}

// The same two steps for commands whose reply has no record, so that `status` alone decides
// between success and failure.
template <typename Rsp>
void replyStatusOnly(tavik_context* ctx, int status, int32_t id, void (RadarOrvMgrModel::*signal)(Rsp)) {
    RadarOrvMgrModel* model = OrvCallbacks::modelOf(ctx);
    const QString name = model->getId();
    Rsp rsp(name, static_cast<uint32_t>(id), status == 0 ? STATUS_SUCCESS : STATUS_FAIL,
            status == 0 ? REASON_NONE : REASON_CALLBACK, status);
    emit(model->*signal)(rsp);
    emitCmdDone(model, name, id);
}

// Answers a program request from the loop thread. The original request is held by the model on the
// GUI thread, so the signal takes a substitute that has only the request's name and the command's
// identifier.
void acknowledgeProgram(tavik_context* ctx, int status, int32_t id) {
    RadarOrvMgrModel* model = OrvCallbacks::modelOf(ctx);
    const QString name = model->getId();
    RadarMgrProgramRsp rsp(status == 0 ? STATUS_SUCCESS : STATUS_FAIL,
                           status == 0 ? REASON_NONE : REASON_CALLBACK, name, UNNAMED_GROUP);
    // The request is named by the command's identifier; the GUI thread finds the request it stands for.
    Event req(QStringLiteral("RadarMgrProgramReq"), name);
    req.setSeq(static_cast<uint32_t>(id));
    emit model->signalProgramRsp(rsp, req);
    emitCmdDone(model, name, id);
}

} // namespace

void OrvCallbacks::getIdnReplyCallback(tavik_context* ctx, int status, int32_t id,
                                       const radar_idn_t* record) {
    replyWithRecord(ctx, status, id, record, &RadarOrvMgrModel::signalGetIdnRsp);
}

void OrvCallbacks::startRadarReplyCallback(tavik_context* ctx, int status, int32_t id) {
    replyStatusOnly(ctx, status, id, &RadarOrvMgrModel::signalStartRadarRsp);
}

void OrvCallbacks::stopRadarReplyCallback(tavik_context* ctx, int status, int32_t id) {
    replyStatusOnly(ctx, status, id, &RadarOrvMgrModel::signalStopRadarRsp);
}

void OrvCallbacks::enterServiceReplyCallback(tavik_context* ctx, int status, int32_t id) {
    replyStatusOnly(ctx, status, id, &RadarOrvMgrModel::signalEnterServiceRsp);
}

void OrvCallbacks::exitServiceReplyCallback(tavik_context* ctx, int status, int32_t id) {
    replyStatusOnly(ctx, status, id, &RadarOrvMgrModel::signalExitServiceRsp);
}

void OrvCallbacks::queryFaultReplyCallback(tavik_context* ctx, int status, int32_t id,
                                           const fault_info_t* record) {
    replyWithRecord(ctx, status, id, record, &RadarOrvMgrModel::signalQueryFaultRsp);
}

void OrvCallbacks::getVersionsReplyCallback(tavik_context* ctx, int status, int32_t id,
                                            const radar_versions_t* record) {
    replyWithRecord(ctx, status, id, record, &RadarOrvMgrModel::signalGetVersionsRsp);
}

void OrvCallbacks::getTracksOutputRateReplyCallback(tavik_context* ctx, int status, int32_t id,
                                                    const net_params_info_t* record) {
    replyWithRecord(ctx, status, id, record, &RadarOrvMgrModel::signalGetTracksOutputRateRsp);
}

void OrvCallbacks::checkSystimeReplyCallback(tavik_context* ctx, int status, int32_t id,
                                             const systime_t* record) {
    replyWithRecord(ctx, status, id, record, &RadarOrvMgrModel::signalCheckSystimeRsp);
}

void OrvCallbacks::getInsDataReplyCallback(tavik_context* ctx, int status, int32_t id,
                                           const ins_data_t* record) {
    replyWithRecord(ctx, status, id, record, &RadarOrvMgrModel::signalGetInsDataRsp);
}

void OrvCallbacks::programAckCallback(tavik_context* ctx, int status, int32_t id) {
    acknowledgeProgram(ctx, status, id);
}

// The acknowledgement record is left unnamed and unread; the outcome rests on `status`.
void OrvCallbacks::kinematicsAckCallback(tavik_context* ctx, int status, int32_t id,
                                         const kinematics_ack_t*) {
    acknowledgeProgram(ctx, status, id);
}

// ---- The command region ----------------------------------------------------------------------------------

void RadarOrvMgrModel::enterCmdRegion() {
    logState();
    // Either mode raises SimEnabled, which leads to the simulated command states. There the
    // requests get canned replies and the library is not called.
    if (m_radarSim || m_radarMon) {
        raiseNamed("SimEnabled");
    }
}

void RadarOrvMgrModel::takeProgramReq() {
    // The typed copy keeps the contents of the program request. The second assignment lets code
    // that needs just the name and sequence number of the current request find them in m_cmdReq,
    // whatever its kind.
    m_programReq = decodeAndLog<RadarMgrProgramReq>();
    m_cmdReq = m_programReq;
}

void RadarOrvMgrModel::takeCmdReq() {
    const QString name = scxmlEvent().name();
// The class name is turned into text and compared with the event's name, so the two must be
// spelled alike. A new command needs an entry here and also in enterCmdWait, failCmd and
// cannedReply, since each of them picks its branch by the same name.
#define ORV_TAKE(Req)                                                                                        \
    if (name == QLatin1String(#Req)) {                                                                       \
        m_cmdReq = decodeAndLog<Req>();                                                                      \
        return;                                                                                              \
    }
    ORV_TAKE(CmdRegGetIdnReq)
    ORV_TAKE(CmdRegStartRadarReq)
    ORV_TAKE(CmdRegStopRadarReq)
    ORV_TAKE(CmdRegEnterServiceReq)
    ORV_TAKE(CmdRegExitServiceReq)
    ORV_TAKE(CmdRegQueryFaultReq)
    ORV_TAKE(CmdRegGetVersionsReq)
    ORV_TAKE(CmdRegGetTracksOutputRateReq)
    ORV_TAKE(CmdRegCheckSystimeReq)
    ORV_TAKE(CmdRegGetInsDataReq)
#undef ORV_TAKE
}

void RadarOrvMgrModel::enterCmdBusy() {
    logState();
    // The identifier is drawn before anything is sent, because enterCmdWait hands m_cmdGen to the
    // library and the reply is matched against it. The timer then limits how long the command may
    // stay unanswered.
    m_cmdGen = nextCmdGen(m_nextCmdGen);
    m_cmdTimer.start(m_periods.cmd, false, 0);
}

void RadarOrvMgrModel::exitCmdBusy() {
    // Runs on each way out of the busy state, whether the command was answered, refused or timed
    // out. The timer is stopped so that it cannot fail a later command, and a zero identifier
    // makes forwardRsp drop replies that come too late.
    m_cmdTimer.stop();
    m_cmdGen = 0;
    m_cmdQueue.popEvent();
}

bool RadarOrvMgrModel::isCurrentCmdDone() const {
    // Identifier 0: the reply could not be read, so it names no command; it ends the one in flight,
    // which is the only one the library had sent.
    const uint32_t id = Event::FromVariant<Event>(scxmlEvent()).getSeq();
    // If command 7 timed out and command 8 is in flight, a late CmdDone with 7 equals neither 8
    // nor 0, so command 8 goes on waiting.
    return id == m_cmdGen || id == 0;
}

void RadarOrvMgrModel::onCmdTimeout() {
    logStep("CmdTimeout");
    // A time-out takes the same road as a refused call: a CmdFail event whose reason failProgram
    // or failCmd later reads and puts into the response.
    CmdFail failure(REASON_TIMEOUT, getId());
    m_ctrl->raise(failure, true);
}

void RadarOrvMgrModel::enterProgramWait() {
    logState();
    // A refused call is failed at once, so the requester gets REASON_API instead of waiting for
    // the time-out.
    if (sendProgramCmd() != 0) {
        CmdFail failure(REASON_API, getId());
        m_ctrl->raise(failure, true);
    }
}

void RadarOrvMgrModel::enterCmdWait() {
    logState();
    const QString name = m_cmdReq.getName();
    // The cast keeps the value, since nextCmdGen stays within 0x7FFFFFFF.
    const int32_t id = static_cast<int32_t>(m_cmdGen);
    // Starting from -1 means that a request name with no branch below ends as a refused call, with
    // REASON_API, and does not wait for a reply that nobody was asked for.
    int rc = -1;
    if (!m_ctx) {
        rc = -1;
    } else if (name == QLatin1String("CmdRegGetIdnReq")) {
        rc = tavik_cmd_get_idn(m_ctx, id, &OrvCallbacks::getIdnReplyCallback);
    } else if (name == QLatin1String("CmdRegStartRadarReq")) {
        rc = tavik_cmd_mode_set_start(m_ctx, id, &OrvCallbacks::startRadarReplyCallback);
    } else if (name == QLatin1String("CmdRegStopRadarReq")) {
        rc = tavik_cmd_mode_set_stop(m_ctx, id, &OrvCallbacks::stopRadarReplyCallback);
    } else if (name == QLatin1String("CmdRegEnterServiceReq")) {
        rc = tavik_cmd_enter_service(m_ctx, id, &OrvCallbacks::enterServiceReplyCallback);
    } else if (name == QLatin1String("CmdRegExitServiceReq")) {
        rc = tavik_cmd_exit_service(m_ctx, id, &OrvCallbacks::exitServiceReplyCallback);
    } else if (name == QLatin1String("CmdRegQueryFaultReq")) {
        rc = tavik_cmd_query_fault(m_ctx, id, &OrvCallbacks::queryFaultReplyCallback);
    } else if (name == QLatin1String("CmdRegGetVersionsReq")) {
        rc = tavik_cmd_get_versions(m_ctx, id, &OrvCallbacks::getVersionsReplyCallback);
    } else if (name == QLatin1String("CmdRegGetTracksOutputRateReq")) {
        // The output rate is not read by itself: it is a field of the network parameters, so the
        // whole record is fetched.
        rc = tavik_cmd_get_net(m_ctx, id, &OrvCallbacks::getTracksOutputRateReplyCallback);
    } else if (name == QLatin1String("CmdRegCheckSystimeReq")) {
        rc = tavik_cmd_get_systime(m_ctx, id, &OrvCallbacks::checkSystimeReplyCallback);
    } else if (name == QLatin1String("CmdRegGetInsDataReq")) {
        altitude_type_t altitude;
        // Zeroed first, so that fields not set here have a defined value. The type is marked
        // present and asks for the same kind of altitude that cannedReply reports.
        std::memset(&altitude, 0, sizeof altitude);
        copyText(altitude.altitude_type, "orthometric");
        altitude.present = true;
        rc = tavik_cmd_get_ins_data(m_ctx, id, &altitude, &OrvCallbacks::getInsDataReplyCallback);
    }
    // Covers a missing context, an unknown name and a refusal by the library alike. All three
    // become one CmdFail event, and failCmd writes the response.
    if (rc != 0) {
        CmdFail failure(REASON_API, getId());
        m_ctrl->raise(failure, true);
    }
}

void RadarOrvMgrModel::failProgram() {
    // The reason comes from the CmdFail event being handled, REASON_TIMEOUT or REASON_API, and the
    // manager names itself as the origin.
    const CmdFail failure = decodeStatus<CmdFail>();
    answerProgram(QString::fromLatin1(STATUS_FAIL), failure.getReason(), getId());
}

void RadarOrvMgrModel::failCmd() {
    const CmdFail failure = decodeStatus<CmdFail>();
    const QString name = m_cmdReq.getName();
    const QString self = getId();
    const uint32_t seq = m_cmdReq.getSeq();
// Each use adds one "if ... else" link, so the uses form a single chain that the empty braces
// after the last one close. The variable part holds the library status, 0 because no reply exists,
// and a null record for the responses that have one. The sequence number is the requester's own,
// so these responses do not pass through forwardRsp.
#define ORV_FAIL(Req, Rsp, ...)                                                                              \
    if (name == QLatin1String(#Req)) {                                                                       \
        Rsp rsp(self, seq, STATUS_FAIL, failure.getReason(), __VA_ARGS__);                                   \
        m_ctrl->send(rsp);                                                                                   \
    } else
    ORV_FAIL(CmdRegGetIdnReq, CmdRegGetIdnRsp, 0, nullptr)
    ORV_FAIL(CmdRegStartRadarReq, CmdRegStartRadarRsp, 0)
    ORV_FAIL(CmdRegStopRadarReq, CmdRegStopRadarRsp, 0)
    ORV_FAIL(CmdRegEnterServiceReq, CmdRegEnterServiceRsp, 0)
    ORV_FAIL(CmdRegExitServiceReq, CmdRegExitServiceRsp, 0)
    ORV_FAIL(CmdRegQueryFaultReq, CmdRegQueryFaultRsp, 0, nullptr)
    ORV_FAIL(CmdRegGetVersionsReq, CmdRegGetVersionsRsp, 0, nullptr)
    ORV_FAIL(CmdRegGetTracksOutputRateReq, CmdRegGetTracksOutputRateRsp, 0, nullptr)
    ORV_FAIL(CmdRegCheckSystimeReq, CmdRegCheckSystimeRsp, 0, nullptr)
    ORV_FAIL(CmdRegGetInsDataReq, CmdRegGetInsDataRsp, 0, nullptr) {}
#undef ORV_FAIL
    // Sends the identifier of the command in flight, so isCurrentCmdDone accepts it and the failed
    // command is ended like an answered one.
    raiseCmdDone(m_ctrl, m_cmdGen);
}

template <typename Rsp> void RadarOrvMgrModel::forwardRsp(Rsp& e) {
    // The test for 0 comes first because a reply with identifier 0 would otherwise equal the idle
    // value of m_cmdGen and be sent on for a command that is already over.
    if (m_cmdGen == 0 || e.getSeq() != m_cmdGen) {
        Log::getInstance().print(WARN, RADAR, "%s: %s (id %u) answers no command in flight, dropped",
                                 nameBytes().constData(), e.getName().toLocal8Bit().constData(), e.getSeq());
        return;
    }
    // The library knows the command by its own identifier, the requester by its sequence number. A
    // request with number 340 sent as command 12 comes back as 12 and leaves here as 340.
    e.setSeq(m_cmdReq.getSeq());
    m_ctrl->send(e);
}

// The response is taken by value, so forwardRsp can change its sequence number without touching
// another copy. The other response slots work the same way.
void RadarOrvMgrModel::slotGetIdnRsp(CmdRegGetIdnRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotStartRadarRsp(CmdRegStartRadarRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotStopRadarRsp(CmdRegStopRadarRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotEnterServiceRsp(CmdRegEnterServiceRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotExitServiceRsp(CmdRegExitServiceRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotQueryFaultRsp(CmdRegQueryFaultRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotGetVersionsRsp(CmdRegGetVersionsRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotGetTracksOutputRateRsp(CmdRegGetTracksOutputRateRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotCheckSystimeRsp(CmdRegCheckSystimeRsp e) {
    forwardRsp(e);
}

void RadarOrvMgrModel::slotGetInsDataRsp(CmdRegGetInsDataRsp e) {
    forwardRsp(e);
}

// ---- Simulation and monitor modes --------------------------------------------------------------------

void RadarOrvMgrModel::enterCmdSimBusy() {
    logState();
    // Simulated commands draw from the same counter as real ones, so raiseCmdDone and
    // isCurrentCmdDone need no separate case for them.
    m_cmdGen = nextCmdGen(m_nextCmdGen);
    m_cmdSimTimer.start(m_periods.cmdSim, false, 0);
}

void RadarOrvMgrModel::exitCmdSimBusy() {
    m_cmdSimTimer.stop();
    m_cmdGen = 0;
    m_cmdQueue.popEvent();
}

void RadarOrvMgrModel::cannedProgramReply() {
    // Nothing is sent to a radar here, so the extra commands of all three groups are emptied
    // before the answer and do not outlive this request.
    m_radarExtraCmds.clear();
    m_networkExtraCmds.clear();
    m_systemExtraCmds.clear();
    answerProgram(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                  QString::fromLatin1(UNSPECIFIED));
}

void RadarOrvMgrModel::cannedReply() {
    // Each branch answers with success and library status 0 under the requester's sequence number.
    // The response goes directly to the controller, as in failCmd.
    const QString name = m_cmdReq.getName();
    const QString self = getId();
    const uint32_t seq = m_cmdReq.getSeq();
    if (name == QLatin1String("CmdRegGetIdnReq")) {
        radar_idn_t idn;
        std::memset(&idn, 0, sizeof idn);
        copyText(idn.product, "Brenvo");
        // Gives each simulated radar its own serial: index 2 becomes "00002". The temporary byte
        // array lives until the end of the statement, long enough for the copy.
        copyText(idn.serial, QStringLiteral("0000%1").arg(m_radarIdx).toLatin1().constData());
        copyText(idn.bundle_version, "100.0.0");
        copyText(idn.MAC_1G, "00:00:00:00:00:00");
        CmdRegGetIdnRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0, &idn);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegStartRadarReq")) {
        CmdRegStartRadarRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegStopRadarReq")) {
        CmdRegStopRadarRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegEnterServiceReq")) {
        CmdRegEnterServiceRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegExitServiceReq")) {
        CmdRegExitServiceRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegQueryFaultReq")) {
        fault_info_t fault;
        std::memset(&fault, 0, sizeof fault);
        CmdRegQueryFaultRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0, &fault);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegGetVersionsReq")) {
        radar_versions_t v;
        std::memset(&v, 0, sizeof v);
        // In this list the arrays become plain pointers and lose their size, so copyText cannot be
        // used. The 8 bytes copied are the seven letters and the closing zero.
        for (char* field :
             {v.fpga_build, v.bundle_build, v.bsp_build, v.hps_build, v.volmar_serial, v.volmar_revision,
              v.exciter_serial, v.exciter_revision, v.tx0_serial, v.tx0_revision, v.tx1_serial,
              v.tx1_revision, v.antenna_serial, v.quenta_version, v.radar_app_sim_version}) {
            std::memcpy(field, "unknown", 8); // every one of these fields holds at least 17 bytes
        }
        copyText(v.platform, "VOLMAR2");
        copyText(v.MAC_40G, "00:00:00:00:00:00");
        v.fused = true;
        v.production_mode = true;
        copyText(v.hw_revision, "Block1");
        CmdRegGetVersionsRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0, &v);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegGetTracksOutputRateReq")) {
        net_params_info_t net;
        std::memset(&net, 0, sizeof net);
        // At this rate setTrackHealthRate would choose a divisor of 1, a verdict on every health
        // tick.
        net.public_params.tracks_output_rate_hz = 10.0f;
        CmdRegGetTracksOutputRateRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0, &net);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegCheckSystimeReq")) {
        systime_t time;
        std::memset(&time, 0, sizeof time);
        // Milliseconds are scaled to nanoseconds in 64 bits: 1,700,000,000,000 ms becomes 1.7e18,
        // well below the limit of about 9.2e18. The last six digits are zero.
        time.time_unix_ns = QDateTime::currentMSecsSinceEpoch() * 1000000LL;
        time.NTP1 = true;
        CmdRegCheckSystimeRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0, &time);
        m_ctrl->send(rsp);
    } else if (name == QLatin1String("CmdRegGetInsDataReq")) {
        ins_data_t ins;
        std::memset(&ins, 0, sizeof ins);
        // A fixed, valid solution that does not depend on m_radarIdx, so all simulated radars
        // report the same position and attitude.
        ins.valid_solution = true;
        ins.latitude_deg = 45.5017;
        ins.longitude_deg = -73.5673;
        ins.altitude_m = 64.0;
        copyText(ins.altitude_type, "orthometric");
        ins.heading_deg = 10.0f;
        ins.pitchback_deg = 2.0f;
        ins.tilt_deg = 0.8f;
        CmdRegGetInsDataRsp rsp(self, seq, STATUS_SUCCESS, REASON_NONE, 0, &ins);
        m_ctrl->send(rsp);
    }
    // Raised after the response and outside the branches, so the simulated command ends even when
    // no branch matched its name.
    raiseCmdDone(m_ctrl, m_cmdGen);
}

} // namespace kelda
