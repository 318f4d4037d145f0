#pragma once

#include "common/EventQueue.h"
#include "common/IPktReader.h"
#include "common/Timer.h"
#include "common/Timestamp.h"
#include "controllers/Controller.h"
#include "events/DeclareEvent.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStopReq.h"
#include "events/PacketRecords.h"
#include "models/mapmodels/MeasModel.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "models/mapmodels/ZoneMaskSource.h"
#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackModel.h"
#include "models/radarinfo/InsData.h"
#include "models/radarinfo/RadarInfoSource.h"
#include "models/radarview/FaultMonitoring.h"
#include "models/radarview/PacketFields.h"
#include "models/radarview/RadarGeometry.h"

#include <QGeoCoordinate>
#include <QMap>
#include <QScxmlCppDataModel>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace kelda {

class Config;
class GuiMgrModel;
class RadarInfo;

// The back end of one radar slot of the main window and the data model of that slot's chart. The chart
// decides when to connect, scan, stop and program; this model keeps what those steps need, talks to the
// slot's radar manager through the broker and tells the GUI manager how each step ended. Four instances
// live under the controller "GuiMgr", one per slot; each acts only on the events of its own slot.
class GuiMgrRadarModel : public QScxmlCppDataModel, public RadarInfoSource, public ZoneMaskSource {
    Q_OBJECT
    Q_SCXML_DATAMODEL
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(double dv READ getDv NOTIFY dvChanged)
    Q_PROPERTY(int nVelocities READ getNVelocities NOTIFY nVelChanged)
    Q_PROPERTY(bool zoneHardOption READ getZoneHardOption NOTIFY zoneHardOptionChanged)
    Q_PROPERTY(int trackFilterConf READ getTrackFilterConf WRITE setTrackFilterConf)
    Q_PROPERTY(double trackFilterAglMin MEMBER m_trackFilterAglMin)
    Q_PROPERTY(double trackFilterAglMax MEMBER m_trackFilterAglMax)
    Q_PROPERTY(float trackFilterVelMin MEMBER m_trackFilterVelMin)
    Q_PROPERTY(float trackFilterVelMax MEMBER m_trackFilterVelMax)
    Q_PROPERTY(float trackFilterRcsMin MEMBER m_trackFilterRcsMin)
    Q_PROPERTY(float trackFilterRcsMax MEMBER m_trackFilterRcsMax)
    Q_PROPERTY(TrackModel* trackModel READ getTrackModel CONSTANT)
    Q_PROPERTY(TrackMetaDataModel* trackMetaModel READ getTrackMetaModel CONSTANT)
    Q_PROPERTY(MeasModel* measModel READ getMeasModel CONSTANT)
    Q_PROPERTY(MeasModel* detModel READ getDetModel CONSTANT)
    Q_PROPERTY(ZoneMaskModel* zoneMaskModel READ getZoneMaskModel CONSTANT)
    Q_PROPERTY(double heading READ getHeading)

public:
    // Internal events of the chart that only the radar views raise and read.
    class GuiZoneMaskUpdated : public GuiEvents {
        KELDA_NESTED_EVENT_CLASS(GuiMgrRadarModel, GuiZoneMaskUpdated)
        explicit GuiZoneMaskUpdated(int32_t index = 0)
            : GuiEvents(QStringLiteral("GuiZoneMaskUpdated"), index) {}
    };
    class GuiRadarFovSettingsUpdated : public GuiEvents {
        KELDA_NESTED_EVENT_CLASS(GuiMgrRadarModel, GuiRadarFovSettingsUpdated)
        explicit GuiRadarFovSettingsUpdated(int32_t index = 0)
            : GuiEvents(QStringLiteral("GuiRadarFovSettingsUpdated"), index) {}
    };
    class RadarSettingsUpdated : public GuiEvents {
        KELDA_NESTED_EVENT_CLASS(GuiMgrRadarModel, RadarSettingsUpdated)
        explicit RadarSettingsUpdated(int32_t index = 0)
            : GuiEvents(QStringLiteral("RadarSettingsUpdated"), index) {}
    };
    class RadarChannelUpdated : public GuiEvents {
        KELDA_NESTED_EVENT_CLASS(GuiMgrRadarModel, RadarChannelUpdated)
        explicit RadarChannelUpdated(int32_t index = 0)
            : GuiEvents(QStringLiteral("RadarChannelUpdated"), index) {}
    };

