// The arlink radar manager's model: its making, its life cycle and what its regions share. Each region
// has a file of its own, named in RadarMgrModel.h.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"
#include "models/radarmgr/RadarMgrRequests.h"
#include "models/radarmgr/RadarProgram.h"

#include <arlink/arlink_plus.h>

namespace kelda {

// Sets up one radar slot's manager without creating the library object: m_arlink stays null until
// beginInit succeeds and is null again after beginReset, so code that can run outside that span
// must test it. The slot index comes from the controller's name, which the timers carry too. The
// reply buffer (0x80000 bytes) and the scratch track packet live on the heap, which keeps the
// model itself small.
RadarMgrModel::RadarMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<RadarMgrInitReq, RadarMgrInitRsp, RadarMgrResetReq,
                                                        RadarMgrResetRsp, Fail>>(),
                     RADAR, 50, 50),
      m_radarIdx(instanceIndex(QStringLiteral("RadarMgr"), ctrl->getName())), m_connQueue(ctrl),
      m_cmdQueue(ctrl), m_connectTimer(QStringLiteral("ConnectTimeout"), ctrl->getName()),
      m_disconnectTimer(QStringLiteral("DisconnectTimeout"), ctrl->getName()),
      m_reconnectTimer(QStringLiteral("ReconnectTimeout"), ctrl->getName()),
      m_cmdTimer(QStringLiteral("CmdTimeout"), ctrl->getName()),
      m_keepaliveTimer(QStringLiteral("KeepaliveTimeout"), ctrl->getName()),
      m_pollRspTimer(QStringLiteral("PollRspTimeout"), ctrl->getName()),
      m_programTimer(QStringLiteral("ProgramTimeout"), ctrl->getName()),
      m_activateTimer(QStringLiteral("ActivateTimeout"), ctrl->getName()),
      m_deactivateTimer(QStringLiteral("DeactivateTimeout"), ctrl->getName()),
      m_trackTimer(QStringLiteral("TrackTimeout"), ctrl->getName()),
      m_trackPollTimer(QStringLiteral("TrackPollTimeout"), ctrl->getName()),
      m_statusPollTimer(QStringLiteral("StatusPollTimeout"), ctrl->getName()),
      m_measPollTimer(QStringLiteral("MeasPollTimeout"), ctrl->getName()),
      m_detPollTimer(QStringLiteral("DetPollTimeout"), ctrl->getName()),
      m_healthTimer(QStringLiteral("HealthTimeout"), ctrl->getName()),
      m_cmdStatusBuf(std::make_unique<std::array<char, CMD_STATUS_BUF_SIZE>>()),
      m_scratchTrack(std::make_unique<arlink::track_packet_extended>()) {
    // With RADARMGR_COUNT at 4 the valid slots are 0 to 3; Q_ASSERT checks this in debug builds
    // only.
    Q_ASSERT(m_radarIdx < RADARMGR_COUNT);
    m_cmdStatusBuf->fill('\0');
}

// The library object goes first: deleting it ends its threads, whose callbacks name this manager.
RadarMgrModel::~RadarMgrModel() {
    // Members are destroyed in reverse order of declaration, so without this reset those declared
    // after m_arlink, such as m_cmdStatusBuf, would be gone while the library object still
    // existed.
    m_arlink.reset();
}

QString RadarMgrModel::maskPasswords(const QString& text, const RadarPasswords& passwords) {
    return RadarProgram::maskPasswords(text, passwords);
}

// ---- lifecycle ------------------------------------------------------------------------------------

void RadarMgrModel::beginInit() {
    // Nothing thrown may leave a chart's entry: a library that cannot be built fails the init.
    try {
        m_arlink = std::make_unique<arlink::arlink_plus>();
    } catch (const std::exception& error) {
        Log::getInstance().print(ERROR, RADAR, "%s: cannot create the radar library object: %s",
                                 name8().constData(), error.what());
        Fail failure(QStringLiteral("InitFail"), QString::fromLatin1(REASON_API), getId());
        m_ctrl->raise(failure, true);
        return;
    }
    // Loaded before InitDone is raised, because logReplies and sendDialog mask with this set.
    m_passwords = RadarPasswords::load();
    m_ctrl->raise(QStringLiteral("InitDone"));
    // Zeroed buffers keep the log line below well defined even if the library writes nothing into
    // them.
    char version[128] = {};
    char buildTime[128] = {};
    m_arlink->version(version, sizeof version, buildTime, sizeof buildTime);
    Log::getInstance().print(INFO, RADAR, "----> ARLINK version: %s\tBuild time: %s", version, buildTime);
}

// Drops only the library object; the modes, passwords and expected sequence numbers keep their
// values until something else sets them.
void RadarMgrModel::beginReset() {
    m_arlink.reset();
    m_ctrl->raise(QStringLiteral("ResetDone"));
}

