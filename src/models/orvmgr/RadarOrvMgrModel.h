#pragma once

#include "common/EventQueue.h"
#include "common/Log.h"
#include "common/PktBuf.h"
#include "common/SequenceMap.h"
#include "common/SerialWorker.h"
#include "common/Timer.h"
#include "config/DataRecordConfig.h"
#include "events/CmdFail.h"
#include "events/CmdRegCheckSystimeReq.h"
#include "events/CmdRegCheckSystimeRsp.h"
#include "events/CmdRegEnterServiceReq.h"
#include "events/CmdRegEnterServiceRsp.h"
#include "events/CmdRegExitServiceReq.h"
#include "events/CmdRegExitServiceRsp.h"
#include "events/CmdRegGetIdnReq.h"
#include "events/CmdRegGetIdnRsp.h"
#include "events/CmdRegGetInsDataReq.h"
#include "events/CmdRegGetInsDataRsp.h"
#include "events/CmdRegGetTracksOutputRateReq.h"
#include "events/CmdRegGetTracksOutputRateRsp.h"
#include "events/CmdRegGetVersionsReq.h"
#include "events/CmdRegGetVersionsRsp.h"
#include "events/CmdRegQueryFaultReq.h"
#include "events/CmdRegQueryFaultRsp.h"
#include "events/CmdRegStartRadarReq.h"
#include "events/CmdRegStartRadarRsp.h"
#include "events/CmdRegStopRadarReq.h"
#include "events/CmdRegStopRadarRsp.h"
#include "events/RadarMgrDetDataInd.h"
#include "events/RadarMgrKinemDataInd.h"
#include "events/RadarMgrMeasDataInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrTrackDataInd.h"
#include "events/TavikRxStatusBase.h"
#include "models/lifecycle/LifecycleModel.h"

#include <tavik.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kelda {

class RadarInfo;

