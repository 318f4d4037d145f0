// Live scan control: the operator's connect, start, stop and disconnect batches for the ticked radar
// slots, the per-slot indicators of the side panel, the checks on a connected radar, the recording
// backup and the free storage.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/GuiConnectError.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiMasterRecClicked.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiRadarClicked.h"
#include "events/GuiRadarConnRecoveredInd.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDataLostInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiScanError.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "events/GuiStartReq.h"
#include "events/GuiStopReq.h"
#include "models/radarinfo/RadarInfo.h"

#include <QLocale>
#include <QStorageInfo>

#include <cstdlib>

namespace kelda {

namespace {

// Ten seconds between two refreshes of the free storage text while the live tab is open.
constexpr int STORAGE_INFO_PERIOD_MS = 10000;
// A binary gigabyte, 1073741824 bytes. Being a double, it makes the divisions in
// refreshStorageInfo keep their fraction.
constexpr double BYTES_PER_GB = 1024.0 * 1024.0 * 1024.0;
// Smallest allowed distance between two channel numbers. Channels 4 and 7 differ by 3 and leave 5
// and 6 unused, which passes; 4 and 6 differ by 2 and bring the warning.
constexpr int MIN_CHANNEL_GAP = 3;
// Appended to the recording folder both for the configuration backup and for the radar information
// file, so the two must keep using the same constant to end up side by side.
const char* const BACKUP_SUBFOLDER = "/vidara_data";
const char* const CBIT_RESET_TEXT = "CBIT Status information not available.";

// The bytes are a temporary. A pointer from constData() lives only until the end of the full
// expression, so call this inside the print call and do not keep the pointer.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// Slots count from 0 in the code and from 1 for the operator: slot 0 is shown as "Radar 1".
QString radarName(uint32_t index) {
    return QStringLiteral("Radar ") + QString::number(index + 1);
}

} // namespace

// Reads the chart's current event as a T and checks its slot. After true, the index lies in
// 0..NUM_SLOTS-1, which is what lets the handlers cast it to unsigned and index the per-slot
// arrays without a check of their own. After false, the handler must return without using the
// event: it was either of another type or, with a warning logged, for a slot that does not exist.
template <typename T> bool GuiMgrModel::decodeSlot(T& event) {
    bool ok = false;
    event = Event::FromVariant<T>(scxmlEvent(), &ok);
    if (!ok) {
        return false;
    }
    if (event.getIndex() < 0 || event.getIndex() >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: %s for slot %d ignored", local(getId()).constData(),
                                 local(event.getName()).constData(), static_cast<int>(event.getIndex()));
        return false;
    }
    return true;
}

void GuiMgrModel::logEventName(const char* eventName) {
    Log::getInstance().print(TRACE, UI, "%s: %s", local(getId()).constData(), eventName);
}

// A radar whose data is lost still counts as connected. The range test comes first, so an index
// past the last slot gives false and never reaches the array.
bool GuiMgrModel::isConnected(uint32_t index) const {
    return index < NUM_SLOTS && (m_radarConnectionStatus[index] == CONNECTED_NORMAL ||
                                 m_radarConnectionStatus[index] == CONNECTED_DATA_LOST);
}

// Counts over every slot, ticked or not, because a radar may go on scanning after its box is
// cleared.
int GuiMgrModel::countScanning() const {
    int count = 0;
    for (IndicatorStatus status : m_radarScanStatus) {
        count += status == SCANNING ? 1 : 0;
    }
    return count;
}

// Only raises the event. The tick itself is stored in onRadarClicked, when the chart handles that
// event.
void GuiMgrModel::sendGuiRadarClicked(int index, bool state) {
    if (index < 0 || index >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: radar check box %d ignored", local(getId()).constData(),
                                 index);
        return;
    }
    GuiRadarClicked event(index, state);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiMasterRecClicked(bool state) {
    GuiMasterRecClicked event(state);
    m_ctrl->raise(event, true);
}

