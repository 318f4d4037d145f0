/*
 * Declares the actions and guards that a state chart calls for one radar slot, with the state they
 * share. Commands from other components and the manager's own commands go through the same command
 * region, which keeps the accepted request, the position in it and the replies gathered so far. A
 * self-command returns a sequence number, which is stored for its purpose and compared when the
 * response arrives. Time-outs and library callbacks arrive as events and may be late, so guards
 * check that they belong to the current wait before an action uses them.
 */
#pragma once

#include "common/EventQueue.h"
#include "common/Timer.h"
#include "events/ArlinkCmdStatus.h"
#include "events/ArlinkConnectStatus.h"
#include "events/ProgramDone.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrProgramReq.h"
#include "models/LifecycleModel.h"
#include "models/RadarPasswords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace arlink {
// Declared only, so that users of this header need not include the library. The unique_ptr member
// accepts an incomplete type here, but the destructor needs the full one.
class arlink_plus;
}

namespace kelda {

class RadarInfo;
// A declaration is enough for a function's return type; code that defines or calls makeProgram()
// needs the full class.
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
    // In bytes: 0x80000 is 524,288, or 512 KiB.
    static constexpr int CMD_STATUS_BUF_SIZE = 0x80000;
    static constexpr int32_t COMMAND_PORT = 29978;
    static constexpr int32_t ALT_COMMAND_PORT = 23;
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
        // Shorter than the keepalive period: if both start together, the wait for the answer ends
        // at 8000 ms, 2000 ms before the next keepalive is due.
        int pollRsp = 8000;
        // With these defaults the library gives up at 2000 ms, 1000 ms before the manager's own
        // connect wait ends at 3000. Shortening connect alone to 1500 would reverse that order.
        int libConnect = 2000;
        // Longer than one command wait, so a single unanswered command can fail at 2000 ms, with
        // its own error, before the whole step times out at 3000.
        int program = 3000;
        int activate = 5000;
        int deactivate = 3000;
    };

    explicit RadarMgrModel(Controller* ctrl);
    // Must be defined where arlink_plus is a complete type, because destroying m_arlink deletes
    // the library object.
    ~RadarMgrModel() override;

    // Replaces all the waits at once. To change one, start from a default Periods and set that
    // field, which keeps the others at their defaults.
    void setPeriods(const Periods& periods) { m_periods = periods; }
    uint32_t getRadarIdx() const { return m_radarIdx; }
    int32_t getPort() const { return m_port; }
    // Returns a reference to the member itself, so a caller that must keep this object after the
    // manager replaces it has to copy the shared_ptr.
    const std::shared_ptr<RadarInfo>& getRadarInfo() const { return m_radarInfo; }

    // The command as the log shows it: every known command password replaced by "****".
    static QString maskPasswords(const QString& text, const RadarPasswords& passwords);

protected:
    void beginInit() override;
    void beginReset() override;