    // Watchdogs of the manager's replies: connect and disconnect, then activate and deactivate.
    static constexpr int CONNECT_WAIT_MS = 10000;
    static constexpr int COMMAND_WAIT_MS = 20000;
    static constexpr int READ_PERIOD_MS = 500;
    static constexpr int ALERT_PERIOD_MS = 1000;

    // Sequence slots of the requests to the radar manager, each holding the number its reply must carry.
    enum SeqSlot : int {
        SEQ_MAIN = 0,     // connect, disconnect, activate, deactivate, track enable, measurement disable
        SEQ_MEAS = 1,     // measurement enable, track disable
        SEQ_DET = 2,      // detection enable and disable
        SEQ_KINEM = 3,    // kinematics enable and disable
        SEQ_SETTINGS = 4, // status recording on and off, settings programming
        SEQ_CHANNEL = 5,  // channel programming
        // The status stream, on a slot of its own: its answer may come after a start has taken the main slot.
        SEQ_STATUS = 6,
        SEQ_COUNT = 7,
    };

    // Programming groups of RadarMgrProgramReq as the views use them.
    static constexpr int32_t PROGRAM_SETTINGS = 0;
    static constexpr int32_t PROGRAM_ORV_PARAMS = 0;
    static constexpr int32_t PROGRAM_CHANNEL = 1;
    static constexpr int32_t PROGRAM_ORV_MISSION = 15;

    // A reader of a manager's packet buffer, borrowed with the number the manager handed out.
    // The streams a scan switches on and off.
    enum StreamBit : uint32_t {
        STREAM_TRACK = 1u << 0,
        STREAM_MEAS = 1u << 1,
        STREAM_DET = 1u << 2,
        STREAM_KINEM = 1u << 3,
        STREAM_STATUS_REC = 1u << 4,
    };

    template <typename T> struct ReaderSlot {
        IPktReader<T>* reader = nullptr;
        uint32_t id = 0;
        bool isHeld() const { return reader != nullptr; }
        void clear() { *this = ReaderSlot(); }
    };

    explicit GuiMgrRadarModel(Controller* ctrl);
    ~GuiMgrRadarModel() override;

    QString getId() const { return m_ctrl->getName(); }
    double getDv() const;
    int getNVelocities() const;
    bool getZoneHardOption() const;
    int getTrackFilterConf() const { return m_trackFilterConf; }
    void setTrackFilterConf(int value);
    TrackModel* getTrackModel() const { return m_trackModel.get(); }
    TrackMetaDataModel* getTrackMetaModel() const { return m_trackMetaModel.get(); }
    MeasModel* getMeasModel() const { return m_measModel.get(); }
    MeasModel* getDetModel() const { return m_detModel.get(); }
    ZoneMaskModel* getZoneMaskModel() const { return m_zoneMaskModel.get(); }

    // Empties the tracks, their labels and the measurements; detections stay on the map.
    Q_INVOKABLE void clearMap();
    // Empties every point model, detections included.
    void clearMapData();
    // No zone holds a track any more.
    void clearZoneAlerts();

    // The GUI manager numbers its four views right after building them.
    uint32_t m_instanceNo = 0;

    // Tests shorten the watchdogs.
    void setWaitTimes(int connectWaitMs, int commandWaitMs) {
        m_connectWaitMs = connectWaitMs;
        m_commandWaitMs = commandWaitMs;
    }

    // Whether a manager name is this slot's radar manager of either family.
    bool isOwnManager(const QString& sender) const;
    // The slot's radar manager, by the configured family of the slot.
    QString managerName() const;
    bool isOrvel() const;

    std::shared_ptr<RadarInfo> getRadarInfo() const override { return m_radarInfo; }

    // One pitch and roll sample of a decoded status packet, taken into the running means while the
    // settings dialog collects them.
    void addImuSample(float pitch, float roll);