// Data model of an Orvel radar manager: runs one Brenvo radar slot through the tavik client library.
// Everything but the library callbacks and the packet writers runs on the GUI thread; the callbacks
// reach it only through the queued signals below and the packet buffers.
class RadarOrvMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    static constexpr unsigned RADARORVMGR_COUNT = 4;
    static constexpr int CONTROL_PORT = 29978;

    // The manager's own failures, raised under the name of the step that failed (never "InitFail").
    class Fail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(RadarOrvMgrModel, Fail)
        explicit Fail(const QString& name = NULL_EVENT, const QString& reason = REASON_NONE,
                      const QString& origin = UNSPECIFIED)
            : StatusEvent(name, STATUS_FAIL, reason, origin) {}
    };

    using CmdFail = kelda::CmdFail;
    using TavikRxStatusBase = kelda::TavikRxStatusBase;
    using CmdRegGetIdnReq = kelda::CmdRegGetIdnReq;
    using CmdRegStartRadarReq = kelda::CmdRegStartRadarReq;
    using CmdRegStopRadarReq = kelda::CmdRegStopRadarReq;
    using CmdRegEnterServiceReq = kelda::CmdRegEnterServiceReq;
    using CmdRegExitServiceReq = kelda::CmdRegExitServiceReq;
    using CmdRegQueryFaultReq = kelda::CmdRegQueryFaultReq;
    using CmdRegGetVersionsReq = kelda::CmdRegGetVersionsReq;
    using CmdRegGetTracksOutputRateReq = kelda::CmdRegGetTracksOutputRateReq;
    using CmdRegCheckSystimeReq = kelda::CmdRegCheckSystimeReq;
    using CmdRegGetInsDataReq = kelda::CmdRegGetInsDataReq;
    using CmdRegGetIdnRsp = kelda::CmdRegGetIdnRsp;
    using CmdRegStartRadarRsp = kelda::CmdRegStartRadarRsp;
    using CmdRegStopRadarRsp = kelda::CmdRegStopRadarRsp;
    using CmdRegEnterServiceRsp = kelda::CmdRegEnterServiceRsp;
    using CmdRegExitServiceRsp = kelda::CmdRegExitServiceRsp;
    using CmdRegQueryFaultRsp = kelda::CmdRegQueryFaultRsp;
    using CmdRegGetVersionsRsp = kelda::CmdRegGetVersionsRsp;
    using CmdRegGetTracksOutputRateRsp = kelda::CmdRegGetTracksOutputRateRsp;
    using CmdRegCheckSystimeRsp = kelda::CmdRegCheckSystimeRsp;
    using CmdRegGetInsDataRsp = kelda::CmdRegGetInsDataRsp;

    // Periods of the timers in ms, in the order of the timers; tests shorten them.
    struct Periods {
        int connect = 3000;
        int disconnect = 3000;
        int reconnect = 5000;
        int cmd = 20000;
        int cmdSim = 200;
        int keepalive = 5000;
        int pollRsp = 3000;
        int setup = 5000;
        int activate = 20000;
        int deactivate = 5000;
        int insPoll = 5000;
        int health = 2000;
    };

    static constexpr int TX_CHANNEL_COUNT = 22;

    explicit RadarOrvMgrModel(Controller* ctrl);
    ~RadarOrvMgrModel() override;

    // The model registered under a controller name; a miss is a programming error.
    static RadarOrvMgrModel* findModel(const QString& name);

    void setPeriods(const Periods& periods) { m_periods = periods; }
    // Where the role keys lie; tests point it at keys of their own.
    void setKeyFolder(const QString& folder) { m_keyFolder = folder; }
    // The name of a transmit channel id, empty for an id outside 0 to 21.
    QString txChannelName(int id) const { return m_txChannelNames.value(id); }
    const std::shared_ptr<RadarInfo>& radarInfo() const { return m_radarInfo; }
    tavik_context* context() const { return m_ctx; }

    PktBuf<track_packet_t, 1000>& trackBuf() { return m_trackBuf; }
    PktBuf<status_packet_t, 200>& statusBuf() { return m_statusBuf; }
    PktBuf<measurement_packet_t, 400>& measBuf() { return m_measBuf; }
    PktBuf<detection_packet_t, 200>& detBuf() { return m_detBuf; }
    PktBuf<kinematics_packet_t, 200>& kinemBuf() { return m_kinemBuf; }

    // Library-thread entry points of the data ports: write one batch into the kind's buffer.
    void saveTrackPkts(const char* name, int32_t subId, const uint8_t* const* packets, uint64_t count);
    void saveDetPkts(const char* name, int32_t subId, const uint8_t* const* packets, uint64_t count);
    void saveMeasPkts(const char* name, int32_t subId, const uint8_t* const* packets, uint64_t count);
    void saveKinemPkts(const char* name, int32_t subId, const uint8_t* const* packets, uint64_t count);
    void saveStatusPkts(const char* name, int32_t subId, const uint8_t* const* packets, uint64_t count);

    // Whether the radar's clock (ns since the epoch) is close enough to the host's (ms since the epoch).
    static bool isTimeInSync(int64_t hostMs, int64_t radarNs);

    // Track verdict period from the radar's track output rate.
    void setTrackHealthRate(float rateHz);
    uint32_t trackHealthDiv() const { return m_trackHealthDiv; }

