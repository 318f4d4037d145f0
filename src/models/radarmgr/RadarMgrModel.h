#pragma once

#include "common/EventQueue.h"
#include "common/PktBuf.h"
#include "common/Timer.h"
#include "config/DataRecordConfig.h"
#include "events/ArlinkCmdStatus.h"
#include "events/ArlinkConnectStatus.h"
#include "events/GuiMgrDialogReq.h"
#include "events/ProgramDone.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrProgramReq.h"
#include "models/lifecycle/LifecycleModel.h"
#include "models/radarinfo/RadarPasswords.h"
#include "models/radarmgr/RadarSim.h"

#include <arlink/detection_packet.h>
#include <arlink/kelda_data.h>
#include <arlink/meas_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace arlink {
class arlink_plus;
}

namespace kelda {

class RadarInfo;
class RadarProgram;

// Data model of the manager of one arlink radar slot: the library object, the command region that
// is the only way commands reach the radar, the connection with the radar's clock, identity and
// keepalive, and the refusals of requests that arrive in the wrong state.
//
// Everything runs on the GUI thread. The library's callbacks run on its command thread and only hand
// a status event to the broker.
class RadarMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    static constexpr unsigned RADARMGR_COUNT = 4;
    static constexpr int CMD_STATUS_BUF_SIZE = 0x80000;
    static constexpr int32_t COMMAND_PORT = 29978;
    static constexpr int32_t ALT_COMMAND_PORT = 23;
    static constexpr uint32_t RING_SIZE = 200;
    // The one writer of every ring.
    static constexpr int32_t RING_WRITER = 1;
    // Stream codes of the data-lost indications.
    enum DataPort : int32_t { STATUS_PORT = 0, TRACK_PORT = 1, MEAS_PORT = 2, DET_PORT = 3 };

    using TrackBuf = PktBuf<arlink::track_packet_extended, RING_SIZE>;
    using StatusBuf = PktBuf<arlink::status_packet, RING_SIZE>;
    using MeasBuf = PktBuf<arlink::meas_packet, RING_SIZE>;
    using DetBuf = PktBuf<arlink::detection_packet, RING_SIZE>;

    // The expected number of a self-command once its answer has come.
    static constexpr uint32_t NO_SEQ = 0xFFFFFFFFu;

    using ArlinkConnectStatus = kelda::ArlinkConnectStatus;
    using ArlinkCmdStatus = kelda::ArlinkCmdStatus;
    using ProgramDone = kelda::ProgramDone;

    // The manager's own failures, raised under the name of the step that failed (never "InitFail").
    class Fail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(RadarMgrModel, Fail)
        explicit Fail(const QString& name = NULL_EVENT, const QString& reason = REASON_NONE,
                      const QString& origin = UNSPECIFIED)
            : StatusEvent(name, STATUS_FAIL, reason, origin) {}
    };

    // How long the manager waits, in ms. Tests shorten them; the library's own connect and reply
    // time-outs stay below the connect and command waits, so the library always answers first.
    struct Periods {
        int connect = 3000;
        int disconnect = 3000;
        int reconnect = 5000;
        int cmd = 2000;
        int simCmd = 200;
        int keepalive = 10000;
        int pollRsp = 8000;
        int libConnect = 2000;
        int program = 3000;
        int activate = 5000;
        int deactivate = 3000;
        int track = 500;
        int trackPoll = 500;
        int statusPoll = 100;
        int measPoll = 400;
        int detPoll = 50;
        int health = 2000;
    };

    explicit RadarMgrModel(Controller* ctrl);
    ~RadarMgrModel() override;

    void setPeriods(const Periods& periods) { m_periods = periods; }
    uint32_t getRadarIdx() const { return m_radarIdx; }
    int32_t getPort() const { return m_port; }
    const std::shared_ptr<RadarInfo>& getRadarInfo() const { return m_radarInfo; }
    bool getTrackPollPhase() const { return m_trackPollPhase; }

    // Whether a poll that finds `waiting` track packets takes the one at `index`: all of them when at
    // most two wait, else every second one, `phase` (the previous poll's last choice) saying which.
    static bool isTrackTaken(int waiting, int index, bool phase) {
        return waiting <= 2 || (index % 2 == 1) == phase;
    }
    // Recording is wanted when the master switch and at least one stream's flag are set; a kind is
    // recorded when its own flag and the master switch are.
    static bool isRecordingWanted(const DataRecordConfig& rec) {
        return rec.masterRecord && (rec.detection || rec.measurement || rec.rvmap || rec.status || rec.track);
    }
    static bool isKindRecorded(const DataRecordConfig& rec, bool kindFlag) {
        return kindFlag && rec.masterRecord;
    }

    // The command as the log shows it: every known command password replaced by "****".
    static QString maskPasswords(const QString& text, const RadarPasswords& passwords);