private:
    // Initialised state and configuration.
    void enterInitialized();
    void onConfigUpdate();

    // Command region.
    void enterCmdRegion();
    void enterCmdIdle();
    bool isRefusedCmdReq();
    void refuseCmdReq();
    void acceptCmdReq();
    void sendCurrentCmd();
    void exitCmdWait();
    // Separates the answer to the command now waiting from a late one. Callbacks come from another
    // thread through the broker, so an answer can still arrive after its command was given up.
    bool isCurrentCmdStatus() const;
    void onCmdStatus();
    void dropStaleCmdStatus();
    // A time-out already queued when its timer is stopped or restarted is still delivered; the
    // generation number it carries shows that it is out of date.
    bool isCmdTimeoutCurrent() const;
    void onCmdTimeout();
    void onCmdFail();
    void onCmdDone();
    void deferCmdReq();
    void acceptSimCmdReq();
    void exitCmdSimWait();
    void answerSimCmdReq();

    // Connection region: refusals.
    void refuseConnectReq();
    void refuseActivateReq();
    void answerDeactivateReq();
    void answerDisconnectSuccess();
    void answerDisconnectProgress();
    void deferConnReq();
    void raiseDisconnectAndDefer();
    void popConnQueue();

    // Connection region: connecting.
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
    void sendZeroRadarTime();
    void onZeroRadarTimeRsp();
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

    // Connection region: keepalive, reconnecting, disconnecting.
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
    // The member goes in by reference so that matchSeq() can set it to NO_SEQ once the answer has
    // come. A second response with the same number then no longer matches, which is why these
    // guards are not const.
    bool matchTimeSeq() { return matchSeq(m_timeSeq); }
    bool matchSetupSeq() { return matchSeq(m_setupSeq); }
    bool matchDisconnectSeq() { return matchSeq(m_disconnectSeq); }
    bool matchKeepaliveSeq() { return matchSeq(m_keepaliveSeq); }

    // Programming and the script.
    bool isUnknownProgramType();
    // Shared by both refusals below: an unknown command group is a parameter error, while a known
    // one at the wrong moment is a state error.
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
    // Returns nothing, so what it finds has to be kept in the model, where cmdErrorText() can read
    // it without arguments.
    void checkCmdReplies(const RadarMgrCmdRsp::StatusVec& statusVec, const RadarMgrCmdReq::StrVec& cmdStrVec);
    QString cmdErrorText() const;

    // Activation and deactivation.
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
    bool isRecordingWanted() const;
    QStringList sysParamCmds() const;
    RadarProgram makeProgram() const;
    void sendErrorInd(const QString& reason, const QString& origin);

    // Helpers.
    uint32_t sendSelfCmd(const QStringList& commands);
    // Takes a command list that is already built, such as m_programCmds, and shares it. Both
    // overloads return the sequence number to store in the matching m_...Seq member.
    uint32_t sendSelfCmd(const std::shared_ptr<RadarMgrCmdReq::StrVec>& commands);
    RadarMgrCmdRsp currentCmdRsp() const;
    void logReplies(const char* label, const RadarMgrCmdRsp& rsp) const;
    void sendDialog(const QString& title, const QString& message);
    void sendIndication(StatusEvent& ind, const QString& receiver);
    bool parseRadarInfo(const RadarCmdStatus& reply);
    bool parseSysParams(const RadarCmdStatus& reply);
    bool checkSerialNumber();
    void disconnectLibrary();
    // Makes a new byte array at each call. A constData() pointer taken from the result is valid
    // only until the end of the full expression, which is enough for a log call.
    QByteArray name8() const { return getId().toLocal8Bit(); }

    uint32_t m_radarIdx;
    // Separate from the command queue, so a connection request that has to wait does not hold back
    // or reorder deferred commands.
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
    Periods m_periods;

    bool m_simMode = false;
    bool m_monMode = false;
    QString m_connectSender = QString::fromLatin1(UNSPECIFIED);
    std::unique_ptr<arlink::arlink_plus> m_arlink;
    RadarPasswords m_passwords;

    // One expected number for each purpose, so that the answer to a keepalive, for example, cannot
    // be taken for the answer to a setup command sent at about the same time.
    uint32_t m_setupSeq = 0;
    uint32_t m_disconnectSeq = 0;
    uint32_t m_keepaliveSeq = 0;
    uint32_t m_timeSeq = 0;
    uint32_t m_programSeq = 0;
    uint32_t m_activateSeq = 0;
    uint32_t m_deactivateSeq = 0;
    // Kept as a copy because the answer goes out only after later events, when the request's group
    // and sender are still needed.
    RadarMgrProgramReq m_savedProgramReq;
    std::shared_ptr<RadarMgrCmdReq::StrVec> m_programCmds;
    std::shared_ptr<RadarMgrCmdReq::StrVec> m_activateCmds;
    std::shared_ptr<RadarMgrCmdReq::StrVec> m_additionalCmds;
    QStringList m_cmdErrors;
    QString m_activateSender = QString::fromLatin1(UNSPECIFIED);
    // A new manager starts on port 29978, not on the alternative port 23.
    int32_t m_port = COMMAND_PORT;
    uint64_t m_connectGeneration = 0;

    RadarMgrCmdReq m_savedCmdReq;
    std::shared_ptr<RadarMgrCmdRsp::StatusVec> m_cmdStatusVec;
    uint32_t m_cmdIdx = 0;
    uint64_t m_cmdGeneration = 0;
    // Held on the heap, since as a plain member it would add half a mebibyte to each model object.
    std::unique_ptr<std::array<char, CMD_STATUS_BUF_SIZE>> m_cmdStatusBuf;

    QString m_radarTimeRsp;
    // Shared ownership: a holder of a copied pointer keeps the object alive even after the model
    // is gone.
    std::shared_ptr<RadarInfo> m_radarInfo;
};

} // namespace kelda