// Brings the view in line with the saved configuration. The radar buttons get a list of zero-based
// slots; master record is only signalled when it is on, so the view hears nothing when it is off.
void GuiMgrModel::enterLiveTab() {
    logState();
    const Config* config = Config::getInstance();
    QVariantList selected;
    // The configuration may list fewer or more radars than there are slots, so the smaller number
    // bounds the loop.
    for (int i = 0; i < std::min(static_cast<int>(config->radars.size()), NUM_SLOTS); ++i) {
        if (config->radars[i].general.selected) {
            selected << i;
        }
    }
    emit guiInitRadarButtons(selected);
    if (config->dataRecordEnable.masterRecord) {
        emit guiSetMasterRecord();
    }
    m_storageInfoTimer.start(STORAGE_INFO_PERIOD_MS, true, 0);
}

// With the batch timers stopped, a batch still waiting no longer times out. Its pending set is
// left as it is; sendRequests empties a set before using it again.
void GuiMgrModel::exitLiveTab() {
    m_storageInfoTimer.stop();
    m_connectBatchTimer.stop();
    m_scanBatchTimer.stop();
}

bool GuiMgrModel::isStorageInfoTimeoutCurrent() const {
    return Timer::isCurrent(m_storageInfoTimer.getId(), scxmlEvent());
}

// Connect and disconnect batches share this timer, so a match says that the timeout belongs to it
// but not which of the two batches ran out. That is settled by whether onConnectTimeout or
// onDisconnectTimeout is called.
bool GuiMgrModel::isConnectBatchTimeoutCurrent() const {
    return Timer::isCurrent(m_connectBatchTimer.getId(), scxmlEvent());
}