signals:
    void signalEvent(kelda::Event e);
    void signalTrackDataInd(kelda::RadarMgrTrackDataInd e);
    void signalMeasDataInd(kelda::RadarMgrMeasDataInd e);
    void signalDetDataInd(kelda::RadarMgrDetDataInd e);
    void signalStatusDataInd(kelda::RadarMgrStatusDataInd e);
    void signalKinemDataInd(kelda::RadarMgrKinemDataInd e);
    void signalGetIdnRsp(kelda::RadarOrvMgrModel::CmdRegGetIdnRsp e);
    void signalStartRadarRsp(kelda::RadarOrvMgrModel::CmdRegStartRadarRsp e);
    void signalStopRadarRsp(kelda::RadarOrvMgrModel::CmdRegStopRadarRsp e);
    void signalProgramRsp(kelda::RadarMgrProgramRsp e, kelda::Event req);
    void signalEnterServiceRsp(kelda::RadarOrvMgrModel::CmdRegEnterServiceRsp e);
    void signalExitServiceRsp(kelda::RadarOrvMgrModel::CmdRegExitServiceRsp e);
    void signalQueryFaultRsp(kelda::RadarOrvMgrModel::CmdRegQueryFaultRsp e);
    void signalGetVersionsRsp(kelda::RadarOrvMgrModel::CmdRegGetVersionsRsp e);
    void signalGetTracksOutputRateRsp(kelda::RadarOrvMgrModel::CmdRegGetTracksOutputRateRsp e);
    void signalCheckSystimeRsp(kelda::RadarOrvMgrModel::CmdRegCheckSystimeRsp e);
    void signalGetInsDataRsp(kelda::RadarOrvMgrModel::CmdRegGetInsDataRsp e);

public slots:
    void slotEvent(kelda::Event e);
    void slotTrackDataInd(kelda::RadarMgrTrackDataInd e);
    void slotMeasDataInd(kelda::RadarMgrMeasDataInd e);
    void slotDetDataInd(kelda::RadarMgrDetDataInd e);
    void slotStatusDataInd(kelda::RadarMgrStatusDataInd e);
    void slotKinemDataInd(kelda::RadarMgrKinemDataInd e);
    void slotGetIdnRsp(kelda::RadarOrvMgrModel::CmdRegGetIdnRsp e);
    void slotStartRadarRsp(kelda::RadarOrvMgrModel::CmdRegStartRadarRsp e);
    void slotStopRadarRsp(kelda::RadarOrvMgrModel::CmdRegStopRadarRsp e);
    void slotProgramRsp(kelda::RadarMgrProgramRsp e, kelda::Event req);
    void slotEnterServiceRsp(kelda::RadarOrvMgrModel::CmdRegEnterServiceRsp e);
    void slotExitServiceRsp(kelda::RadarOrvMgrModel::CmdRegExitServiceRsp e);
    void slotQueryFaultRsp(kelda::RadarOrvMgrModel::CmdRegQueryFaultRsp e);
    void slotGetVersionsRsp(kelda::RadarOrvMgrModel::CmdRegGetVersionsRsp e);
    void slotGetTracksOutputRateRsp(kelda::RadarOrvMgrModel::CmdRegGetTracksOutputRateRsp e);
    void slotCheckSystimeRsp(kelda::RadarOrvMgrModel::CmdRegCheckSystimeRsp e);
    void slotGetInsDataRsp(kelda::RadarOrvMgrModel::CmdRegGetInsDataRsp e);

