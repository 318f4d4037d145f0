/*
 * Builds the item models of one radar slot and tears them down, tells which radar manager belongs
 * to the slot, and supplies the radar properties and status names that the views show. The slot
 * number is assigned after construction, so manager names are worked out on each call and not
 * stored. Radar properties fall back to fixed values while there is no radar info.
 */
#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "config/Config.h"
#include "models/radarinfo/RadarInfo.h"

#include <limits>

namespace kelda {

namespace {
const QString RADAR_MGR_BASE = QStringLiteral("RadarMgr");
const QString RADAR_ORV_MGR_BASE = QStringLiteral("RadarOrvMgr");

// Whether `name` is `base` followed by nothing but the decimal digits of `index`.
bool isInstanceOf(const QString& base, const QString& name, uint32_t index) {
    // For index 2, "RadarMgr2" passes, while "RadarMgr", "RadarMgr12" and "RadarMgr2a" do not. The
    // two families cannot be confused, as "RadarOrvMgr2" does not start with "RadarMgr".
    if (name.length() <= base.length() || !name.startsWith(base)) {
        return false;
    }
    const QStringRef suffix = name.midRef(base.length());
    for (const QChar c : suffix) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    bool ok = false;
    const uint32_t value = suffix.toUInt(&ok, 10);
    // "RadarMgr02" is not the name the managers are given.
    return ok && value == index && suffix == QString::number(index);
}
} // namespace

// The controller must not be null: its name is read here for each timer.
GuiMgrRadarModel::GuiMgrRadarModel(Controller* ctrl)
    : m_ctrl(ctrl), m_faultMonitoring(ctrl), m_eventQueue(ctrl),
      m_responseTimer(QStringLiteral("ResponseTimeout"), ctrl->getName()),
      m_trackReadTimer(QStringLiteral("TrackReadTimeout"), ctrl->getName()),
      m_kinemReadTimer(QStringLiteral("KinemReadTimeout"), ctrl->getName()),
      m_alertDialogTimer(QStringLiteral("AlertDialogUpdateTimeout"), ctrl->getName()) {
    // A tail model always has its metadata model beside it.
    m_trackMetaModel = std::make_unique<TrackMetaDataModel>();
    m_trackMetaModel->clear();
    m_trackModel = std::make_unique<TrackModel>(*m_trackMetaModel);
    m_trackModel->clear();
    m_measModel = std::make_unique<MeasModel>();
    m_measModel->clear();
    m_detModel = std::make_unique<MeasModel>();
    m_detModel->clear();
    m_zoneMaskModel = std::make_unique<ZoneMaskModel>();
    m_zoneMaskModel->clear();
    fillNameTables();
}

GuiMgrRadarModel::~GuiMgrRadarModel() {
    // The tail model refers to the metadata model: it goes first.
    m_zoneMaskModel.reset();
    m_detModel.reset();
    m_measModel.reset();
    // The explicit order matters: m_trackModel is declared before m_trackMetaModel, and members
    // are destroyed in reverse, so by default the metadata model would go first.
    m_trackModel.reset();
    m_trackMetaModel.reset();
}

void GuiMgrRadarModel::clearMap() {
    m_trackModel->clear();
    m_trackMetaModel->clear();
    m_measModel->clear();
}

void GuiMgrRadarModel::clearMapData() {
    clearMap();
    m_detModel->clear();
}

void GuiMgrRadarModel::clearZoneAlerts() {
    for (int32_t row = 0; row < m_zoneMaskModel->count(); ++row) {
        m_zoneMaskModel->setAlerted(row, false);
    }
    m_zoneMaskModel->clearAlerted();
    // Reset together with the rows, so the slot does not report a track in an alert zone when no
    // row is marked.
    m_trackAlertActive = false;
}

double GuiMgrRadarModel::getDv() const {
    return m_radarInfo ? double(m_radarInfo->m_dV) : 0.0;
}

int GuiMgrRadarModel::getNVelocities() const {
    if (!m_radarInfo) {
        return 0;
    }
    // The count comes from the radar: keep it within what the property can carry.
    const uint32_t n = m_radarInfo->m_nVelocities;
    // Without the limit, a count above 2147483647 would turn negative in the conversion to int.
    return n > uint32_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}

bool GuiMgrRadarModel::getZoneHardOption() const {
    // With no radar info yet, the hard option counts as available.
    return m_radarInfo ? m_radarInfo->m_capabilityOption.m_zoneMaskHardOption : true;
}

// Clamping comes before the narrowing: 300 is stored as 255, where a bare cast would wrap it to
// 44.
void GuiMgrRadarModel::setTrackFilterConf(int value) {
    // Confidence is a percentage held in one byte.
    m_trackFilterConf = uint8_t(qBound(0, value, 255));
}

// Accepts either family whatever the slot is configured for; managerName, by contrast, picks the
// configured one.
bool GuiMgrRadarModel::isOwnManager(const QString& sender) const {
    return isInstanceOf(RADAR_ORV_MGR_BASE, sender, m_instanceNo) ||
           isInstanceOf(RADAR_MGR_BASE, sender, m_instanceNo);
}

QString GuiMgrRadarModel::managerName() const {
    return instanceName(isOrvel() ? RADAR_ORV_MGR_BASE : RADAR_MGR_BASE, m_instanceNo);
}

bool GuiMgrRadarModel::isOrvel() const {
    return isOrvelRadar(m_instanceNo);
}

// The orientation returns to its initial value, the identity rotation, because four zeros would
// describe no rotation at all. A default QGeoCoordinate is invalid, so no old position remains.
void GuiMgrRadarModel::clearKinematicsPlacement() {
    m_kinemPosition = {};
    m_kinemOrientation = {1.0f, 0.0f, 0.0f, 0.0f};
    m_kinemGeoPosition = QGeoCoordinate();
}

// The keys are the codes the radar reports, so a text may be reworded but must keep its number.
void GuiMgrRadarModel::fillNameTables() {
    m_missionSetNames = {{0, "Ped"},     {1, "cUAS"},    {2, "Plane"}, {3, "C-UAS_1"},
                         {4, "C-UAS_2"}, {5, "C_C-UAS"}, {6, "Dis"}};
    m_sysStateNames = {
        {0, "Reset"}, {1, "Init"},  {2, "Idle"},    {3, "Cmd Executing"}, {4, "Search"},
        {5, "SWT"},   {6, "Error"}, {7, "Upgrade"}, {8, "Restart"},       {9, "Interference Detection"}};
    m_ethStateNames = {
        {0, "1 Gbit/s"},        {1, "100 Mbit/s"},      {2, "10 Mbit/s"},     {3, "?"},
        {4, "Half 10 Mbit/s"},  {5, "Half 100 Mbit/s"}, {6, "Half 1 Gbit/s"}, {7, "Full 10 Mbit/s"},
        {8, "Full 100 Mbit/s"}, {9, "Full 1 Gbit/s"}};
    m_enableNames = {{0, "Disabled"}, {1, "Enabled"}};
    m_tcmStateNames = {
        {0, "Idle"},         {1, "Waiting"},         {2, "Searching"},           {3, "No Clear Time Channel"},
        {4, "Clear Leader"}, {5, "Locked Follower"}, {6, "Lost Track Follower"}, {7, "TCM Error"}};
    m_tcmState1Names = {{0, "Clear"}, {1, "Interference"}, {2, "Searching"}, {3, "Idle"}};
    m_tcmState2Names = {
        {0, "Waiting for Search Idle"}, {1, "Time Channel Delay"},       {2, "Searching for Interference"},
        {3, "Checking Sideband"},       {4, "Correcting Sideband"},      {5, "Correcting Control"},
        {6, "Mitigating Interference"}, {7, "Checking Neg Range"},       {8, "Cooldown Phase Thingy"},
        {9, "Lost Track Interference"}, {10, "Track Interference Idle"}, {11, "No Interference Idle"},
        {12, "Interference Idle"},      {13, "TCM Error Exit"}};
    m_timeSourceNames = {{0, "NTP1"}, {1, "NTP2"}, {2, "NTP3"}, {3, "N/A-Reserved"},
                         {4, "NMEA"}, {5, "PPS"},  {6, "NONE"}};
    m_safetyKeyNames = {
        {0, "Unknown"}, {1, "Transmitter off"}, {2, "Transmitter low power"}, {3, "Transmitter full power"}};
    m_freqChannelNames.clear();
    // Codes 0 to 4 become L1 to L5.
    for (int i = 0; i <= 4; ++i) {
        m_freqChannelNames.insert(i, QStringLiteral("L%1").arg(i + 1));
    }
    // The U channels count from 1 again: code 5 is U1 and code 21 is U17.
    for (int i = 5; i <= 21; ++i) {
        m_freqChannelNames.insert(i, QStringLiteral("U%1").arg(i - 4));
    }
}

} // namespace kelda
