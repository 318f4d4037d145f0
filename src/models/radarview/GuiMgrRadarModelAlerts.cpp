// What the operator must be told about the slot's radar beyond its status line: faults, tracks in alert
// zones, an attitude that disagrees with the configured one, lost data streams and a missing
// accelerometer calibration.

#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/GuiAlertUpdateInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiRadarDataLostInd.h"
#include "events/RadarMgrDataLostInd.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarinfo/Version.h"

#include <cmath>

namespace kelda {

namespace {

// Angles in operator texts: one decimal and a point, whatever the desktop's locale.
QString angle(float degrees) {
    return QString::number(double(degrees), 'f', 1);
}

bool disagrees(float configured, float measured) {
    // NaN on either side fails the comparison: no verdict without two numbers.
    return std::fabs(configured - measured) >= GuiMgrRadarModel::ATTITUDE_TOLERANCE_DEG;
}

} // namespace

void GuiMgrRadarModel::updateAlerts() {
    const QByteArray name = getId().toLocal8Bit();
    Log& log = Log::getInstance();
    log.print(DEBUG, UI, "%s: AlertDialogUpdateTimeout[%d]", name.constData(), int(m_instanceNo));
    const QString radarNo = QString::number(m_instanceNo + 1);

    QString warnings = m_faultMonitoring.warnings();
    QString zoneText;
    bool found = false;
    for (int32_t row = 0; row < m_zoneMaskModel->count(); ++row) {
        const ZoneData* zone = m_zoneMaskModel->zoneAt(row);
        if (zone == nullptr || !zone->alerted) {
            continue;
        }
        if (!found) {
            if (!warnings.isEmpty()) {
                warnings += QLatin1Char('\n');
            }
            zoneText = QStringLiteral("Radar %1 has alerts in zones: ").arg(radarNo);
        } else {
            zoneText += QStringLiteral(", ");
        }
        zoneText += zone->name.isEmpty() ? QStringLiteral("M%1").arg(zone->maskIndex) : zone->name;
        found = true;
    }
    m_trackAlertActive = found;
    if (found) {
        warnings += zoneText;
        log.print(WARN, UI, "Track alerts: %s", zoneText.toLocal8Bit().constData());
    }

    const AttitudeCheck& attitude = m_attitudeCheck;
    if (attitude.pitchMismatch || attitude.rollMismatch) {
        if (!warnings.isEmpty()) {
            warnings += QLatin1Char('\n');
        }
        QString attitudeText;
        if (attitude.pitchMismatch) {
            attitudeText =
                QStringLiteral("Radar %1 discrepancy detected in pitch value (Configuration: %2 does "
                               "not match Internal System: %3)")
                    .arg(radarNo, angle(attitude.configuredPitch), angle(attitude.measuredPitch));
        }
        if (attitude.rollMismatch) {
            if (!attitudeText.isEmpty()) {
                attitudeText += QLatin1Char('\n');
            }
            attitudeText +=
                QStringLiteral("Radar %1 discrepancy detected in roll value (Configuration: %2 does "
                               "not match Internal System: %3)")
                    .arg(radarNo, angle(attitude.configuredRoll), angle(attitude.measuredRoll));
        }
        warnings += attitudeText;
        log.print(WARN, UI, "Pitch/Roll warning: %s", attitudeText.toLocal8Bit().constData());
    }

    // Sent even when empty: that is how the alert window learns an alert has cleared.
    GuiAlertUpdateInd update(int32_t(m_instanceNo), m_faultMonitoring.faultMode(), m_faultMonitoring.errors(),
                             warnings);
    m_ctrl->raise(update, true);

    if (!Config::getInstance()->dataPortEnable.status) {
        // No status packet will refresh the toolbar: its warning colour follows the alerts from here.
        const bool sysWarning = m_trackAlertActive || attitude.pitchMismatch || attitude.rollMismatch;
        emit statusData(QStringLiteral(":"), QString(), QString(), QString(), false, false, false,
                        sysWarning);
    }
}

void GuiMgrRadarModel::onDataLostInd() {
    const RadarMgrDataLostInd ind = Event::FromVariant<RadarMgrDataLostInd>(scxmlEvent());
    const QByteArray name = getId().toLocal8Bit();
    const int32_t port = ind.getDataPort();
    Log::getInstance().print(WARN, UI, "%s: RadarMgrDataLostInd[%d], dataPort=%d error=%d", name.constData(),
                             int(m_instanceNo), int(port), int(ind.getError()));
    if (port < 0 || port > 31) {
        // One bit per port: a number past the mask would alias another port's state.
        Log::getInstance().print(WARN, UI, "%s: RadarMgrDataLostInd[%d] refused, data port %d out of range",
                                 name.constData(), int(m_instanceNo), int(port));
        return;
    }
    const uint32_t bit = uint32_t(1) << uint32_t(port);
    if (ind.getError()) {
        m_dataLostMask |= bit;
    } else {
        m_dataLostMask &= ~bit;
    }
    GuiRadarDataLostInd lost(int32_t(m_instanceNo), m_dataLostMask != 0);
    m_ctrl->raise(lost, true);
}

void GuiMgrRadarModel::checkAttitude() {
    m_attitudeCheck = AttitudeCheck();
    const Config* config = Config::getInstance();
    if (int32_t(m_instanceNo) >= config->radars.size()) {
        return;
    }
    const RadarPhysicalConfig& physical = config->radars.at(int(m_instanceNo)).physical;
    const float configuredPitch = physical.pitchDegree;
    const float configuredRoll = physical.rollDegree;
    if (disagrees(configuredPitch, m_insData.pitch)) {
        m_attitudeCheck.pitchMismatch = true;
        m_attitudeCheck.measuredPitch = m_insData.pitch;
        m_attitudeCheck.configuredPitch = configuredPitch;
    }
    if (disagrees(configuredRoll, m_insData.roll)) {
        m_attitudeCheck.rollMismatch = true;
        m_attitudeCheck.measuredRoll = m_insData.roll;
        m_attitudeCheck.configuredRoll = configuredRoll;
    }
}

void GuiMgrRadarModel::checkAccelCalibration() {
    if (!m_radarInfo) {
        return;
    }
    // The bundle is the firmware's first two sections: 7.8.2 belongs to bundle 7.8.
    const QString bundle = m_radarInfo->m_hpsVersion.section(QLatin1Char('.'), 0, 1);
    if (Version(bundle) <= Version(QStringLiteral("7.7")) || !m_radarInfo->m_accelCalibrated) {
        GuiMgrDialogReq dialog(
            QStringLiteral("Radar Warning"),
            QStringLiteral("Radar %1: Enhanced accelerometer calibration missing").arg(m_instanceNo + 1),
            GuiMgrDialogReq::BUTTONS_OK);
        m_ctrl->raise(dialog, true);
    }
}

} // namespace kelda