private:
    friend struct OrvCallbacks;

    // ---- Helpers -----------------------------------------------------------------------------------
    QByteArray nameBytes() const { return getId().toLocal8Bit(); }
    bool isCurrent(const Timer& timer) const { return Timer::isCurrent(timer.getId(), scxmlEvent()); }
    void raiseNamed(const char* name);
    void raiseFail(const char* name, const QString& reason);
    void sendDialog(const QString& title, const QString& message, int32_t buttons);
    // Sends a request to this manager itself, numbered from `map`.
    void selfRequest(Event& req, SequenceMap& map);
    template <typename Rsp> bool matchRsp(SequenceMap& map) {
        return map.matchSeq(Event::FromVariant<Rsp>(scxmlEvent()));
    }
    template <typename T> T decodeAndLog() const {
        T e = Event::FromVariant<T>(scxmlEvent());
        Log::getInstance().logEvent(TRACE, RADAR, getId(), e);
        return e;
    }
    template <typename T> T decodeStatus() const {
        T e = Event::FromVariant<T>(scxmlEvent());
        Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), e);
        return e;
    }
    bool createContext();
    void refuseConnectNoContext();
    // Answers the current request, by its name, as refused ("FAIL", "STATE"); disables, deactivations
    // and disconnects where there is nothing to undo are answered "SUCCESS".
    void refuseUnhandled();
    // Holds the current request back in `queue`; a full queue answers it as refused instead.
    void deferTo(EventQueue& queue);
    void logRsp(const StatusEvent& rsp) const;

    // ---- Lifecycle, modes, connection --------------------------------------------------------------
    void enterInitialized();
    void enterIdle();
    void onConfigUpdate();
    void refuseConnect();
    bool isOrvelSlot() const;
    void acceptConnect();
    void refuseConnectConfig();
    void answerDisconnectSuccess();
    void answerDisconnectProgress();
    void sendDisconnectInd();
    void enterInUse();
    void exitInUse();
    void enterConnecting();
    void exitConnecting();
    bool isCurrentConnect() const;
    void enterReconnectWait();
    void exitReconnectWait();
    void enterDisconnecting();
    void exitDisconnecting();
    void onDisconnectTimeout();
    void enterConnected();
    void exitConnected();
    void onConnLost();
    void deferConn() { deferTo(m_eventQueue); }
    void deferCtrl() { deferTo(m_ctrlQueue); }
    void deferCmd() { deferTo(m_cmdQueue); }
    // Answers (queue null) or holds back the current request by its name.
    void dispatchRequest(EventQueue* queue);

    // ---- Set-up, keepalive, INS and fault mode ------------------------------------------------------
    void enterControlRegion();
    void exitControlRegion();
    void onKeepaliveTimeout();
    void onPollRspTimeout();
    bool matchKeepalive();
    void onKeepaliveRsp();
    void onInsPollTimeout();
    bool matchIns();
    void onInsDataRsp();
    void enterConnectionSetup();
    void exitConnectionSetup();
    void onSetupTimeout();
    bool matchSetupIdn();
    bool matchVersions();
    bool matchTracksOutputRate();
    bool matchSystime();
    bool matchEnterService();
    bool matchQueryFault();
    bool matchExitService();
    bool matchStartRadar();
    bool matchStopRadar();
    bool matchProgramRsp();
    void onSetupIdnRsp();
    void onVersionsRsp();
    void onTracksOutputRateRsp();
    void onSystimeRsp();
    void onSetupEnterServiceRsp();
    void sendConnectInd();
    void enterConnectedFault();
    void onQueryFaultRsp();
    void refuseActivateInFault();
    void refuseEnableInFault();
    void disconnectFromFault();
    void sendSetupIdnReq();
    // The library's role authorisation waits for the radar, so it runs on m_authWorker; its outcome
    // comes back as "RoleGranted" or "RoleRefused" carrying the attempt's number.
    void startRoleAuthorization();
    bool isCurrentAuthorization() const;
    void onRoleGranted();
    void onRoleRefused();
    void dropLateAuthorization();
    // Abandons the attempt under way and waits until no authorisation uses the context any more.
    void endRoleAuthorization();

    // ---- Activation and deactivation --------------------------------------------------------------
    void refuseActivate();
    void answerDeactivateSuccess();
    void answerDeactivateProgress();
    void acceptActivate();
    void startDeactivate();
    void deactivateBeforeDisconnect();
    void exitServiceBeforeDisconnect();
    void onExitServiceBeforeDisconnectRsp();
    void enterActivating();
    void exitActivating();
    void onActivateDone();
    void onActivateTimeout();
    void onActivateFail();
    void selfProgram(int32_t group);
    void selfCommand(Event& req);
    void selfExitService();
    void selfStartRadar();
    void selfStopRadar();
    void onActivateExitServiceRsp();
    void enterCreateRecordingFolder();
    void onStartRadarRsp();
    void enterDeactivating();
    void exitDeactivating();
    void onDeactivateDone();
    void onDeactivateTimeout();
    void onDeactivateFail();
    void onStopRadarRsp();
    void enterServiceWait();
    void onDeactivateEnterServiceRsp();
    bool makeRecordingFolder();
    bool findTimestampFolder(const QString& recordingFolder, QString& stamp) const;
    int openLibraryLog(const QString& path);
    static void closeLibraryLog();

    // ---- Programming ---------------------------------------------------------------------------------
    void onMissionRsp();
    void onRadarSetupRsp();
    void onKinematicsRsp();
    void onZoneMaskRsp();
    void enterConfigAdditionalCmds();
    void onAdditionalCmdsRsp();
    void refuseGenScript();
    int sendProgramCmd();
    bool checkAdditionalCmds();
    static bool isValidAdditionalCmd(const QString& line);
    void sortAdditionalCmds();
    static void splitAdditionalCmd(const QString& line, QString& group, QString& rest);
    void addGroupCmd(const QString& group, const QString& rest);
    QString configErrorText() const;
    void programNextExtraGroup();
    void answerProgram(const QString& status, const QString& reason, const QString& origin);
    int sendExtraCmds(int32_t group);

    // ---- Command layer and simulation -------------------------------------------------------------
    void enterCmdRegion();
    void takeProgramReq();
    void takeCmdReq();
    void enterCmdBusy();
    void exitCmdBusy();
    bool isCurrentCmdDone() const;
    void onCmdTimeout();
    void enterProgramWait();
    void enterCmdWait();
    void failProgram();
    void failCmd();
    void enterCmdSimBusy();
    void exitCmdSimBusy();
    void cannedProgramReply();
    void cannedReply();
    // Hands a library reply to the chart when it answers the command in flight.
    template <typename Rsp> void forwardRsp(Rsp& e);

    // ---- Data ports and health ---------------------------------------------------------------------
    void enterActive();
    void exitActive();
    void enterTrackRegion() {
        logState();
        m_trackLost = false;
    }
    void enterDetRegion() {
        logState();
        m_detLost = false;
    }
    void enterMeasRegion() {
        logState();
        m_measLost = false;
    }
    void enterStatusRegion() {
        logState();
        m_statusLost = false;
    }
    void refuseEnable();
    void answerDisable();
    void enableTracks();
    void enableDets();
    void enableMeas();
    void enableKinems();
    void enableStatus();
    void disableKind(const char* raised);
    void exitTrackEnabled();
    void exitDetEnabled();
    void exitMeasEnabled();
    void exitKinemEnabled();
    void exitStatusEnabled();
    void onConnError(int32_t dataPort, bool* lostFlag);
    void checkHealth(int32_t dataPort);
    void startStatusRecording();
    void stopStatusRecording();
    bool recordKind(bool flag) const;
    void sendDataLost(int32_t dataPort, bool error);
    void reportRecordingFailed(uint32_t kindBit);
    int32_t newSubscriptionId();

    // One subscribable data kind: its port, recording bit and library functions.
    struct DataKind {
        int port;
        uint32_t recordBit; // 0: the enable does not record
        bool (*recordFlag)(const DataRecordConfig&);
        int (*subscribe)(tavik_context*, int, int32_t, tavik_connect_callback, tavik_packet_batch_callback);
        int (*unsubscribe)(tavik_context*);
        tavik_connect_callback onConnect;
        tavik_packet_batch_callback onPackets;
        int32_t dataPort;
        const char* raised;
    };
    template <typename Req, typename Rsp, typename Buf>
    void enableKind(Buf& buf, const DataKind& kind, const QString& readerName, int32_t* dropCnt,
                    int64_t* dropTime, uint32_t* lastCount, bool* lostFlag,
                    Rsp (*makeRsp)(const QString&, const QString&, const QString&, int32_t, Buf*));

    // ---- Members -------------------------------------------------------------------------------------
    uint32_t m_radarIdx = 0;
    EventQueue m_ctrlQueue;
    EventQueue m_cmdQueue;
    Timer m_connectTimer;
    Timer m_disconnectTimer;
    Timer m_reconnectTimer;
    Timer m_cmdTimer;
    Timer m_cmdSimTimer;
    Timer m_keepaliveTimer;
    Timer m_pollRspTimer;
    Timer m_setupTimer;
    Timer m_activateTimer;
    Timer m_deactivateTimer;
    Timer m_insPollTimer;
    Timer m_healthTimer;
    // Numbered apart from the other requests, so that a keepalive is never mistaken for one of them.
    SequenceMap m_keepaliveSeqMap{0x40000000u};
    SequenceMap m_cmdSeqMap;
    SequenceMap m_insSeqMap;
    bool m_trackLost = false;
    bool m_statusLost = false;
    bool m_measLost = false;
    bool m_detLost = false;
    bool m_enterService = true;
    bool m_radarSim = false;
    bool m_radarMon = false;
    // The INS reported a solution it does not trust and has not reported a good one since.
    bool m_insInvalid = false;
    Event m_cmdReq;
    RadarMgrProgramReq m_programReq;
    QString m_connectClient = QString::fromLatin1(UNSPECIFIED);
    QString m_activateClient = QString::fromLatin1(UNSPECIFIED);
    tavik_context* m_ctx = nullptr;
    PktBuf<track_packet_t, 1000> m_trackBuf;
    PktBuf<status_packet_t, 200> m_statusBuf;
    PktBuf<measurement_packet_t, 400> m_measBuf;
    PktBuf<detection_packet_t, 200> m_detBuf;
    PktBuf<kinematics_packet_t, 200> m_kinemBuf;
    std::shared_ptr<RadarInfo> m_radarInfo;
    QMap<int, QString> m_txChannelNames;
    QStringList m_configErrors;
    QStringList m_radarExtraCmds;
    QStringList m_networkExtraCmds;
    QStringList m_systemExtraCmds;
    QString m_recordingFolder;
    // Set by the activation that created m_recordingFolder; a later activation never reuses it.
    bool m_recordingFolderCurrent = false;
    uint32_t m_trackHealthDiv = 1;
    uint32_t m_trackHealthCnt = 0;
    int64_t m_trackDropTime = 0;
    int32_t m_trackDropCnt = 0;
    int64_t m_measDropTime = 0;
    int32_t m_measDropCnt = 0;
    int64_t m_detDropTime = 0;
    int32_t m_detDropCnt = 0;
    int64_t m_kinemDropTime = 0;
    int32_t m_kinemDropCnt = 0;
    // Buffer counts at the last health verdict of each supervised kind.
    uint32_t m_trackLastCount = 0;
    uint32_t m_statusLastCount = 0;
    uint32_t m_measLastCount = 0;
    uint32_t m_detLastCount = 0;
    uint32_t m_kinemLastCount = 0;
    bool m_usesLibraryLog = false;

    Periods m_periods;
    QString m_keyFolder = QStringLiteral("../.cred-store");
    // The connect attempt under way; its callback's result carries it, so a late result of an earlier
    // attempt is told apart.
    std::atomic<uint32_t> m_connectGen{0};
    // The command in flight: its library identifier, never 0 while a command runs.
    uint32_t m_cmdGen = 0;
    uint32_t m_nextCmdGen = 0;
    // The authorisation attempt whose outcome the set-up waits for; a job that finds the number moved
    // on never reaches the library. Written on the GUI thread only.
    std::atomic<uint32_t> m_authGen{0};
    QString m_authRole;
    // One at a time, so attempts never overlap on the context.
    SerialWorker m_authWorker;
};

} // namespace kelda