    // ---- Toolbar status texts and the status tab's CBIT report (GuiMgrRadarModelStatus.cpp), one call
    // per drained status packet; the Orvel texts follow the fault monitor's check of the same packet.
    void statusTextArlink(int32_t slot, const arlink::status_packet& packet);
    void cbitSummaryText(const arlink::status_packet& packet);
    void statusTextOrvel(int32_t slot, const ::status_packet_t& packet);
    static QString cbitFaultList(uint32_t cbitSummary);
    static QString bitsText(uint32_t word);
    struct Attitude {
        float pitch;
        float roll;
    };
    static Attitude attitudeFromQuaternion(float x, float y, float z, float w);
    const FaultMonitoring& faultMonitoring() const { return m_faultMonitoring; }
    // Status drains: every packet the reader has not read yet, decoded into faults and texts.
    void readStatusPackets(IPktReader<arlink::status_packet>* reader, uint32_t id);
    void readOrvStatusPackets(IPktReader<::status_packet_t>* reader, uint32_t id);
    void onStatusPacket(const arlink::status_packet& packet);
    void onOrvStatusPacket(const ::status_packet_t& packet);

    // ---- Alerts and discrepancy checks (GuiMgrRadarModelAlerts.cpp).
    // The configured and the INS attitude disagree by this many degrees or more.
    static constexpr float ATTITUDE_TOLERANCE_DEG = 15.0f;
    struct AttitudeCheck {
        bool pitchMismatch = false;
        bool rollMismatch = false;
        float measuredPitch = 0.0f;
        float configuredPitch = 0.0f;
        float measuredRoll = 0.0f;
        float configuredRoll = 0.0f;
    };
    void updateAlerts();
    void checkAttitude();
    void checkAccelCalibration();

signals:
    void guiConfigureFov(QVariantList coordList);
    void guiDisplayFov(bool show);
    void guiClearFov();
    void statusData(QString statusMissionSet, QString statusTrx, QString statusFps, QString statusTipText,
                    bool tcmLock, bool tcmLost, bool sysError, bool sysWarning);
    void statusTab(QString cbitStatusInfo);
    void dvChanged(double value);
    void nVelChanged(int value);
    void zoneHardOptionChanged(bool hardOption);
    void guiDisplayAimAssist(bool show, QVariantList coordList);
    void guiCalculateZoneMask(bool show);

protected:
    // ---- The current event, read without knowing its class (GuiMgrRadarModelEvents.cpp).
    struct EventFields {
        bool known = false; // one of the classes the chart reads
        bool hasIndex = false;
        int32_t index = 0;
        QString sender;
        uint32_t seq = 0;
        QString status; // empty unless a status event
    };
    EventFields currentFields() const;
    // The trace line of the current event, with its status when it has one.
    void traceCurrent(int32_t level) const;
    bool isIdx() const;
    bool isOwn() const;
    bool isSeq(int slot) const;
    bool isTimer(const Timer& timer) const;
    bool isResponseTimeout() const { return isTimer(m_responseTimer); }
    bool isSuccess() const;
    bool isFail() const;

    // ---- Lifecycle of the slot (GuiMgrRadarModelChart.cpp).
    void logState();
    // "<controller>: <what>[<slot>]" at TRACE (DEBUG for debugEvent).
    void traceEvent(const char* what) const;
    void debugEvent(const char* what) const;
    uint32_t takeSeq(int slot);
    void raiseGui(const QString& name);
    void enterDisconnected();
    void onDisconnectReqWhenDisconnected();
    void sendConnectReq();
    void sendDisconnectReq();
    void startConnectWait();
    void endConnectWait();
    void deferGuiConnectReq();
    void deferGuiDisconnectReq();
    void deferDisconnectInd();
    void onConnectRsp();
    void onDisconnectRsp();
    void onConnectInd();
    void enterError();
    void enterConnected();
    void exitConnected();
    void onConnLost();
    void onStartReqRefused();
    void onStopReqRefused();
    void raiseScanChoice();
    void raiseCmdChoice();
    void enterScanError();
    void enterScanning();
    void exitScanning();
    void enterCmdIdle();
    void sendActivateReq();
    void enterCmdResponseWait();
    void exitCmdResponseWait();
    void onActivateRsp();
    void onCommandFailure();
    void onActivateInd();
    void onDeactivateRsp();
    void enterStarted();
    void exitStarted();
    void onTrackEnableRsp();
    void onMeasEnableRsp();
    void onDetEnableRsp();
    void onKinemEnableRsp();
    void onStatusRecEnableRsp();
    void sendDisableReqs();
    void onTrackDisableRsp();
    void onMeasDisableRsp();
    void onDetDisableRsp();
    void onKinemDisableRsp();
    void onStatusRecDisableRsp();