void RadarMgrModel::enterInitialized() {
    const AppConfig& app = Config::getInstance()->application;
    m_simMode = app.radarSim;
    // The two modes are never both true: with radarSim and radarMon both set, only m_simMode is.
    m_monMode = app.radarMon && !app.radarSim;
    if (m_simMode) {
        Log::getInstance().print(TRACE, RADAR, "Radar simulation mode enabled");
    } else if (m_monMode) {
        Log::getInstance().print(TRACE, RADAR, "Radar monitor mode enabled");
    }
}

void RadarMgrModel::onConfigUpdate() {
    Log::getInstance().print(TRACE, UI, "%s: %s", name8().constData(), "ConfigMgrUpdateInd");
    const AppConfig& app = Config::getInstance()->application;
    // Simulation wins over monitor mode, as at start-up; only a change of the outcome counts.
    const bool sim = app.radarSim;
    const bool mon = app.radarMon && !app.radarSim;
    // With simulation on, switching radarMon changes nothing here: mon stays false, so no event is
    // raised.
    if (sim == m_simMode && mon == m_monMode) {
        return;
    }
    // Stored before the event is raised, so its handlers read the new modes.
    m_simMode = sim;
    m_monMode = mon;
    // Monitor mode raises SimEnabled too, and so does a change from one mode to the other;
    // SimDisabled means that both are off.
    m_ctrl->raise(QString::fromLatin1(sim || mon ? "SimEnabled" : "SimDisabled"));
}

// ---- helpers --------------------------------------------------------------------------------------

bool RadarMgrModel::matchSeq(uint32_t& expected) const {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    // A mismatch leaves the expected number alone, so the right answer can still match later. The
    // NO_SEQ test keeps a response numbered 0xFFFFFFFF from matching a number already used up. For
    // example, with 7 expected, the manager's own response 7 matches once and a repeat of it
    // fails. As a match changes the caller's field, test each response only once.
    if (rsp.getSeq() != expected || rsp.getSender() != getId() || expected == NO_SEQ) {
        return false;
    }
    // A second answer with the same number matches nothing.
    expected = NO_SEQ;
    return true;
}

uint32_t RadarMgrModel::sendSelfCmd(const QStringList& commands) {
    return sendSelfCmd(std::make_shared<RadarMgrCmdReq::StrVec>(commands.begin(), commands.end()));
}

// The request carries this manager's own id as sender, which matchSeq later checks. The caller
// must keep the returned number in the field it will match against, or the answer cannot be
// recognised.
uint32_t RadarMgrModel::sendSelfCmd(const std::shared_ptr<RadarMgrCmdReq::StrVec>& list) {
    const uint32_t seq = m_ctrl->getSequenceMap().nextSeq();
    RadarMgrCmdReq req(getId(), seq, list);
    m_ctrl->send(req);
    return seq;
}

// Reads the event the chart is processing now, so call it only while a command response is being
// handled.
RadarMgrCmdRsp RadarMgrModel::currentCmdRsp() const {
    return Event::FromVariant<RadarMgrCmdRsp>(scxmlEvent());
}

void RadarMgrModel::logReplies(const char* label, const RadarMgrCmdRsp& rsp) const {
    Log& log = Log::getInstance();
    log.print(DEBUG, RADAR, "%s:", label);
    // A response may come without a status list; then only the label is logged.
    if (!rsp.getStatusVec()) {
        return;
    }
    for (const RadarCmdStatus& reply : *rsp.getStatusVec()) {
        log.print(DEBUG, RADAR, "    cmdStatus=%d, str=%s", static_cast<int>(reply.cmdStatus),
                  qUtf8Printable(maskPasswords(reply.reply, m_passwords)));
    }
}

// Only the message is masked; the title goes out as given, so radar reply text belongs in the
// message.
void RadarMgrModel::sendDialog(const QString& title, const QString& message, int32_t buttons) {
    GuiMgrDialogReq dialog(title, maskPasswords(message, m_passwords), buttons);
    dialog.setReceiver(GUI_MGR);
    m_ctrl->send(dialog);
}

// Writes the receiver and a fresh sequence number into the caller's event, replacing what it held.
void RadarMgrModel::sendIndication(StatusEvent& ind, const QString& receiver) {
    ind.setReceiver(receiver);
    ind.setSeq(m_ctrl->getSequenceMap().nextSeq());
    m_ctrl->send(ind);
}

void RadarMgrModel::disconnectLibrary() {
    // Cleared even without a library object, and before the disconnect, so that checkHealth does
    // not reopen channels of a connection being given up. The object itself is kept.
    m_channelWanted.fill(false);
    if (m_arlink) {
        // Also cuts short a connect still under way, so a radar that never answers costs no wait.
        m_arlink->disconnect();
    }
}

} // namespace kelda