protected:
    void beginInit() override;
    void beginReset() override;

private:
    // Initialised state and configuration.
    void enterInitialized();
    void onConfigUpdate();

    // Command region (RadarMgrCommands.cpp).
    void enterCmdRegion();
    void enterCmdIdle();
    bool isRefusedCmdReq();
    void refuseCmdReq();
    void acceptCmdReq();
    void sendCurrentCmd();
    void exitCmdWait();
    bool isCurrentCmdStatus() const;
    void onCmdStatus();
    void dropStaleCmdStatus();
    bool isCmdTimeoutCurrent() const;
    void noteFailedCmd();
    void onCmdTimeout();
    void onCmdFail();
    void onCmdDone();
    void deferCmdReq();
    void acceptSimCmdReq();
    void exitCmdSimWait();
    void answerSimCmdReq();

    // Connection region (RadarMgrConnection.cpp): refusals.
    void refuseConnectReq();
    void refuseActivateReq();
    void answerDeactivateReq();
    void answerDisconnectSuccess();
    void answerDisconnectProgress();
    void deferConnReq();
    void raiseDisconnectAndDefer();
    void popConnQueue();

    // Connection region (RadarMgrConnection.cpp): connecting.
    bool isSlotConfigured() const;
    void acceptConnectReq();
    void refuseUnconfiguredConnectReq();
    void enterIdle();
    void enterInUse();
    void enterConnecting();
    void exitConnecting();
    void startConnect();
    bool isCurrentConnectStatus() const;
    bool isConnectSuccess() const;
    void dropStaleConnectStatus();
    bool isConnectTimeoutCurrent() const;
    void onConnectRefused();
    // connecting: the time ran out before the connection was made.
    void onConnectTimeout(bool connecting);
    void logAttemptFailure(const QString& why);
    void failConnectAttempt(const QString& why);
    QString listFailure(const RadarMgrCmdRsp& rsp) const;
    QString radarAddress() const;
    static QStringList zeroRadarTimeCmds();
    void sendZeroRadarTime();
    void onZeroRadarTimeRsp();
    void leaveClockUnset(const QString& why);
    void warnHostTime(const QString& why);
    void sendRadarTimeQuery();
    void onRadarTimeQueryRsp();
    void sendSetRadarTime();
    void onSetRadarTimeRsp();
    void sendSetupIdentity();
    void onSetupIdentityRsp();
    void sendSetupSysParams();
    void onSetupSysParamsRsp();
    void sendConnectInd();
    void logStepEvent();

    // Connection region (RadarMgrConnection.cpp): keepalive, reconnecting, disconnecting.
    void enterScanRegion();
    void exitScanRegion();
    bool isKeepaliveTimeoutCurrent() const;
    void sendKeepalive();
    bool isPollRspTimeoutCurrent() const;
    void onPollRspTimeout();
    void onKeepaliveRsp();
    void onKeepaliveFail();
    void enterReconnectWait();
    void exitReconnectWait();
    bool isReconnectTimeoutCurrent() const;
    void swapPort();
    void enterDisconnecting();
    void exitDisconnecting();
    bool isDisconnectTimeoutCurrent() const;
    void onCleanupRsp();
    void finishDisconnect();

    // Response matching of the self-commands.
    bool matchSeq(uint32_t& expected) const;
    bool matchTimeSeq() { return matchSeq(m_timeSeq); }
    bool matchSetupSeq() { return matchSeq(m_setupSeq); }
    bool matchDisconnectSeq() { return matchSeq(m_disconnectSeq); }
    bool matchKeepaliveSeq() { return matchSeq(m_keepaliveSeq); }

    // Programming and the script (RadarMgrProgram.cpp).
    bool isUnknownProgramType();
    void refuseProgramReq(const char* reason);
    void refuseUnknownProgramReq() { refuseProgramReq(REASON_PARAMETER); }
    void refuseProgramReqState() { refuseProgramReq(REASON_STATE); }
    void acceptProgramReq();
    void enterProgramWait();
    void exitProgramWait();
    bool matchProgramSeq() { return matchSeq(m_programSeq); }
    void onProgramRsp();
    bool isProgramTimeoutCurrent() const;
    void onProgramTimeout();
    void onProgramDone();
    void onGenScriptReq();
    void checkCmdReplies(const RadarMgrCmdRsp::StatusVec& statusVec, const RadarMgrCmdReq::StrVec& cmdStrVec);
    QString cmdErrorText() const;

    // Activation and deactivation (RadarMgrActivation.cpp).
    void acceptActivateReq();
    void enterActivating();
    void exitActivating();
    void sendActivateCmds();
    void onActivateCmdsRsp();
    void sendAdditionalCmds();
    void onAdditionalCmdsRsp();
    void sendStartScan();
    void onStartScanRsp();
    void sendActSysParams();
    void onActSysParamsRsp();
    bool matchActivateSeq() { return matchSeq(m_activateSeq); }
    bool matchDeactivateSeq() { return matchSeq(m_deactivateSeq); }
    bool isActivateTimeoutCurrent() const;
    void onActivateTimeout();
    void onActivateFail();
    void onActivateDone();
    void answerDeactivateProgress();
    void enterDeactivating();
    void exitDeactivating();
    void sendDeactSysParams();
    void onDeactSysParamsRsp();
    void sendStopScan();
    void onStopScanRsp();
    bool isDeactivateTimeoutCurrent() const;
    void onDeactivateTimeout();
    void onDeactivateFail();
    void onDeactivateDone();
    QStringList sysParamCmds() const;
    RadarProgram makeProgram() const;
    void sendErrorInd(const QString& reason, const QString& origin);

    // Data streams (RadarMgrStreams.cpp), health and recording (RadarMgrHealth.cpp).
    enum class PollResult { WRITTEN, FULL, READ_FAILED };
    template <typename Pkt, typename Ind, typename Fill>
    PollResult writePacket(PktBuf<Pkt, RING_SIZE>& buf, Fill&& fill, int* readResult);
    template <typename Pkt, typename Ind, typename Read, typename Sim>
    void pollStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, uint32_t& healthCtr,
                    const char* pollName, const char* readName, Read&& read, Sim&& sim);
    template <typename Req, typename Rsp, typename Pkt>
    void enableStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, int recordFlag, DataPort port,
                      bool& lost, const QString& readerName, const char* enableEvent);
    template <typename Req, typename Rsp, typename Pkt>
    void disableStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, bool closeChannel,
                       const char* disableEvent);
    template <typename Req, typename Rsp> void refuseEnable();
    template <typename Req, typename Rsp> void answerDisable();
    void checkHealth(uint32_t& ctr, bool& lost, DataPort port, const char* ctrName,
                     arlink::kelda_data_t kind);
    void sendDataLost(DataPort port, bool error);
    // Tells the operator, once per recording, that chunk files of it could not be written.
    void checkRecordingWrites();
    // Failed chunk writes of all kinds since the connection; 0 when the library cannot say.
    uint64_t failedWrites() const;
    bool setSave(arlink::kelda_data_t kind, bool save);
    // Opens or closes a data channel and remembers which the manager means to be open.
    int setCollect(arlink::kelda_data_t kind, bool collect);

    void enterConnected();
    void exitConnected();
    void enterActive();
    void enterStatusRegion();
    bool isHealthTimeoutCurrent() const;
    void refuseTrackEnable();
    void refuseDetEnable();
    void refuseMeasEnable();
    void refuseStatusEnable();
    void answerTrackDisable();
    void answerDetDisable();
    void answerMeasDisable();
    void answerStatusDisable();
    void onDetEnableReq();
    void onMeasEnableReq();
    void onStatusEnableReq();
    void onDetDisableReq();
    void onMeasDisableReq();
    void onStatusDisableReq();
    void enterDetEnabled();
    void exitDetEnabled();
    void enterMeasEnabled();
    void exitMeasEnabled();
    void enterStatusEnabled();
    void exitStatusEnabled();
    bool isDetPollCurrent() const;
    bool isMeasPollCurrent() const;
    bool isStatusPollCurrent() const;
    bool isTrackPollCurrent() const;
    void pollDet();
    void pollMeas();
    void pollStatus();
    void pollTrack();
    void checkTrackHealth() {
        checkHealth(m_trackHealthCtr, m_trackLost, TRACK_PORT, "m_trackHealthCtr", arlink::KELDA_TRACK);
    }
    void checkDetHealth() {
        checkHealth(m_detHealthCtr, m_detLost, DET_PORT, "m_detHealthCtr", arlink::KELDA_DETECTION);
    }
    void checkMeasHealth() {
        checkHealth(m_measHealthCtr, m_measLost, MEAS_PORT, "m_measHealthCtr", arlink::KELDA_MEAS);
    }
    void checkStatusHealth() {
        checkHealth(m_statusHealthCtr, m_statusLost, STATUS_PORT, "m_statusHealthCtr", arlink::KELDA_STATUS);
    }
    void acceptTrackEnableReq();
    void enterTrackEnabling();
    void exitTrackTransient();
    void onTrackEnable();
    void onTrackEnableFail();
    void onTrackEnableTimeout();
    void enterTrackActive();
    void exitTrackActive();
    void acceptTrackDisableReq();
    void enterTrackDisabling();
    void onTrackDisable();
    void onTrackDisableFail();
    void onTrackDisableTimeout();
    void onStatusRecEnableReq();
    void onStatusRecDisableReq();
    void refuseStatusRecEnableReq();
    void refuseStatusRecReqState();

    // Helpers.
    uint32_t sendSelfCmd(const QStringList& commands);
    uint32_t sendSelfCmd(const std::shared_ptr<RadarMgrCmdReq::StrVec>& commands);
    RadarMgrCmdRsp currentCmdRsp() const;
    void logReplies(const char* label, const RadarMgrCmdRsp& rsp) const;
    // A reply on one log line: its lines joined, passwords masked, cut to a readable length.
    QString replyText(const QString& reply) const;
    QString replyForLog(const RadarCmdStatus* reply) const;
    void sendDialog(const QString& title, const QString& message,
                    int32_t buttons = GuiMgrDialogReq::BUTTONS_OK_ABORT);
    void sendIndication(StatusEvent& ind, const QString& receiver);
    bool parseRadarInfo(const RadarCmdStatus& reply);
    bool parseSysParams(const RadarCmdStatus& reply);
    void disconnectLibrary();
    QByteArray name8() const { return getId().toLocal8Bit(); }

    uint32_t m_radarIdx;
    EventQueue m_connQueue;
    EventQueue m_cmdQueue;
    Timer m_connectTimer;
    Timer m_disconnectTimer;
    Timer m_reconnectTimer;
    Timer m_cmdTimer;
    Timer m_keepaliveTimer;
    Timer m_pollRspTimer;
    Timer m_programTimer;
    Timer m_activateTimer;
    Timer m_deactivateTimer;
    Timer m_trackTimer;
    Timer m_trackPollTimer;
    Timer m_statusPollTimer;
    Timer m_measPollTimer;
    Timer m_detPollTimer;
    Timer m_healthTimer;
    uint32_t m_trackHealthCtr = 0;
    uint32_t m_statusHealthCtr = 0;
    uint32_t m_measHealthCtr = 0;
    uint32_t m_detHealthCtr = 0;
    bool m_trackLost = false;
    // Failed chunk writes counted before the current recording began, and whether the current
    // recording's failures were reported.
    uint64_t m_failedWritesSeen = 0;
    bool m_writeFailReported = false;
    bool m_statusLost = false;
    bool m_measLost = false;
    bool m_detLost = false;
    bool m_trackPollPhase = false;
    // The data channels the manager has opened and not closed since the library connected.
    std::array<bool, arlink::KELDA_DATA_KINDS> m_channelWanted{};
    Periods m_periods;

    bool m_simMode = false;
    bool m_monMode = false;
    QString m_connectSender = QString::fromLatin1(UNSPECIFIED);
    std::unique_ptr<arlink::arlink_plus> m_arlink;
    RadarPasswords m_passwords;

    uint32_t m_setupSeq = 0;
    uint32_t m_disconnectSeq = 0;
    uint32_t m_keepaliveSeq = 0;
    uint32_t m_timeSeq = 0;
    uint32_t m_programSeq = 0;
    uint32_t m_activateSeq = 0;
    uint32_t m_deactivateSeq = 0;
    RadarMgrProgramReq m_savedProgramReq;
    std::shared_ptr<RadarMgrCmdReq::StrVec> m_programCmds;
    std::shared_ptr<RadarMgrCmdReq::StrVec> m_activateCmds;
    std::shared_ptr<RadarMgrCmdReq::StrVec> m_additionalCmds;
    QStringList m_cmdErrors;
    QString m_activateSender = QString::fromLatin1(UNSPECIFIED);
    int32_t m_port = COMMAND_PORT;
    uint64_t m_connectGeneration = 0;

    RadarMgrCmdReq m_savedCmdReq;
    std::shared_ptr<RadarMgrCmdRsp::StatusVec> m_cmdStatusVec;
    uint32_t m_cmdIdx = 0;
    uint64_t m_cmdGeneration = 0;
    // The command at which the last failed list stopped, for the requester's log line.
    uint32_t m_failedCmdSeq = NO_SEQ;
    QString m_failedCmd;
    std::unique_ptr<std::array<char, CMD_STATUS_BUF_SIZE>> m_cmdStatusBuf;

    Event m_savedTrackEnableReq;
    Event m_savedTrackDisableReq;
    int32_t m_savedTrackReaderId = 0;
    RadarSim m_sim;
    TrackBuf m_trackPktBuf;
    StatusBuf m_statusPktBuf;
    MeasBuf m_measPktBuf;
    DetBuf m_detPktBuf;
    // Skipped track packets land here and are thrown away.
    std::unique_ptr<arlink::track_packet_extended> m_scratchTrack;

    QString m_radarTimeRsp;
    std::shared_ptr<RadarInfo> m_radarInfo;
};

} // namespace kelda