    // ---- Programming, status stream and position requests (GuiMgrRadarModelProgram.cpp).
    void onSettingsUpdated();
    void onChannelUpdated();
    void onSettingsProgramRsp();
    void onChannelProgramRsp();
    void sendStatusEnableReq();
    void onStatusEnableRsp();
    void dropStatusEnableRsp();
    void onInsDataInd();
    void onDataLostInd();
    void onStatusDataInd();
    void onImuStartCollect();
    void onImuStopCollect();
    void onGetGpsData();

    // ---- Configuration updates and display switches (GuiMgrRadarModelDisplay.cpp).
    void onConfigUpdate();
    void compareConfig(const Config& before, const Config& after);
    void reloadTrackTrail();
    void reloadClassDeclarationThreshold();
    void reloadClassSelectionMask();
    void reloadDisplaySettings();
    void toggle(bool& displaySwitch) { displaySwitch = !displaySwitch; }
    void onAimAssistSwitchConnected();
    void onZoneMaskSwitchShown();
    void onShowFovSwitchShown();
    void onZoneMaskUpdated();
    void onFovSettingsUpdated();
    void onDrawZoneMask();
    void hideZoneMasks();
    void showZoneMasks();
    void hideAimAssist();

    // ==== Playback of a recording in this slot (GuiMgrRadarModelPlayback.cpp) ====
    bool isPlaybackMgr() const;
    bool isPlaybackSeq() const;
    void refusePlaybackReq();
    void answerPlaybackStopWhenIdle();
    void savePlaybackStartReq();
    void savePlaybackStopReq();
    void deferPlaybackStopReq();
    void enterPlayback();
    void exitPlayback();
    void sendPlaybackStartReq();
    void onPlaybackStartRsp();
    void sendPlaybackStopReq();
    void onPlaybackStopRsp();
    void enterPlaybackStarted();
    void exitPlaybackStarted();
    void onPlaybackDataInd();
    void onPlaybackTrackReadTimeout();
    void onPlaybackKinemReadTimeout();
    void onPlaybackEndInd();
    void onPlaybackClearTrackReq();
    void forwardPlaybackReq();
    void forwardPlaybackRsp();
    template <typename MgrRsp, typename GuiRsp> void raisePlaybackAnswer();
    // ==== End of playback ====

public:
    // Readable by tests and by the parts of the view that read packets and draw the map.
    Controller* m_ctrl;
    FaultMonitoring m_faultMonitoring;
    EventQueue m_eventQueue;
    Timer m_responseTimer;
    std::array<uint32_t, SEQ_COUNT> m_pendingSeq{};
    bool m_scanStartRequested = false;
    bool m_reconnecting = false;
    bool m_streamsStarted = false;
    int32_t m_pendingDisableCount = 0;
    // The streams of this scan whose enable the manager has not answered yet, as StreamBit flags.
    uint32_t m_unansweredEnables = 0;
    // A stop came before every enable was answered: its disables go out with the last answer. A disable
    // shares its sequence slot with another stream's enable, so one sent earlier would make that answer
    // unmatchable and carry no reader, leaving the reader the manager handed out taken.
    bool m_disablesAwaitEnables = false;
    uint32_t m_dataLostMask = 0;
    bool m_useClassScores = false;
    bool m_imuCollecting = false;
    uint32_t m_imuSampleCount = 0;
    float m_imuPitch = 0.0f;
    float m_imuRoll = 0.0f;

    // Last INS record of an Orvel-platform radar; zero until one arrives.
    InsData m_insData;
    // An INS record came on this connection: only then does m_insData tell where the radar stands now.
    bool m_insDataThisConnection = false;
    // The last verdict on the INS attitude against the configured one; cleared on each connection.
    AttitudeCheck m_attitudeCheck;

