// The toolbar: its clock and the alert window that merges the four slots' alerts.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "events/GuiAlertUpdateInd.h"
#include "events/GuiToolbarShowTimeReq.h"

namespace kelda {

namespace {

constexpr int CLOCK_PERIOD_MS = 100;
constexpr int64_t MS_PER_SECOND = 1000;

// The returned array is a temporary that lives to the end of the full expression, so its
// constData() stays valid throughout the print call it is passed to.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// The entries in slot order, one line each; empty entries leave no blank line.
template <typename Texts> QString joinLines(const Texts& texts) {
    QString joined;
    for (const QString& text : texts) {
        // The break goes in front of a non-empty entry once some text stands before it: "", "A",
        // "", "B" gives A and B on two lines.
        if (!joined.isEmpty() && !text.isEmpty()) {
            joined += QLatin1Char('\n');
        }
        joined += text;
    }
    return joined;
}

} // namespace

void GuiMgrModel::enterToolbar() {
    logState();
    // Day 0 never matches a real time, so the first tick always shows the clock.
    m_lastClockTime = Timestamp(0, m_lastClockTime.getMsOfDay());
    m_timeOfDayTimer.start(CLOCK_PERIOD_MS, true, 0);
}

void GuiMgrModel::exitToolbar() {
    m_timeOfDayTimer.stop();
}

bool GuiMgrModel::isTimeOfDayTimeoutCurrent() const {
    return Timer::isCurrent(m_timeOfDayTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onClockTick() {
    const Timestamp now(m_clock());
    // The timer fires ten times a second; the text changes once a second.
    if (now.getTotalMs() / MS_PER_SECOND == m_lastClockTime.getTotalMs() / MS_PER_SECOND) {
        // Integer division compares whole seconds: after 12300 ms a tick at 12900 ms still gives
        // 12 and is dropped, one at 13000 ms gives 13 and is shown.
        return;
    }
    m_lastClockTime = now;
    emit updateClock(now.toIsoString());
}

// Unlike enterToolbar this leaves m_lastClockTime alone, so the next text comes with the first
// tick in another second than the one last shown.
void GuiMgrModel::onCurrTimeEnable() {
    logEventName("GuiToolbarCurrTimeEnableReq");
    m_timeOfDayTimer.start(CLOCK_PERIOD_MS, true, 0);
}

void GuiMgrModel::onCurrTimeDisable() {
    logEventName("GuiToolbarCurrTimeDisableReq");
    m_timeOfDayTimer.stop();
}

void GuiMgrModel::onShowTimeReq() {
    bool ok = false;
    const GuiToolbarShowTimeReq request = Event::FromVariant<GuiToolbarShowTimeReq>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    logEventName("GuiToolbarShowTimeReq");
    emit updateClock(request.getTime().toIsoString());
}

void GuiMgrModel::onAlertUpdateInd() {
    bool ok = false;
    const GuiAlertUpdateInd update = Event::FromVariant<GuiAlertUpdateInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    Log::getInstance().print(DEBUG, UI, "%s: GuiAlertUpdateInd[%d]", local(getId()).constData(),
                             update.getIndex());
    if (update.getIndex() < 0 || update.getIndex() >= NUM_SLOTS) {
        return;
    }
    mergeRadarAlerts(static_cast<uint32_t>(update.getIndex()), update.getFault(), update.getErrors(),
                     update.getWarnings());
}

void GuiMgrModel::mergeRadarAlerts(uint32_t radarIdx, bool fault, const QString& errors,
                                   const QString& warnings) {
    if (radarIdx >= NUM_SLOTS) {
        return;
    }
    // Must be worked out before this slot's texts are overwritten, or the new alert itself would
    // count as an earlier one.
    bool hadAlert = false;
    for (uint32_t i = 0; i < NUM_SLOTS; ++i) {
        hadAlert = hadAlert || !m_radarErrors[i].isEmpty() || !m_radarWarnings[i].isEmpty();
    }
    // True only when the slots go from no text to some: a warning from slot 2 opens the window if
    // the four were empty, and an error from slot 0 after that just updates it. A fault flag
    // without text does not open it.
    const bool openWindow = !hadAlert && (!errors.isEmpty() || !warnings.isEmpty());
    m_radarErrors[radarIdx] = errors;
    m_radarWarnings[radarIdx] = warnings;
    m_radarFaults[radarIdx] = fault;
    emitAlerts(openWindow);
}

// Passes false so that removing one slot's alerts cannot open the window; the texts of the other
// slots are sent again without this one's.
void GuiMgrModel::clearRadarAlerts(uint32_t radarIdx) {
    if (radarIdx >= NUM_SLOTS) {
        return;
    }
    m_radarErrors[radarIdx].clear();
    m_radarWarnings[radarIdx].clear();
    m_radarFaults[radarIdx] = false;
    emitAlerts(false);
}

void GuiMgrModel::emitAlerts(bool openWindow) {
    const QString errors = joinLines(m_radarErrors);
    const QString warnings = joinLines(m_radarWarnings);
    if (!errors.isEmpty() || !warnings.isEmpty()) {
        bool fault = false;
        for (bool slotFault : m_radarFaults) {
            fault = fault || slotFault;
        }
        // A fault outranks errors, and errors outrank warnings: a warning in slot 1 and an error
        // in slot 3, with no fault, give SYS_ERR.
        const AlertWindowTitle title = fault ? SYS_FAULT : !errors.isEmpty() ? SYS_ERR : SYS_WARN;
        emit updateAlertInfoDialog(openWindow, title, errors, warnings);
        m_alertActive = true;
    } else if (m_alertActive) {
        // m_alertActive makes this a single notice: further empty updates emit nothing until an
        // alert has been shown again.
        emit updateAlertInfoDialog(openWindow, NO_ALERT, QString(), QString());
        m_alertActive = false;
    }
}

} // namespace kelda