bool GuiMgrModel::isScanBatchTimeoutCurrent() const {
    return Timer::isCurrent(m_scanBatchTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onStorageInfoTimeout() {
    Log::getInstance().print(DEBUG, RADAR, "%s: %s", local(getId()).constData(), "StorageInfoTimeout");
    refreshStorageInfo();
}

void GuiMgrModel::onRecordingFolderUpdated() {
    logEventName("RecordingFolderUpdated");
    refreshStorageInfo();
}

// Shows the space available to this user and the total size of the volume holding the recording
// folder, in the number format of the default locale. With 53687091200 bytes available of
// 107374182400, an English locale gives "50.0 GB / 100 GB". "No Info" stays when the volume cannot
// be found or is not ready.
void GuiMgrModel::refreshStorageInfo() {
    const QStorageInfo storage(Config::getInstance()->dataRecordEnable.recordingFolder);
    QString text = QStringLiteral("No Info");
    if (storage.isValid() && storage.isReady()) {
        const QLocale locale;
        text = locale.toString(storage.bytesAvailable() / BYTES_PER_GB, 'f', 1) + QStringLiteral(" GB / ") +
               locale.toString(storage.bytesTotal() / BYTES_PER_GB, 'f', 0) + QStringLiteral(" GB");
    }
    emit updateStorageInfo(text);
}

void GuiMgrModel::refreshMasterRecordSwitch() {
    emit guiEnableMasterRecord(Config::getInstance()->dataRecordEnable.any(), true);
}

void GuiMgrModel::onRadarClicked() {
    GuiRadarClicked event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    // These ticks decide which slots the next batch goes to. A batch already sent keeps its own
    // pending set, so a click during the wait does not change whom it waits for.
    m_radarChkBoxState[index] = event.getState();
    applyDisplaySetting(DisplayTabConfigId::RADAR_SELECT, event.getState(), index);
    Log::getInstance().print(TRACE, UI, "%s: GuiRadarClicked[%d]", local(getId()).constData(),
                             event.getIndex());
}

void GuiMgrModel::onMasterRecClicked() {
    bool ok = false;
    const GuiMasterRecClicked event = Event::FromVariant<GuiMasterRecClicked>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    Log::getInstance().logEvent(TRACE, UI, getId(), event);
    applyDisplaySetting(DisplayTabConfigId::MASTER_RECORD, event.getState(), 0);
}

// A refusal is an answer too: it takes the slot off the connect batch, so one failed radar does
// not hold the batch until the timeout. The status is set directly, without the radarBtnIndicator
// signal of setConnectionStatus, and the view is told through displayConnectErrorMode instead.
void GuiMgrModel::onConnectError() {
    GuiConnectError event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    m_radarConnectionStatus[index] = FAIL;
    emit displayConnectErrorMode(event.getIndex());
    Log::getInstance().print(TRACE, UI, "%s: GuiConnectError[%d]", local(getId()).constData(),
                             event.getIndex());
    answered(Batch::Connect, index);
}

bool GuiMgrModel::anyRadarSelected() const {
    for (bool ticked : m_radarChkBoxState) {
        if (ticked) {
            return true;
        }
    }
    return false;
}

void GuiMgrModel::enterBtnDisconnected() {
    logState();
    emit displayDisconnectedMode();
    emit enablePlaybackTab();
    emit disableRecTimestamp();
    refreshMasterRecordSwitch();
    refreshStorageInfo();
}

void GuiMgrModel::exitBtnDisconnected() {
    logState();
    emit disablePlaybackTab();
}

void GuiMgrModel::enterBtnDisconnecting() {
    logState();
    emit displayConnectBtnClickedMode(false);
}

void GuiMgrModel::enterBtnConnected() {
    logState();
    emit displayConnectBtnClickedMode(true);
}

// Returns the member itself, not a copy, so callers change the real set. Stop leaves the switch to
// reach the final return, which gives every path a value.
std::set<uint32_t>& GuiMgrModel::pendingSet(Batch batch) {
    switch (batch) {
    case Batch::Connect:
        return m_pendingConnect;
    case Batch::Disconnect:
        return m_pendingDisconnect;
    case Batch::Start:
        return m_pendingStart;
    case Batch::Stop:
        break;
    }
    return m_pendingStop;
}

// Sends one request to each ticked slot and remembers those slots as pending. From there the batch
// ends in one of two ways: answered() removes the last slot, or the timer runs out and
// giveUpBatch() deals with those left.
void GuiMgrModel::sendRequests(Batch batch) {
    std::set<uint32_t>& pending = pendingSet(batch);
    // Slots left from an earlier batch of the same kind would otherwise be waited for although
    // nothing was sent to them this time.
    pending.clear();
    for (uint32_t i = 0; i < NUM_SLOTS; ++i) {
        if (!m_radarChkBoxState[i]) {
            continue;
        }
        // Noted before the request is raised, so that an answer always finds its slot in the set;
        // answered() ignores a slot that is not there.
        pending.insert(i);
        const auto slot = static_cast<int32_t>(i);
        switch (batch) {
        case Batch::Connect: {
            GuiConnectReq request(slot);
            m_ctrl->raise(request, true);
            break;
        }
        case Batch::Disconnect: {
            GuiDisconnectReq request(slot);
            m_ctrl->raise(request, true);
            break;
        }
        case Batch::Start: {
            GuiStartReq request(slot);
            m_ctrl->raise(request, true);
            break;
        }
        case Batch::Stop: {
            GuiStopReq request(slot);
            m_ctrl->raise(request, true);
            break;
        }
        }
    }
    // One timer serves connect and disconnect, the other start and stop. Sending a disconnect
    // batch therefore restarts the time limit of a connect batch still waiting.
    Timer& timer =
        (batch == Batch::Connect || batch == Batch::Disconnect) ? m_connectBatchTimer : m_scanBatchTimer;
    if (!pending.empty()) {
        timer.start(m_batchTimeoutMs, false, 0);
        return;
    }
    // Nobody to wait for: the batch is over at once.
    timer.stop();
    raiseBatchDone(batch);
}

// The chart's event that ends a batch; a connect batch ends with the radars' own indications.
void GuiMgrModel::raiseBatchDone(Batch batch) {
    switch (batch) {
    case Batch::Connect:
        break;
    case Batch::Disconnect:
        m_ctrl->raise(QStringLiteral("DisconnectDone"));
        break;
    case Batch::Start:
        m_ctrl->raise(QStringLiteral("AllStarted"));
        break;
    case Batch::Stop:
        m_ctrl->raise(QStringLiteral("AllStopped"));
        break;
    }
}

void GuiMgrModel::sendConnectRequests() {
    sendRequests(Batch::Connect);
    Log::getInstance().print(TRACE, UI, "%s: Sent GUI connect requests.", local(getId()).constData());
}

void GuiMgrModel::sendDisconnectRequests() {
    sendRequests(Batch::Disconnect);
    Log::getInstance().print(TRACE, UI, "%s: Sent disconnect requests.", local(getId()).constData());
}

void GuiMgrModel::sendStartRequests() {
    // onScanStarted collects the channels of this run anew. Without the clearing, a radar on
    // channel 5 started twice would be listed as 5 and 5, a gap of 0, and checkFrequencyChannels
    // would warn about a radar clashing with itself.
    m_freqChannels.clear();
    sendRequests(Batch::Start);
    Log::getInstance().print(TRACE, UI, "%s: Sent GUI start requests.", local(getId()).constData());
}

void GuiMgrModel::sendStopRequests() {
    sendRequests(Batch::Stop);
    Log::getInstance().print(TRACE, UI, "%s: Sent GUI stop requests.", local(getId()).constData());
}

// Takes one slot off a batch and ends the batch when none is left. With slots 0 and 2 pending, an
// answer from 0 leaves {2}, a second one from 0 changes nothing, and the answer from 2 stops the
// timer and raises the closing event. Handlers call this last, so their slot's state is up to date
// before that event is raised.
void GuiMgrModel::answered(Batch batch, uint32_t index) {
    std::set<uint32_t>& pending = pendingSet(batch);
    // A late or repeated answer finishes nothing.
    if (pending.erase(index) == 0 || !pending.empty()) {
        return;
    }
    switch (batch) {
    case Batch::Connect:
        m_connectBatchTimer.stop();
        break;
    case Batch::Disconnect:
        m_connectBatchTimer.stop();
        m_ctrl->raise(QStringLiteral("DisconnectDone"));
        break;
    case Batch::Start:
        m_scanBatchTimer.stop();
        m_ctrl->raise(QStringLiteral("AllStarted"));
        break;
    case Batch::Stop:
        m_scanBatchTimer.stop();
        m_ctrl->raise(QStringLiteral("AllStopped"));
        break;
    }
}

// Ends a batch whose time ran out. Only the slots still pending are marked as failed; those that
// answered keep the state their answer gave them. If the last answer came in just before the
// timeout, the set is empty and there is nothing to report.
void GuiMgrModel::giveUpBatch(Batch batch) {
    std::set<uint32_t>& pending = pendingSet(batch);
    if (pending.empty()) {
        return;
    }
    QStringList names;
    for (uint32_t index : pending) {
        names << radarName(index);
        switch (batch) {
        case Batch::Connect:
            m_radarConnectionStatus[index] = FAIL;
            emit displayConnectErrorMode(static_cast<int>(index));
            break;
        case Batch::Disconnect:
            // FAIL does not count as connected, so isConnected() is false for this slot from here
            // on, although the radar never confirmed the disconnect.
            m_radarConnectionStatus[index] = FAIL;
            emit radarBtnIndicator(static_cast<int>(index), FAIL);
            emit toolbarRadarStatusTextOn(static_cast<int>(index), false);
            clearRadarAlerts(index);
            break;
        case Batch::Start:
        case Batch::Stop:
            // The radar is still taken as connected, since only its scan request went unanswered,
            // so the scan picture falls back to connected and not to off when no slot scans.
            setScanStatus(index, FAIL, true);
            break;
        }
    }
    // Emptied before the closing event is raised. An answer that arrives after this finds no
    // pending slot in answered(), so the same batch cannot end twice.
    pending.clear();
    const char* what = batch == Batch::Connect      ? "connect"
                       : batch == Batch::Disconnect ? "disconnect"
                       : batch == Batch::Start      ? "start"
                                                    : "stop";
    Log::getInstance().print(WARN, UI, "%s: no answer to the %s request from %s", local(getId()).constData(),
                             what, local(names.join(QStringLiteral(", "))).constData());
    // One dialog covers all silent radars, for example "No answer from Radar 1, Radar 3 to the
    // start request."
    GuiMgrDialogReq dialog(QStringLiteral("Radar Not Responding"),
                           QStringLiteral("No answer from ") + names.join(QStringLiteral(", ")) +
                               QStringLiteral(" to the ") + QString::fromLatin1(what) +
                               QStringLiteral(" request."),
                           GuiMgrDialogReq::BUTTONS_OK);
    m_ctrl->raise(dialog, true);
    raiseBatchDone(batch);
}

void GuiMgrModel::onConnectTimeout() {
    giveUpBatch(Batch::Connect);
}

void GuiMgrModel::onDisconnectTimeout() {
    giveUpBatch(Batch::Disconnect);
}

void GuiMgrModel::onStartTimeout() {
    giveUpBatch(Batch::Start);
}

void GuiMgrModel::onStopTimeout() {
    giveUpBatch(Batch::Stop);
}

void GuiMgrModel::setConnectionStatus(uint32_t index, IndicatorStatus status) {
    m_radarConnectionStatus[index] = status;
    emit radarBtnIndicator(static_cast<int>(index), status);
}

// Sets one slot's indicator and then the scan picture shared by all slots. The status is stored
// first because countScanning() must see the new value. If two slots scan and one stops, the
// picture stays ACTIVE; when the second stops, `connected` chooses between CONNECTED and OFF.
// While any slot scans, `connected` has no effect.
void GuiMgrModel::setScanStatus(uint32_t index, IndicatorStatus status, bool connected) {
    if (index >= NUM_SLOTS) {
        return;
    }
    m_radarScanStatus[index] = status;
    emit scanIndicatorOn(static_cast<int>(index), status);
    emit scanImage(countScanning() != 0 ? ACTIVE : connected ? CONNECTED : OFF);
}

void GuiMgrModel::onDisconnectedWhileDisconnecting() {
    GuiRadarDisconnectedInd event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    setConnectionStatus(index, DISCONNECTED);
    setScanStatus(index, NOT_SCANNING, false);
    emit toolbarRadarStatusTextOn(event.getIndex(), false);
    clearRadarAlerts(index);
    answered(Batch::Disconnect, index);
}

// During a connect batch a disconnect indication also counts as the slot's answer, so the batch
// does not wait for a radar that has already gone. When no such batch is waiting, the call to
// answered() does nothing.
void GuiMgrModel::onDisconnectedWhileConnected() {
    GuiRadarDisconnectedInd event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    setConnectionStatus(index, DISCONNECTED);
    // A radar that is gone does not scan, whatever its last scan answer said.
    if (m_radarScanStatus[index] == SCANNING) {
        // This slot is already marked DISCONNECTED here, so the scan picture depends on whether a
        // radar is still reported as connected.
        setScanStatus(index, NOT_SCANNING, getAnyRadarIsConnected());
    }
    emit toolbarRadarStatusTextOn(event.getIndex(), false);
    clearRadarAlerts(index);
    answered(Batch::Connect, index);
}

void GuiMgrModel::onRadarConnected() {
    GuiRadarConnectedInd event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    setConnectionStatus(index, CONNECTED_NORMAL);
    emit enableConnectBtn();
    emit toolbarRadarStatusTextOn(event.getIndex(), true);
    // A radar may connect while others scan. The button must then go on offering stop, and the
    // scan picture must stay active, so both are touched only when nothing scans.
    if (countScanning() == 0) {
        emit enableStartBtn(true, START);
        emit scanImage(CONNECTED);
    }
    checkConnectedRadar(index);
    Log::getInstance().print(TRACE, UI, "%s: GuiRadarConnectedInd[%d]", local(getId()).constData(),
                             event.getIndex());
    answered(Batch::Connect, index);
}

// Compares what the radar reports with the configuration. It only warns: the slot stays connected
// whatever is found, and one radar can bring up two dialogs. Without radar information there is
// nothing to compare and the checks are skipped.
void GuiMgrModel::checkConnectedRadar(uint32_t index) {
    const std::shared_ptr<RadarInfo> info = radarInfo(index);
    if (!info) {
        return;
    }
    const Config* config = Config::getInstance();
    const QString number = QString::number(index + 1);
    auto warn = [this](const QString& title, const QString& message) {
        GuiMgrDialogReq dialog(title, message, GuiMgrDialogReq::BUTTONS_OK_ABORT);
        m_ctrl->raise(dialog, true);
    };
    // The two kinds of radar get different checks: these are asked for their production mode, all
    // others for an FPGA build equal to the configured one.
    if (isOrvelRadar(index)) {
        if (!info->m_productionMode) {
            warn(QStringLiteral("Production Mode Warning"),
                 QStringLiteral("Radar ") + number + QStringLiteral(" is in pre-production mode"));
        }
    } else if (RadarInfo::fpgaBuildFromConfig(config->fpgaVersion) != info->fpgaBuild()) {
        warn(QStringLiteral("FPGA Version Error"), QStringLiteral("FPGA version mismatch between radar ") +
                                                       number + QStringLiteral(" and UI configuration."));
    }
    // A slot beyond the configured radars has no product mode to compare with; the range test also
    // keeps the list from being read past its end.
    if (index < static_cast<uint32_t>(config->radars.size()) &&
        productModeIdToInt8(config->radars[static_cast<int>(index)].general.productMode) !=
            info->productModeId()) {
        warn(QStringLiteral("Product Mode Error"), QStringLiteral("Product mode mismatch between radar ") +
                                                       number + QStringLiteral(" and UI configuration."));
    }
}

void GuiMgrModel::onConnRecovered() {
    GuiRadarConnRecoveredInd event;
    if (!decodeSlot(event)) {
        return;
    }
    setConnectionStatus(static_cast<uint32_t>(event.getIndex()), CONNECTED_NORMAL);
    Log::getInstance().print(TRACE, UI, "%s: GuiRadarConnRecoveredInd[%d]", local(getId()).constData(),
                             event.getIndex());
}

// No start batch is waiting in this state, so the error only changes the indicator.
// onScanErrorWhileStarting does the same and also counts it as the slot's answer.
void GuiMgrModel::onScanErrorWhileConnected() {
    GuiScanError event;
    if (!decodeSlot(event)) {
        return;
    }
    setScanStatus(static_cast<uint32_t>(event.getIndex()), FAIL, true);
    Log::getInstance().print(TRACE, UI, "%s: GuiScanError[%d]", local(getId()).constData(), event.getIndex());
}

void GuiMgrModel::onDataLost() {
    GuiRadarDataLostInd event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    Log::getInstance().print(WARN, UI, "%s: GuiRadarDataLostInd[%d] error=%d", local(getId()).constData(),
                             event.getIndex(), event.getDataLost() ? 1 : 0);
    // The indication works both ways. Its all-clear restores only a slot that is marked as having
    // lost data; a slot that has meanwhile failed or disconnected must not be turned back into a
    // connected one.
    if (event.getDataLost()) {
        setConnectionStatus(index, CONNECTED_DATA_LOST);
    } else if (m_radarConnectionStatus[index] == CONNECTED_DATA_LOST) {
        setConnectionStatus(index, CONNECTED_NORMAL);
    }
}

void GuiMgrModel::onScanStarted() {
    GuiScanStartedInd event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    setScanStatus(index, SCANNING, true);
    const Config* config = Config::getInstance();
    // Channels are collected only for real radars of this kind; in simulation or monitor mode the
    // list stays empty and no channel warning can appear.
    if (isOrvelRadar(index) && !config->application.radarSim && !config->application.radarMon) {
        m_freqChannels.push_back(config->radars[static_cast<int>(index)].channel.freqChannel);
    }
    Log::getInstance().print(TRACE, UI, "%s: GuiScanStartedInd[%d]", local(getId()).constData(),
                             event.getIndex());
    // Comes after the channel is stored, because the last answer raises AllStarted and the check
    // of the channels needs the full list.
    answered(Batch::Start, index);
}

// A failed start also completes the slot's part in the batch. AllStarted therefore means that
// every radar has answered or been given up, not that every radar scans.
void GuiMgrModel::onScanErrorWhileStarting() {
    GuiScanError event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    setScanStatus(index, FAIL, true);
    Log::getInstance().print(TRACE, UI, "%s: GuiScanError[%d]", local(getId()).constData(), event.getIndex());
    answered(Batch::Start, index);
}

void GuiMgrModel::onScanStopped() {
    GuiScanStoppedInd event;
    if (!decodeSlot(event)) {
        return;
    }
    const auto index = static_cast<uint32_t>(event.getIndex());
    setScanStatus(index, NOT_SCANNING, true);
    Log::getInstance().print(TRACE, UI, "%s: GuiScanStoppedInd[%d]", local(getId()).constData(),
                             event.getIndex());
    answered(Batch::Stop, index);
}

// Keeps the indicator true to the radar when its answer comes outside a start batch. It does not
// call answered() and adds no frequency channel.
void GuiMgrModel::onLateScanStarted() {
    GuiScanStartedInd event;
    if (decodeSlot(event)) {
        setScanStatus(static_cast<uint32_t>(event.getIndex()), SCANNING, true);
        Log::getInstance().print(TRACE, UI, "%s: GuiScanStartedInd[%d]", local(getId()).constData(),
                                 event.getIndex());
    }
}

void GuiMgrModel::onLateScanStopped() {
    GuiScanStoppedInd event;
    if (decodeSlot(event)) {
        setScanStatus(static_cast<uint32_t>(event.getIndex()), NOT_SCANNING, true);
        Log::getInstance().print(TRACE, UI, "%s: GuiScanStoppedInd[%d]", local(getId()).constData(),
                                 event.getIndex());
    }
}

// Undoes what enterBtnStarted set up: the time stamp goes, the master record switch is refreshed,
// and the button offers start again.
void GuiMgrModel::onAllStopped() {
    emit disableRecTimestamp();
    refreshMasterRecordSwitch();
    refreshStorageInfo();
    emit enableStartBtn(true, START);
}

void GuiMgrModel::enterBtnStarted() {
    logState();
    emit enableStartBtn(true, STOP);
    emit resetStatusTab(QString::fromLatin1(CBIT_RESET_TEXT));
    // Keeps the master record switch disabled while scanning, so the choice to record, read a few
    // lines below, is not changed from the view during the run.
    emit guiEnableMasterRecord(false, false);
    checkFrequencyChannels();
    if (recordingEnabled()) {
        backupRecording();
    }
}

void GuiMgrModel::exitBtnStarted() {
    emit enableStartBtn(false, STOP);
    // A backup reply that arrives after the scan has ended is then dropped by onBackupRsp, so no
    // time stamp appears for a recording that is over.
    m_backupPending = false;
    for (uint32_t i = 0; i < NUM_SLOTS; ++i) {
        // Lost data is a state of the running scan, so these slots return to plain connected.
        // Failed and disconnected slots are left alone.
        if (m_radarConnectionStatus[i] == CONNECTED_DATA_LOST) {
            setConnectionStatus(i, CONNECTED_NORMAL);
        }
    }
}

// Compares each pair once and stops at the first that is too close, so the operator sees one
// warning however many pairs clash. For channels 2, 8 and 10 the gaps are 6, 8 and 2, and the last
// one warns. With fewer than two channels no pair exists.
void GuiMgrModel::checkFrequencyChannels() {
    for (size_t i = 0; i < m_freqChannels.size(); ++i) {
        for (size_t j = i + 1; j < m_freqChannels.size(); ++j) {
            if (std::abs(m_freqChannels[i] - m_freqChannels[j]) < MIN_CHANNEL_GAP) {
                GuiMgrDialogReq dialog(
                    QStringLiteral("Frequency Channelization Warning"),
                    QStringLiteral("Two or more Brenvo radars have close frequency channels.\n"
                                   "It is recommended to have two or more unused frequency channels\n"
                                   "between each used fequency channel for proper frequency channelization."),
                    GuiMgrDialogReq::BUTTONS_OK);
                m_ctrl->raise(dialog, true);
                return;
            }
        }
    }
}

// The master switch alone is not enough: any() must hold for the recording settings too, or no
// backup is made.
bool GuiMgrModel::recordingEnabled() const {
    const DataRecordConfig& record = Config::getInstance()->dataRecordEnable;
    return record.masterRecord && record.any();
}

void GuiMgrModel::backupRecording() {
    // The serial numbers below go into this copy, which is what gets backed up; the configuration
    // in use stays unchanged.
    auto copy = std::make_shared<Config>(*Config::getInstance());
    for (uint32_t i = 0; i < NUM_SLOTS && i < static_cast<uint32_t>(copy->radars.size()); ++i) {
        if (isConnected(i)) {
            const std::shared_ptr<RadarInfo> info = radarInfo(i);
            // A connected radar's own serial number replaces the configured one. If its
            // information is missing, the number is left empty, so the backup does not name a
            // radar that may not be the one connected. Slots without a connection keep their
            // configured number.
            copy->radars[static_cast<int>(i)].general.serialNumber = info ? info->m_serialNumber : QString();
        }
    }
    ConfigMgrBackupReq request(copy,
                               copy->dataRecordEnable.recordingFolder + QLatin1String(BACKUP_SUBFOLDER));
    m_ctrl->send(request, QStringLiteral("ConfigMgr"), quint32(0));
    // Kept here too: any later request to the configuration manager replaces its entry in the sequence map.
    m_backupSeq = request.getSeq();
    m_backupPending = true;
}

void GuiMgrModel::onBackupRsp() {
    bool ok = false;
    const ConfigMgrBackupRsp response = Event::FromVariant<ConfigMgrBackupRsp>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    // With two requests sent as 41 and 42, the late reply to 41 is dropped and only 42 is
    // accepted. Clearing the flag below also turns away a repeated reply.
    if (!m_backupPending || response.getSeq() != m_backupSeq) {
        Log::getInstance().print(WARN, UI, "%s: ConfigMgrBackupRsp (seq=%u) is not the awaited one, dropped",
                                 local(getId()).constData(), response.getSeq());
        return;
    }
    m_backupPending = false;
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    // The status is not examined: the configuration manager tells a failed backup itself, and the recording
    // runs all the same, so its radar information and time stamp go with it under the text returned.
    std::array<std::shared_ptr<RadarInfo>, RadarInfo::NUM_SLOTS> infos;
    // Slots that are not connected stay null in the array, so the position in it is always the
    // slot number.
    for (uint32_t i = 0; i < NUM_SLOTS; ++i) {
        if (isConnected(i)) {
            infos[i] = radarInfo(i);
        }
    }
    const QString folder =
        Config::getInstance()->dataRecordEnable.recordingFolder + QLatin1String(BACKUP_SUBFOLDER);
    if (!RadarInfo::saveRadarInfoFile(infos, folder, response.getTimestamp())) {
        GuiMgrDialogReq dialog(QStringLiteral("Recording Error"),
                               QStringLiteral("Failed to save the radar information file to\n") + folder,
                               GuiMgrDialogReq::BUTTONS_OK);
        m_ctrl->raise(dialog, true);
    }
    // Shown even when the radar information could not be saved, since that failure does not stop
    // the recording.
    emit displayRecTimestamp(response.getTimestamp());
}

void GuiMgrModel::enterSidebarOpened() {
    logState();
    emit openSidebar();
}

void GuiMgrModel::enterSidebarClosed() {
    logState();
    emit closeSidebar();
}

void GuiMgrModel::enterEngPanelOpened() {
    logState();
    emit openEngPanel();
}

void GuiMgrModel::enterEngPanelClosed() {
    logState();
    emit closeEngPanel();
}

} // namespace kelda