    // The item models the map draws, owned here and lent to QML.
    std::unique_ptr<TrackModel> m_trackModel;
    std::unique_ptr<TrackMetaDataModel> m_trackMetaModel;
    ReaderSlot<arlink::track_packet_extended> m_trackReader;
    Timer m_trackReadTimer;
    int32_t m_trackTrailMs = 20000;
    int32_t m_classDeclarationThreshold = 95;
    uint32_t m_classSelectionMask = 511;
    std::unique_ptr<MeasModel> m_measModel;
    ReaderSlot<arlink::meas_packet> m_measReader;
    std::unique_ptr<MeasModel> m_detModel;
    ReaderSlot<arlink::detection_packet> m_detReader;
    ReaderSlot<arlink::status_packet> m_statusReader;

    bool m_aimAssistSelected = false;
    bool m_zoneMaskSelected = false;
    bool m_statusCbitSelected = false;
    bool m_showFovSelected = false;
    bool m_filterConfSelected = false;
    bool m_filterAglSelected = false;
    bool m_filterUnconfirmedSelected = false;
    bool m_filterVelSelected = false;
    bool m_filterRcsSelected = false;
    bool m_filterRadarSelected = false;

    uint8_t m_trackFilterConf = 5;
    double m_trackFilterAglMin = 30.0;
    double m_trackFilterAglMax = 10000.0;
    float m_trackFilterVelMin = 0.0f;
    float m_trackFilterVelMax = 100.0f;
    float m_trackFilterRcsMin = -25.0f;
    float m_trackFilterRcsMax = -5.0f;

    ReaderSlot<::track_packet_t> m_orvTrackReader;
    ReaderSlot<::measurement_packet_t> m_orvMeasReader;
    ReaderSlot<::detection_packet_t> m_orvDetReader;
    ReaderSlot<::status_packet_t> m_orvStatusReader;
    ReaderSlot<::kinematics_packet_t> m_orvKinemReader;
    Timer m_kinemReadTimer;

    // Placement from the radar's own kinematics; all zero is none.
    std::array<float, 3> m_kinemPosition{};
    std::array<float, 4> m_kinemOrientation{1.0f, 0.0f, 0.0f, 0.0f};
    QGeoCoordinate m_kinemGeoPosition;

    // Status texts by the code the radar reports.
    QMap<int, QString> m_missionSetNames;
    QMap<int, QString> m_sysStateNames;
    QMap<int, QString> m_ethStateNames;
    QMap<int, QString> m_enableNames;
    QMap<int, QString> m_tcmStateNames;
    QMap<int, QString> m_tcmState1Names;
    QMap<int, QString> m_tcmState2Names;
    QMap<int, QString> m_timeSourceNames;
    QMap<int, QString> m_safetyKeyNames;
    QMap<int, QString> m_freqChannelNames;

    std::shared_ptr<RadarInfo> m_radarInfo;

    std::unique_ptr<ZoneMaskModel> m_zoneMaskModel;

    Timer m_alertDialogTimer;
    // Some track is inside an alert zone.
    bool m_trackAlertActive = false;

    // ---- Track packets (GuiMgrRadarModelTracks.cpp).
    // What one Orvel drain or one arlink packet did to the models, announced once at its end.
    struct TrackBatch {
        std::set<uint32_t> acceptedIds;
        std::set<uint32_t> filteredIds;
        std::set<int32_t> alertedRows;
        int32_t firstWritten = -1;
        int32_t lastWritten = -1;
        int32_t firstFreed = -1;
        int32_t lastFreed = -1;
        void addPoint(TrackModel& model, const TrackPoint& point);
    };
    void readOrvTrackPackets(IPktReader<::track_packet_t>* reader, uint32_t id);
    void readTrackPackets(IPktReader<arlink::track_packet_extended>* reader, uint32_t id);
    void onTrackPacket(const ByteView& packet, TrackBatch& batch);
    void onArlinkTrackPacket(const ByteView& packet);
    // False when the track has no position on earth.
    bool buildOrvTrackMetaData(const OrvTrackFields& t, TrackMetaData& record) const;
    TrackMetaData buildTrackMetaData(const ArlinkTrackFields& t) const;
    bool isTrackFiltered(const TrackMetaData& record, bool unconfirmed) const;
    std::set<int32_t> findZones(const TrackMetaData& record) const;
    std::set<int32_t> findAlertZones(const TrackMetaData& record) const;
    TrackPoint buildTrackPoint(const TrackMetaData& record) const;
    void trimTrackTails(int64_t nowMs);
    void applyMetaDataMask();
    static bool hasDistinctScores(const OrvTrackFields& t);
    bool isEngineeringMode() const;
    // The slot plays a recording and the playback tab's box of the slot is ticked.
    bool isPlaybackRadarSelected() const;
    int32_t metaDataMask() const;

