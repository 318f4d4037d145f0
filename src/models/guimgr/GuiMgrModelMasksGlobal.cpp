// The masks tab's global section: clutter mask width, RCS and AGL masks of every radar. A change is
// stored in the configuration, then programmed into every connected radar; the section's controls are
// off until both steps end.

#include "common/Log.h"
#include "common/Timer.h"
#include "config/Config.h"
#include "events/GuiClutterWidthUpdateInd.h"
#include "events/GuiGlobalAglEnableUpdateInd.h"
#include "events/GuiGlobalAglMaxUpdateInd.h"
#include "events/GuiGlobalAglMinUpdateInd.h"
#include "events/GuiGlobalRcsMaxUpdateInd.h"
#include "events/GuiGlobalRcsMinUpdateInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/radarinfo/RadarInfo.h"

namespace kelda {

namespace {

// Program types of the global masks.
constexpr int32_t PROGRAM_CLUTTER_WIDTH = 3;
constexpr int32_t PROGRAM_RCS_MIN = 4;
constexpr int32_t PROGRAM_RCS_MAX = 5;
constexpr int32_t PROGRAM_AGL_MIN = 6;
constexpr int32_t PROGRAM_AGL_MAX = 7;
constexpr int32_t PROGRAM_AGL_ENABLE = 8;

// The bytes live in a temporary, so constData() may only be used inside the same full expression,
// as the log calls here do; a stored pointer would dangle.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// The slot of a radar manager's answer by its sender, or -1.
int slotOfSender(const QString& sender) {
    static const QString orvel = QStringLiteral("RadarOrvMgr");
    static const QString arlink = QStringLiteral("RadarMgr");
    QString number;
    // The longer prefix must be followed by something. "RadarOrvMgr2" leaves "2" and gives slot 2,
    // while a bare "RadarOrvMgr" matches neither branch and gives -1. A bare "RadarMgr" leaves an
    // empty text, which toInt rejects below.
    if (sender.startsWith(orvel) && sender.size() > orvel.size()) {
        number = sender.mid(orvel.size());
    } else if (sender.startsWith(arlink)) {
        number = sender.mid(arlink.size());
    } else {
        return -1;
    }
    bool ok = false;
    const int slot = number.toInt(&ok);
    return ok && slot >= 0 && slot < GuiMgrModel::NUM_SLOTS ? slot : -1;
}

// Operators count radars from one and the code counts slots from zero, hence the added 1. The set
// is sorted, so slots 0 and 2 become "1, 3".
QString slotNumbers(const std::set<uint32_t>& radars) {
    QStringList numbers;
    for (uint32_t slot : radars) {
        numbers << QString::number(slot + 1);
    }
    return numbers.join(QStringLiteral(", "));
}

} // namespace

// The view's calls change nothing themselves: each wraps its value in an event, and
// onGlobalMaskUpdate does the work when the state machine delivers it. The width travels as a
// signed number and is cast back to unsigned there, so the value survives the round trip.
void GuiMgrModel::sendGuiClutterMaskWidthUpdated(QVariant value) {
    GuiClutterWidthUpdateInd event(static_cast<int32_t>(value.toUInt()));
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiGlobalRcsMinUpdated(QVariant value) {
    GuiGlobalRcsMinUpdateInd event(value.toInt());
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiGlobalRcsMaxUpdated(QVariant value) {
    GuiGlobalRcsMaxUpdateInd event(value.toInt());
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiGlobalAglMinUpdated(QVariant value) {
    GuiGlobalAglMinUpdateInd event(value.toInt());
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiGlobalAglMaxUpdated(QVariant value) {
    GuiGlobalAglMaxUpdateInd event(value.toInt());
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiGlobalAglEnableUpdated(QVariant value) {
    GuiGlobalAglEnableUpdateInd event(value.toBool());
    m_ctrl->raise(event, true);
}

// Fills the section's fields from the stored configuration, so the view starts from what is saved
// and not from what was last typed.
void GuiMgrModel::enterMasksGlobalRoot() {
    logState();
    const GlobalMasksConfig& masks = Config::getInstance()->globalMasks;
    emit guiInitClutterMaskWidth(masks.clutterMaskWidth);
    emit guiInitGlobalRcsMasks(masks.rcsMin, masks.rcsMax);
    emit guiInitGlobalAglMasks(masks.aglMaskEnable, masks.aglMin, masks.aglMax);
}

// With `apply` false the lock is only remembered; it takes effect at the next refresh, for example
// when the section enters its idle state.
void GuiMgrModel::onGlobalMasksLock(bool locked, bool apply) {
    logEventName(locked ? "GuiGlobalMasksDisable" : "GuiGlobalMasksEnable");
    m_globalMasksLocked = locked;
    if (apply) {
        refreshGlobalMasksControls();
    }
}

// One connected radar without the scan option is enough to refuse, because a global mask goes to
// every connected radar. With no radar connected the answer is true.
bool GuiMgrModel::globalMasksAllowedWhileScanning() const {
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        if (!isConnected(slot)) {
            continue;
        }
        const std::shared_ptr<RadarInfo> info = radarInfo(slot);
        // Never set for a Brenvo radar; a slot without radar information does not count.
        if (info && !info->m_capabilityOption.m_globalMaskScanOption) {
            return false;
        }
    }
    return true;
}

// Worked out from every slot each time, so that a scan that started or stopped while the section was
// busy counts as soon as the section is idle again. `changedSlot` (when not -1) scans or not as
// `changedScanning` says: the live scan region may take the same event after this one.
void GuiMgrModel::refreshGlobalMasksControls(int changedSlot, bool changedScanning) {
    // The stored status of `changedSlot` is ignored in favour of the argument. If slot 1 is still
    // stored as SCANNING but its stop event is being handled, the call (1, false) counts it as not
    // scanning.
    bool scanning = false;
    for (int slot = 0; slot < NUM_SLOTS; ++slot) {
        scanning =
            scanning || (slot == changedSlot ? changedScanning : m_radarScanStatus[size_t(slot)] == SCANNING);
    }
    // The lock wins over everything. A scan alone does not switch the controls off: it does so
    // when globalMasksAllowedWhileScanning also refuses.
    if (m_globalMasksLocked || (scanning && !globalMasksAllowedWhileScanning())) {
        emit globalMasksDisable();
    } else {
        emit globalMasksEnable();
    }
}

void GuiMgrModel::enterMasksGlobalIdle() {
    logState();
    // Forgets the mask of the finished change; the controls, switched off during the change, are
    // then worked out afresh.
    m_globalMasksNextCmd = PROGRAM_TYPE_NONE;
    refreshGlobalMasksControls();
}

void GuiMgrModel::onGlobalMasksScanChange() {
    const int slot = indicatedRadarSlot();
    if (slot >= 0) {
        // The event's name decides: GuiScanStartedInd means scanning, and any other event routed
        // here is taken as a stop.
        refreshGlobalMasksControls(slot, scxmlEvent().name() == QLatin1String("GuiScanStartedInd"));
    }
}

// Returns false and queues nothing when the configuration already holds the value, so an unchanged
// field starts neither a write nor radar programming. The change functions capture their values by
// copy, because the write can wait behind another one and run after this method's arguments are
// gone.
bool GuiMgrModel::updateGlobalMasksConfig(int32_t type, const QVariant& value) {
    const GlobalMasksConfig& current = Config::getInstance()->globalMasks;
    std::function<bool(Config&)> change;
    switch (type) {
    case PROGRAM_CLUTTER_WIDTH: {
        const uint32_t width = value.toUInt();
        if (current.clutterMaskWidth == width) {
            return false;
        }
        change = [width](Config& c) {
            c.globalMasks.clutterMaskWidth = width;
            return true;
        };
        break;
    }
    case PROGRAM_AGL_ENABLE: {
        const bool enable = value.toBool();
        if (current.aglMaskEnable == enable) {
            return false;
        }
        change = [enable](Config& c) {
            c.globalMasks.aglMaskEnable = enable;
            return true;
        };
        break;
    }
    default: {
        // The four whole-number masks share one path through a pointer to member: type 6 selects
        // aglMin, for instance. Any type not named in this switch or in this chain would land on
        // aglMax, so a new program type needs its own case.
        int32_t GlobalMasksConfig::*field = type == PROGRAM_RCS_MIN   ? &GlobalMasksConfig::rcsMin
                                            : type == PROGRAM_RCS_MAX ? &GlobalMasksConfig::rcsMax
                                            : type == PROGRAM_AGL_MIN ? &GlobalMasksConfig::aglMin
                                                                      : &GlobalMasksConfig::aglMax;
        const int32_t number = value.toInt();
        if (current.*field == number) {
            return false;
        }
        change = [field, number](Config& c) {
            c.globalMasks.*field = number;
            return true;
        };
        break;
    }
    }
    // The sequence number ties the later answer to this write; isGlobalConfigRsp and the cancel on
    // timeout both use it.
    m_globalConfigSeq = queueConfigWrite(std::move(change));
    return true;
}

void GuiMgrModel::onGlobalMaskUpdate() {
    const QString name = scxmlEvent().name();
    logEventName(local(name).constData());
    int32_t type = PROGRAM_TYPE_NONE;
    QVariant value;
    if (name == QLatin1String("GuiClutterWidthUpdateInd")) {
        type = PROGRAM_CLUTTER_WIDTH;
        // The cast makes the variant hold an unsigned number, which updateGlobalMasksConfig reads
        // with toUInt and compares with the unsigned field.
        value = static_cast<uint32_t>(
            Event::FromVariant<GuiClutterWidthUpdateInd>(scxmlEvent()).getClutterMaskWidth());
    } else if (name == QLatin1String("GuiGlobalRcsMinUpdateInd")) {
        type = PROGRAM_RCS_MIN;
        value = Event::FromVariant<GuiGlobalRcsMinUpdateInd>(scxmlEvent()).getValue();
    } else if (name == QLatin1String("GuiGlobalRcsMaxUpdateInd")) {
        type = PROGRAM_RCS_MAX;
        value = Event::FromVariant<GuiGlobalRcsMaxUpdateInd>(scxmlEvent()).getValue();
    } else if (name == QLatin1String("GuiGlobalAglMinUpdateInd")) {
        type = PROGRAM_AGL_MIN;
        value = Event::FromVariant<GuiGlobalAglMinUpdateInd>(scxmlEvent()).getValue();
    } else if (name == QLatin1String("GuiGlobalAglMaxUpdateInd")) {
        type = PROGRAM_AGL_MAX;
        value = Event::FromVariant<GuiGlobalAglMaxUpdateInd>(scxmlEvent()).getValue();
    } else if (name == QLatin1String("GuiGlobalAglEnableUpdateInd")) {
        type = PROGRAM_AGL_ENABLE;
        value = Event::FromVariant<GuiGlobalAglEnableUpdateInd>(scxmlEvent()).getValue();
    } else {
        // An unknown event leaves the remembered command untouched and raises nothing.
        return;
    }
    // Kept for enterMasksGlobalRadar, which runs after the configuration has answered and no
    // longer sees this event.
    m_globalMasksNextCmd = type;
    if (updateGlobalMasksConfig(type, value)) {
        m_ctrl->raise(QStringLiteral("GlobalMasksSendConfig"));
    }
}

void GuiMgrModel::enterMasksGlobalConfig() {
    logState();
    // The controls stay off through this step and the radar step; the refresh on entering idle
    // decides whether they come back.
    emit globalMasksDisable();
    m_globalMasksTimer.start(m_maskConfigTimeoutMs, false, 0);
}

void GuiMgrModel::exitMasksGlobalConfig() {
    m_globalMasksTimer.stop();
}

bool GuiMgrModel::isGlobalConfigRsp() const {
    return isConfigRspFor(m_globalConfigSeq);
}

// Compares the event with the timer's present id, so a timeout left over from an earlier start
// does not end the present step.
bool GuiMgrModel::isGlobalMasksTimeoutCurrent() const {
    return Timer::isCurrent(m_globalMasksTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onGlobalMasksTimeout() {
    logEventName("GlobalMasksTimeout");
    // A write still waiting behind another one is not sent at all.
    cancelConfigWrite(m_globalConfigSeq);
    sendDialogToSelf(QStringLiteral("Config Error"), QStringLiteral("Failed to save global mask to config."),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_ctrl->raise(QStringLiteral("GlobalMasksReset"));
}

void GuiMgrModel::enterMasksGlobalRadar() {
    logState();
    m_globalPendingRadars.clear();
    // All requests of one round share this number, and the sender's name tells the answers apart.
    // Taking a fresh number on each entry makes answers to an earlier round fail the check in
    // isGlobalProgramRsp.
    m_maskProgramSeq = m_ctrl->getSequenceMap().nextSeq();
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        if (!isConnected(slot)) {
            continue;
        }
        // The request carries the mask's type and not its value; the value was put in the
        // configuration in the step before.
        RadarMgrProgramReq request(m_globalMasksNextCmd);
        // The name ends in the zero-based slot, which slotOfSender reads back from the answer:
        // slot 2 is addressed as "RadarMgr2" or "RadarOrvMgr2".
        const QString receiver =
            QString::fromLatin1(isOrvelRadar(slot) ? "RadarOrvMgr" : "RadarMgr") + QString::number(slot);
        m_ctrl->send(request, receiver, m_ctrl->getName(), m_maskProgramSeq);
        m_globalPendingRadars.insert(slot);
    }
    // With no radar connected no answer could ever end the step, so it ends itself and the timer
    // is not started.
    if (m_globalPendingRadars.empty()) {
        m_ctrl->raise(QStringLiteral("GlobalMasksReturnToIdle"));
        return;
    }
    m_globalRadarTimer.start(m_maskRadarTimeoutMs, false, 0);
}

void GuiMgrModel::exitMasksGlobalRadar() {
    m_globalRadarTimer.stop();
    // With the set empty, an answer that comes after the step is over no longer passes
    // isGlobalProgramRsp.
    m_globalPendingRadars.clear();
}

// Accepts an answer of this round from a radar still awaited. A second answer from the same radar
// fails, because onGlobalProgramRsp has already taken its slot out of the set.
bool GuiMgrModel::isGlobalProgramRsp() const {
    bool ok = false;
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent(), &ok);
    if (!ok || response.getSeq() != m_maskProgramSeq) {
        return false;
    }
    const int slot = slotOfSender(response.getSender());
    return slot >= 0 && m_globalPendingRadars.count(static_cast<uint32_t>(slot)) > 0;
}

void GuiMgrModel::onGlobalProgramRsp() {
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    // The cast relies on isGlobalProgramRsp having accepted the event first: a sender without a
    // slot gives -1, which would become a huge unsigned number.
    const auto slot = static_cast<uint32_t>(slotOfSender(response.getSender()));
    if (response.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        // With slots 0 and 2 awaited, a success from 0 leaves {2} and the step goes on; the
        // success from 2 empties the set and returns to idle.
        m_globalPendingRadars.erase(slot);
        if (m_globalPendingRadars.empty()) {
            m_ctrl->raise(QStringLiteral("GlobalMasksReturnToIdle"));
        }
        return;
    }
    // The first failure ends the whole round. Clearing the set makes the answers of the other
    // radars be ignored, so one failed change shows one dialog.
    m_globalPendingRadars.clear();
    sendDialogToSelf(QStringLiteral("Radar Error"),
                     QStringLiteral("Failed to send global mask command to radar."),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_ctrl->raise(QStringLiteral("GlobalMasksReset"));
}

bool GuiMgrModel::isGlobalRadarTimeoutCurrent() const {
    return Timer::isCurrent(m_globalRadarTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onGlobalRadarTimeout() {
    logEventName("GlobalMasksRadarTimeout");
    // The text must be made before the set is cleared, or the message would name no radar.
    const QString radars = slotNumbers(m_globalPendingRadars);
    m_globalPendingRadars.clear();
    Log::getInstance().print(ERROR, UI, "%s: no global mask answer from radar(s) %s",
                             local(getId()).constData(), local(radars).constData());
    sendDialogToSelf(QStringLiteral("Radar Error"),
                     QStringLiteral("Failed to send global mask command to radar(s) ") + radars +
                         QLatin1Char('.'),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_ctrl->raise(QStringLiteral("GlobalMasksReset"));
}

void GuiMgrModel::onGlobalRadarDisconnected() {
    const int slot = indicatedRadarSlot();
    if (slot < 0) {
        return;
    }
    // A radar that is gone answers nothing; it takes the configuration when it connects again.
    if (m_globalPendingRadars.erase(static_cast<uint32_t>(slot)) > 0 && m_globalPendingRadars.empty()) {
        m_ctrl->raise(QStringLiteral("GlobalMasksReturnToIdle"));
    }
}

} // namespace kelda