    // ---- Measurements, detections and kinematics (GuiMgrRadarModelPoints.cpp).
    void readMeasPackets(IPktReader<arlink::meas_packet>* reader, uint32_t id);
    void readDetectionPackets(IPktReader<arlink::detection_packet>* reader, uint32_t id);
    void readOrvMeasPackets(IPktReader<::measurement_packet_t>* reader, uint32_t id);
    void readOrvDetectionPackets(IPktReader<::detection_packet_t>* reader, uint32_t id);
    void readKinematicsPackets();
    // Chart actions of a scan: the read tick and the managers' data indications.
    void onTrackReadTimeout();
    void onMeasDataInd();
    void onDetDataInd();

    // ---- Map geometry (GuiMgrRadarModelGeometry.cpp).
    Q_INVOKABLE QGeoCoordinate atRadarAzElR(float azimuth, float elevation, float range) const;
    Q_INVOKABLE QVariantList getRangeRings(int scaleValue) const;
    Q_INVOKABLE QVariantList transformZoneMask(const QVariantList& params) const;
    double getHeading() const;
    void updateFov();
    void updateAimAssist();
    KinematicPlacement kinematicPlacement() const { return {m_kinemPosition, m_kinemOrientation}; }

    // ---- Zone masks of the slot (GuiMgrRadarModelZones.cpp).
    void addZoneMask(const ZoneData& zone) override;
    void removeZoneMask(int32_t row) override;
    void clearZoneMasks() override;
    bool setZoneMaskEnabled(int32_t row, bool enabled) override;
    void setZoneMaskType(int32_t row, uint8_t type) override;
    int32_t nextZoneMaskIndex() const override;
    int32_t zoneMaskCount() const override;
    const ZoneData* zoneMaskAt(int32_t row) const override;
    bool zoneMaskOverlaps(int32_t skipRow, const ZoneData& candidate) const override;

    // The GUI manager's model, for the label mask; unset in tests that run a view alone.
    const GuiMgrModel* m_guiMgrModel = nullptr;
    // ==== Playback of a recording in this slot ====
    // While the slot plays back, its readers above are those of its playback manager.
    bool m_playingBack = false;
    // The slot's playback box, for a view that runs without the GUI manager's model (tests).
    bool m_playbackBoxTicked = true;
    GuiRadarPlaybackStartReq m_savedPlaybackStartReq;
    // The GUI's stop request still to be answered; none when the view stops on its own.
    std::optional<GuiRadarPlaybackStopReq> m_savedPlaybackStopReq;
    uint32_t m_playbackSeq = 0;
    Timestamp m_playbackStartTime;
    Timestamp m_playbackEndTime;
    Timestamp m_playbackTime;
    int64_t m_playbackDuration = 0;
    // ==== End of playback ====
    // Configured placement, refreshed by updateFov.
    ConfiguredPlacement m_radarPlacement;
    double m_radarHeading = 0.0;
    // A zone mask is not removed while a track drain evaluates the masks.
    std::mutex m_packetMutex;
    std::condition_variable m_packetCond;
    bool m_zoneMaskBusy = false;

private:
    int m_connectWaitMs = CONNECT_WAIT_MS;
    int m_commandWaitMs = COMMAND_WAIT_MS;

    void fillNameTables();
    void clearKinematicsPlacement();
    template <typename Rsp, typename Pkt, typename PktOrv>
    void storeEnableReply(StreamBit stream, ReaderSlot<Pkt>& slot, ReaderSlot<PktOrv>& orvSlot);
    void enableAnswered(StreamBit stream);
    void sendStreamDisables();
    template <typename Req, typename Pkt, typename PktOrv>
    void sendDisableReq(int seqSlot, const ReaderSlot<Pkt>& slot, const ReaderSlot<PktOrv>& orvSlot);
    // One stream is off: after the last one the radar is deactivated.
    void countDisableReply();
    void sendProgramReq(int slot, int32_t group);
    void sendDialog(const QString& title, const QString& text);
};

} // namespace kelda
