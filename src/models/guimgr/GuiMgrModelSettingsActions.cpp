// The settings window's actions: the additional-commands editor, radar script generation, the position
// from a GPS source, pitch and roll from a radar's sensor, and the recording folder.

#include "common/Log.h"
#include "common/Timer.h"
#include "config/Config.h"
#include "events/GuiAddCmdsCloneInd.h"
#include "events/GuiAddCmdsCloseInd.h"
#include "events/GuiAddCmdsEditClicked.h"
#include "events/GuiAddCmdsRadarTabInd.h"
#include "events/GuiAddCmdsSaveInd.h"
#include "events/GuiGetGpsDataReq.h"
#include "events/GuiGpsDataInd.h"
#include "events/GuiImuDataInd.h"
#include "events/GuiImuStartCollectReq.h"
#include "events/GuiImuStopCollectReq.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiMgrFileSelectedInd.h"
#include "events/GuiSettingsGenerateBtnClicked.h"
#include "events/GuiSettingsSyncGpsBtnClicked.h"
#include "events/GuiSettingsSyncImuBtnClicked.h"
#include "events/PlatformMgrCoordReq.h"
#include "events/PlatformMgrCoordRsp.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "models/guimgr/GuiMgrModel.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kelda {

namespace {

// Degrees are stored as float. Between 128 and 256 neighbouring floats lie about 1.5e-5 apart, so
// rounding moves a value by at most about 7.6e-6. That stays under this tolerance, so a longitude
// of up to 180 that is read again unchanged does not count as an edit.
constexpr double SYNC_TOLERANCE = 1e-5;
// Both limits are in degrees and apply to either sign. imuWithinLimits tests against them and
// imuWarningText prints them, so a change here reaches the check and the message together.
constexpr float PITCH_LIMIT = 30.0f;
constexpr float ROLL_LIMIT = 5.0f;
// Serves both as the address of the coordinate request and as the sender that isCoordRsp expects
// in the answer.
const char* const PLATFORM_MGR = "PlatformMgr";

// The result is a temporary, so constData() on it is valid only until the end of the full
// expression. Use it inside the print call and do not keep the pointer.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// The slot of one of the settings table's button events, or -1 for another event or a slot outside 0..3.
int buttonSlot(const QScxmlEvent& scxml) {
    // ok starts false and only a successful decode sets it, so an event with none of the four
    // names falls through to -1 without a branch of its own.
    const QString name = scxml.name();
    bool ok = false;
    int32_t index = -1;
    if (name == QLatin1String("GuiAddCmdsEditClicked")) {
        index = Event::FromVariant<GuiAddCmdsEditClicked>(scxml, &ok).getIndex();
    } else if (name == QLatin1String("GuiSettingsGenerateBtnClicked")) {
        index = Event::FromVariant<GuiSettingsGenerateBtnClicked>(scxml, &ok).getIndex();
    } else if (name == QLatin1String("GuiSettingsSyncGpsBtnClicked")) {
        index = Event::FromVariant<GuiSettingsSyncGpsBtnClicked>(scxml, &ok).getIndex();
    } else if (name == QLatin1String("GuiSettingsSyncImuBtnClicked")) {
        index = Event::FromVariant<GuiSettingsSyncImuBtnClicked>(scxml, &ok).getIndex();
    }
    return ok && index >= 0 && index < GuiMgrModel::NUM_SLOTS ? index : -1;
}

// Every line of the editor's text is one command; a line break typed or pasted in any convention ends a
// line, so no command carries a carriage return to the radar.
QStringList commandLines(const QString& text) {
    // Splitting an empty string would give a list with one empty command. An emptied editor has to
    // mean no commands at all.
    if (text.isEmpty()) {
        return {};
    }
    // The two-character break comes first in the pattern, so "a\r\nb" gives two commands. With the
    // single characters first it would give three, the middle one empty. A trailing break still
    // counts: "a\n" gives "a" and an empty command.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

// The commands may carry the radars' passwords: the log gets their count, never their text.
void logCommandText(const char* what, const QString& text) {
    Log::getInstance().print(DEBUG, UI, "------ printing %s text: \n[%d lines, not shown]", what,
                             static_cast<int>(commandLines(text).size()));
}

} // namespace

// Guard for the table's button events. The click handlers store the result of buttonSlot without
// checking it, and the editor later uses it as an array index, so a click has to pass here first
// or -1 would become an index.
bool GuiMgrModel::isSettingsSlotEvent() const {
    return buttonSlot(scxmlEvent()) >= 0;
}

// ---- additional commands -----------------------------------------------------------------------

void GuiMgrModel::sendGuiAddCmdsTabClicked(QString prevText, int radarIndex) {
    // Carries the text of the tab being left together with the index of the tab to show. The state
    // machine decides who handles it: onAddCmdsTabEdit keeps the text, onAddCmdsTabConnected
    // ignores it.
    GuiAddCmdsRadarTabInd event(prevText, radarIndex);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendAddCmdsSaveText(QString text) {
    logCommandText("save", text);
    GuiAddCmdsSaveInd event(text);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendAddCmdsCloneText(QString text) {
    logCommandText("sync", text);
    GuiAddCmdsCloneInd event(text);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiAddCmdsCloseClicked(QString text) {
    GuiAddCmdsCloseInd event(text);
    m_ctrl->raise(event, true);
}

// Refills the editor's texts from the staging copy, dropping whatever was typed since. A slot
// without a radar, or a missing staging copy, gives an empty text. Joining with a line feed is the
// reverse of commandLines: the commands "a" and "b" become "a\nb" and split back into the same
// two.
void GuiMgrModel::loadAddCmdsText() {
    for (int i = 0; i < NUM_SLOTS; ++i) {
        const bool present = m_stagingConfig && i < m_stagingConfig->radars.size();
        m_addCmdsText[static_cast<size_t>(i)] =
            present ? m_stagingConfig->radars[i].additionalCmds.join(QLatin1Char('\n')) : QString();
    }
}

// Moves the editor's texts into the staging copy, all radars or none. It returns false when there
// is no staging copy or when one text has too many lines, and has changed nothing in either case.
bool GuiMgrModel::storeAddCmdsText() {
    if (!m_stagingConfig) {
        return false;
    }
    Config& staged = *m_stagingConfig;
    // Texts of slots beyond the configured radars are neither checked nor stored. With two radars,
    // whatever onAddCmdsClone put into slots 2 and 3 is ignored here.
    const int count = std::min(static_cast<int>(staged.radars.size()), static_cast<int>(NUM_SLOTS));
    std::array<QStringList, NUM_SLOTS> lines;
    // Every radar's text is checked before any is stored: a refused save leaves the staging copy as it was.
    for (int i = 0; i < count; ++i) {
        lines[static_cast<size_t>(i)] = commandLines(m_addCmdsText[static_cast<size_t>(i)]);
        // The limit itself is already refused, so the largest accepted count is one less, which is
        // the number the log message gives. Blank lines count as commands too.
        if (lines[static_cast<size_t>(i)].size() >= RadarConfig::ADDITIONAL_CMDS_LIMIT) {
            Log::getInstance().print(WARN, UI, "%s: radar %d has %d additional commands, at most %d are kept",
                                     local(getId()).constData(), i + 1,
                                     static_cast<int>(lines[static_cast<size_t>(i)].size()),
                                     RadarConfig::ADDITIONAL_CMDS_LIMIT - 1);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        staged.radars[i].additionalCmds = lines[static_cast<size_t>(i)];
    }
    return true;
}

void GuiMgrModel::onAddCmdsEditClicked() {
    logSettingsButton("GuiAddCmdsEditClicked");
    m_addCmdsTabIdx = buttonSlot(scxmlEvent());
}

// Opens the editor on the slot that onAddCmdsEditClicked stored. The texts are loaded before the
// display signal, because that signal carries the text of the chosen tab, and the modified flag
// starts clear so that closing at once asks nothing.
void GuiMgrModel::enterAddCmdsEdit() {
    logState();
    m_addCmdsOpen = true;
    emit displayAddCmdsDialog();
    m_addCmdsModified = false;
    loadAddCmdsText();
    emit updateAddCmdsDisplay(m_addCmdsTabIdx, m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)]);
}

// Raises one of two internal events, so the state chart makes the choice: one connected radar is
// enough to open the editor in its connected mode, where a tab change does not take over typed
// text.
void GuiMgrModel::chooseAddCmdsMode() {
    logState();
    m_ctrl->raise(getAnyRadarIsConnected() ? QStringLiteral("initialTransitionAddCmdsConnected")
                                           : QStringLiteral("initialTransitionAddCmdsEdit"));
}

// However the editor's state is left (its own Close, or the window's Close from any of its states), the
// editor goes with it.
void GuiMgrModel::exitAddCmdsEdit() {
    m_addCmdsOpen = false;
    m_addCmdsModified = false;
    emit closeAddCmdsDialog();
    // The tooltip takes the text of the tab shown last, straight from m_addCmdsText. A path that
    // discards edits therefore has to reload the texts before this runs, as onAddCmdsCancelYes
    // does.
    emit updateAddCmdsToolTip(m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)]);
    m_configTableModel->refresh();
}

// Keeps the text of the tab being left, then shows the next one. Going from tab 0 to tab 2 stores
// the event's text in slot 0, sets the index to 2 and displays slot 2. The order matters: with the
// index moved first, the text would land in the wrong radar's slot.
void GuiMgrModel::onAddCmdsTabEdit() {
    Log::getInstance().print(TRACE, UI, "%s: GuiAddCmdsRadarTabInd", local(getId()).constData());
    bool ok = false;
    const GuiAddCmdsRadarTabInd event = Event::FromVariant<GuiAddCmdsRadarTabInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    QString& shown = m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)];
    if (event.getText() != shown) {
        shown = event.getText();
        m_addCmdsModified = true;
    }
    const int next = event.getRadarIndex();
    // An index outside the slots leaves the current tab in place, but the text taken over above is
    // kept.
    if (next < 0 || next >= NUM_SLOTS) {
        return;
    }
    m_addCmdsTabIdx = next;
    emit updateAddCmdsDisplay(next, m_addCmdsText[static_cast<size_t>(next)]);
}

// Only switches the view. The event's text is not compared or stored, so m_addCmdsText and the
// modified flag stay as they are while a radar is connected.
void GuiMgrModel::onAddCmdsTabConnected() {
    Log::getInstance().print(TRACE, UI, "%s: GuiAddCmdsRadarTabInd", local(getId()).constData());
    bool ok = false;
    const GuiAddCmdsRadarTabInd event = Event::FromVariant<GuiAddCmdsRadarTabInd>(scxmlEvent(), &ok);
    const int next = event.getRadarIndex();
    if (!ok || next < 0 || next >= NUM_SLOTS) {
        return;
    }
    m_addCmdsTabIdx = next;
    emit updateAddCmdsDisplay(next, m_addCmdsText[static_cast<size_t>(next)]);
}

void GuiMgrModel::onAddCmdsClone() {
    Log::getInstance().print(TRACE, UI, "%s: GuiAddCmdsCloneInd", local(getId()).constData());
    bool ok = false;
    const GuiAddCmdsCloneInd event = Event::FromVariant<GuiAddCmdsCloneInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    // Every slot gets the text, the shown one included, so no separate step is needed for the
    // current tab. Nothing reaches the staging copy until the texts are saved.
    m_addCmdsText.fill(event.getText());
    m_addCmdsModified = true;
}

void GuiMgrModel::onAddCmdsClear() {
    Log::getInstance().print(TRACE, UI, "%s: AddCmdsClearInd", local(getId()).constData());
    m_addCmdsText.fill(QString());
    m_addCmdsModified = true;
}

// Text typed in the shown tab since the last tab change is known only from this event. It is
// compared, not stored: the flag alone decides whether enterAddCmdsClose asks, and the answer yes
// reloads the texts anyway.
void GuiMgrModel::onAddCmdsCloseEdit() {
    Log::getInstance().print(TRACE, UI, "%s: GuiAddCmdsCloseInd", local(getId()).constData());
    const GuiAddCmdsCloseInd event = Event::FromVariant<GuiAddCmdsCloseInd>(scxmlEvent());
    if (event.getText() != m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)]) {
        m_addCmdsModified = true;
    }
}

// Takes over the shown tab's text only, since the other tabs were stored when they were left.
// Checking the line counts and writing the staging copy follow in enterAddCmdsConfig.
void GuiMgrModel::onAddCmdsSave() {
    Log::getInstance().print(TRACE, UI, "%s: GuiAddCmdsSaveInd", local(getId()).constData());
    bool ok = false;
    const GuiAddCmdsSaveInd event = Event::FromVariant<GuiAddCmdsSaveInd>(scxmlEvent(), &ok);
    QString& shown = m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)];
    if (ok && event.getText() != shown) {
        shown = event.getText();
        m_addCmdsModified = true;
    }
}

// Asks before dropping edits. With nothing modified there is no question to answer, so the event
// that ends the editor is raised at once.
void GuiMgrModel::enterAddCmdsClose() {
    logState();
    if (m_addCmdsModified) {
        emit settingsDialog(
            QStringLiteral("Changes"),
            QStringLiteral("Additional Commands have been changed, are you sure you want to cancel?"),
            0x14000);
    } else {
        m_ctrl->raise(QStringLiteral("AddCmdsDone"));
    }
}

void GuiMgrModel::onAddCmdsCancelYes() {
    Log::getInstance().print(TRACE, UI, "%s: SettingsCancelYes", local(getId()).constData());
    // The reload discards the edits and must come before AddCmdsDone, because exitAddCmdsEdit
    // builds its tooltip from these texts.
    loadAddCmdsText();
    m_addCmdsModified = false;
    m_ctrl->raise(QStringLiteral("AddCmdsDone"));
}

// Tries to store the texts. Success raises AddCmdsConfigDone, which leads to onAddCmdsConfigDone;
// a refusal shows a warning and raises nothing, with the typed texts still in m_addCmdsText for
// correction.
void GuiMgrModel::enterAddCmdsConfig() {
    logState();
    emit settingsAddCmdsDisable();
    if (storeAddCmdsText()) {
        m_ctrl->raise(QStringLiteral("AddCmdsConfigDone"));
    } else {
        emit settingsDialog(QStringLiteral("Warning"),
                            QStringLiteral("Exceeded number of Additional Commands. Please try again."),
                            GuiMgrDialogReq::BUTTONS_OK);
    }
}

// Runs once the staging copy holds the texts. The settings flag it sets also makes
// enterGenerateScript refuse until the settings are saved.
void GuiMgrModel::onAddCmdsConfigDone() {
    Log::getInstance().print(TRACE, UI, "%s: AddCmdsConfigDone ", local(getId()).constData());
    m_addCmdsModified = false;
    // Stored texts are an edit of the staging copy: the window's Close asks before dropping them.
    m_settingsModified = true;
    // The window shows what was stored: line ends of another convention come back as plain breaks.
    loadAddCmdsText();
    emit updateAddCmdsDisplay(m_addCmdsTabIdx, m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)]);
}

// ---- script generation -------------------------------------------------------------------------

void GuiMgrModel::onGenerateClicked() {
    logSettingsButton("GuiSettingsGenerateBtnClicked");
    m_genScriptRadarIdx = buttonSlot(scxmlEvent());
}

void GuiMgrModel::enterGenerateScript() {
    logState();
    // Forgets the generation awaited by an earlier visit. Its entry in m_genScriptPending stays,
    // so its answer is still accepted but is then reported through the main window.
    m_genScriptAwaited.reset();
    // The request sent later carries only a file path, so edits that exist just in the staging
    // copy would not travel with it. They have to be saved first.
    if (m_settingsModified) {
        emit settingsDialog(
            QStringLiteral("Changes"),
            QStringLiteral("Config changes have been made, please save before generating script."),
            GuiMgrDialogReq::BUTTONS_OK);
        return;
    }
    emit openFileDialog(GENERATE, dialogFolderUrl(Config::getInstance()->application.radarConfigPath));
}

void GuiMgrModel::onGenerateFileSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    bool ok = false;
    const GuiMgrFileSelectedInd selected = Event::FromVariant<GuiMgrFileSelectedInd>(scxmlEvent(), &ok);
    // The state is also entered with unsaved changes, when only the warning is shown and no file
    // dialog is opened. A selection arriving then must not start a generation.
    if (!ok || m_settingsModified) {
        return;
    }
    const uint32_t slot = static_cast<uint32_t>(m_genScriptRadarIdx);
    // The slot number is part of the manager's name: slot 2 is served by "RadarOrvMgr2" if it is a
    // Brenvo and by "RadarMgr2" otherwise. The same string is kept to check who answers.
    const QString receiver =
        QString::fromLatin1(slotIsBrenvo(slot) ? "RadarOrvMgr" : "RadarMgr") + QString::number(slot);
    RadarMgrGenScriptReq request(selected.getFilePath());
    const uint32_t seq = m_ctrl->getSequenceMap().nextSeq();
    // Kept until answered: a generation outlives the window's Close, and its outcome is still told.
    m_genScriptPending[seq] = receiver;
    m_genScriptAwaited = seq;
    m_ctrl->send(request, receiver, m_ctrl->getName(), seq);
}

// Accepts an answer only if its sequence number is pending and it comes from the manager that was
// asked. The lookup uses find, so an unknown number does not add an entry to the map.
bool GuiMgrModel::isGenScriptRsp() const {
    bool ok = false;
    const RadarMgrGenScriptRsp response = Event::FromVariant<RadarMgrGenScriptRsp>(scxmlEvent(), &ok);
    if (!ok) {
        return false;
    }
    const auto pending = m_genScriptPending.find(response.getSeq());
    return pending != m_genScriptPending.end() && response.getSender() == pending->second;
}

void GuiMgrModel::onGenScriptRsp() {
    const RadarMgrGenScriptRsp response = Event::FromVariant<RadarMgrGenScriptRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    // Erased whatever the outcome, so a second answer with the same number no longer passes
    // isGenScriptRsp.
    m_genScriptPending.erase(response.getSeq());
    // Only the generation the window still waits for answers inside it; any other is told by the main
    // window, and leaves whatever the window does now alone.
    const bool awaited = m_genScriptAwaited == response.getSeq() &&
                         stateMachine()->isActive(QStringLiteral("settingsGenerateScript"));
    if (response.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        const QString title = QStringLiteral("Script Generation Complete!");
        const QString message = QStringLiteral("Generated script at:\n") + elidePath(response.getPath()) +
                                QStringLiteral("\n\nThe script holds the radar's passwords: only your "
                                               "user account can read it. Keep it safe.");
        if (awaited) {
            emit settingsDialog(title, message, GuiMgrDialogReq::BUTTONS_OK);
        } else {
            sendDialogToSelf(title, message, GuiMgrDialogReq::BUTTONS_OK);
        }
        return;
    }
    // A failure is told by the main window in both cases. Only an awaited one may also raise the
    // return to idle; for an older generation that event would end whatever the settings window is
    // doing now.
    sendDialogToSelf(QStringLiteral("Script Generation"), QStringLiteral("Failed to generate script."),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    if (awaited) {
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    }
}

// ---- GPS position ------------------------------------------------------------------------------

void GuiMgrModel::onSyncGpsClicked() {
    logSettingsButton("GuiSettingsSyncGpsBtnClicked");
    m_gpsSyncRadarIdx = buttonSlot(scxmlEvent());
}

// The position has two sources. A Brenvo slot is asked by an internal event, answered by
// GuiGpsDataInd and bounded by the response timer. Any other slot asks the platform manager by
// message and waits for the answer with m_coordSeq, with no timer started here.
void GuiMgrModel::enterSyncGps() {
    logState();
    const uint32_t slot = static_cast<uint32_t>(m_gpsSyncRadarIdx);
    if (slotIsBrenvo(slot)) {
        // A Brenvo radar reports its own position through the slot's radar view.
        m_imuResponseTimer.start(m_imuResponseMs, false, 0);
        GuiGetGpsDataReq request(m_gpsSyncRadarIdx);
        m_ctrl->raise(request, true);
        return;
    }
    PlatformMgrCoordReq request;
    m_coordSeq = m_ctrl->getSequenceMap().nextSeq();
    m_ctrl->send(request, QString::fromLatin1(PLATFORM_MGR), m_ctrl->getName(), m_coordSeq);
}

// The response timer is shared with the orientation sync. Left running, it could expire during a
// later sync and be reported there as a missing answer.
void GuiMgrModel::exitSyncGps() {
    m_imuResponseTimer.stop();
}

// An expiry already queued when the timer was stopped or restarted can still be delivered, so the
// event is checked against the timer's present id.
bool GuiMgrModel::isImuResponseTimeoutCurrent() const {
    return Timer::isCurrent(m_imuResponseTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onGpsTimeout() {
    Log::getInstance().print(TRACE, UI, "%s: ImuResponseTimeout", local(getId()).constData());
    emit settingsDialog(QStringLiteral("GPS Error"),
                        QStringLiteral("GPS could not be synced.\nError: GPS response timeout."),
                        GuiMgrDialogReq::BUTTONS_OK);
}

// Matching the number of the latest request turns away a late answer to an earlier click, which
// could otherwise be written to the slot selected since.
bool GuiMgrModel::isCoordRsp() const {
    bool ok = false;
    const PlatformMgrCoordRsp response = Event::FromVariant<PlatformMgrCoordRsp>(scxmlEvent(), &ok);
    return ok && response.getSeq() == m_coordSeq && response.getSender() == QLatin1String(PLATFORM_MGR);
}

void GuiMgrModel::onCoordRsp() {
    const PlatformMgrCoordRsp response = Event::FromVariant<PlatformMgrCoordRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    if (response.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        const QGeoCoordinate& c = response.getCoordinate();
        // This source gives no heading, so zero is passed in its place. applyGpsPosition reads the
        // heading only if the slot's staged product mode is BRENVO.
        applyGpsPosition(c.latitude(), c.longitude(), c.altitude(), 0.0f);
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
        return;
    }
    emit settingsDialog(QStringLiteral("GPS Error"),
                        QStringLiteral("GPS could not be synced.\nError: ") + response.getReason(),
                        GuiMgrDialogReq::BUTTONS_OK);
    emit setGpsBtnNotAvailToughbook();
}

// Position data of the other slots arrives as the same event, so only the index of the slot being
// synced is accepted.
bool GuiMgrModel::isGpsDataForSync() const {
    bool ok = false;
    const GuiGpsDataInd ind = Event::FromVariant<GuiGpsDataInd>(scxmlEvent(), &ok);
    return ok && ind.getIndex() == m_gpsSyncRadarIdx;
}

void GuiMgrModel::onGpsData() {
    const GuiGpsDataInd ind = Event::FromVariant<GuiGpsDataInd>(scxmlEvent());
    Log::getInstance().print(TRACE, UI, "%s: GuiGpsDataInd[%d]", local(getId()).constData(),
                             static_cast<int>(ind.getIndex()));
    // No return to idle is raised on this path, so leaving the state cannot be relied on to stop
    // the timer. It is stopped here, or a timeout dialog would follow this one.
    if (!ind.hasPosition()) {
        // The staged position stays: the radar has not told where it stands on this connection.
        m_imuResponseTimer.stop();
        emit settingsDialog(
            QStringLiteral("GPS Error"),
            QStringLiteral("GPS could not be synced.\nError: no valid position came from the radar."),
            GuiMgrDialogReq::BUTTONS_OK);
        return;
    }
    const QGeoCoordinate& c = ind.getCoordinate();
    applyGpsPosition(c.latitude(), c.longitude(), c.altitude(), ind.getHeading());
    m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
}

// Writes the position into the staging copy only; the live configuration is just the reference for
// what counts as a change. With a live latitude of 59.5, a reading of 59.500004 is skipped and one
// of 59.6 is staged and marks the settings modified. A slot missing from either configuration
// changes nothing.
void GuiMgrModel::applyGpsPosition(double latitude, double longitude, double altitude, float heading) {
    const int slot = m_gpsSyncRadarIdx;
    const Config& live = *Config::getInstance();
    if (!m_stagingConfig || slot < 0 || slot >= NUM_SLOTS || slot >= m_stagingConfig->radars.size() ||
        slot >= live.radars.size()) {
        return;
    }
    RadarPhysicalConfig& staged = m_stagingConfig->radars[slot].physical;
    const RadarPhysicalConfig& current = live.radars[slot].physical;
    // A value the source could not give (NaN altitude of a 2D fix) or that no field holds is left out.
    auto take = [this](float& target, float liveValue, double value) {
        // Each value is judged on its own, so a fix without an altitude still delivers latitude
        // and longitude. The comparison is made in double, before the value is narrowed to float.
        if (std::isfinite(value) && std::fabs(value) <= 1e7 &&
            std::fabs(value - static_cast<double>(liveValue)) > SYNC_TOLERANCE) {
            target = static_cast<float>(value);
            m_settingsModified = true;
        }
    };
    take(staged.latitude, current.latitude, latitude);
    take(staged.longitude, current.longitude, longitude);
    take(staged.altitudeMeter, current.altitudeMeter, altitude);
    if (m_stagingConfig->radars[slot].general.productMode == ProductModeId::BRENVO) {
        take(staged.headingDegree, current.headingDegree, heading);
    }
    readSettingsValues();
}

// ---- sensor orientation ------------------------------------------------------------------------

void GuiMgrModel::onSyncImuClicked() {
    logSettingsButton("GuiSettingsSyncImuBtnClicked");
    m_imuSyncRadarIdx = buttonSlot(scxmlEvent());
}

// Starts collecting sensor samples. A Brenvo slot runs against the response timer alone; for the
// others a second timer ends the collection through onSyncImuTimeout. Both timers count from the
// same moment, so the response time has to cover the collecting time as well.
void GuiMgrModel::enterSyncImu() {
    logState();
    const int slot = m_imuSyncRadarIdx;
    if (!slotIsBrenvo(static_cast<uint32_t>(slot))) {
        m_syncImuTimer.start(m_imuCollectMs, false, 0);
    }
    m_imuResponseTimer.start(m_imuResponseMs, false, 0);
    emit setImuBtnWaiting(slot);
    GuiImuStartCollectReq request(slot);
    m_ctrl->raise(request, true);
}

// Runs on every way out of the state, so success, error and the window's Close all stop both
// timers and give the button back.
void GuiMgrModel::exitSyncImu() {
    m_syncImuTimer.stop();
    m_imuResponseTimer.stop();
    emit setImuBtnAvail(m_imuSyncRadarIdx);
}

bool GuiMgrModel::isSyncImuTimeoutCurrent() const {
    return Timer::isCurrent(m_syncImuTimer.getId(), scxmlEvent());
}

// Ends the collecting only. The state is kept and the response timer goes on running, since the
// data is still to come.
void GuiMgrModel::onSyncImuTimeout() {
    Log::getInstance().print(TRACE, UI, "%s: SyncImuTimeout", local(getId()).constData());
    GuiImuStopCollectReq request(m_imuSyncRadarIdx);
    m_ctrl->raise(request, true);
}

void GuiMgrModel::onImuTimeout() {
    Log::getInstance().print(TRACE, UI, "%s: ImuResponseTimeout", local(getId()).constData());
    emit settingsDialog(QStringLiteral("IMU Error"),
                        QStringLiteral("IMU could not be synced.\nError: IMU response timeout."),
                        GuiMgrDialogReq::BUTTONS_OK);
}

bool GuiMgrModel::isImuDataForSync() const {
    bool ok = false;
    const GuiImuDataInd ind = Event::FromVariant<GuiImuDataInd>(scxmlEvent(), &ok);
    return ok && ind.getIndex() == m_imuSyncRadarIdx;
}

// Stages the sample first and judges it afterwards. A pitch of 31 with a roll of 0 on a radar that
// is not a Brenvo is therefore kept and followed by a warning, not refused.
void GuiMgrModel::onImuData() {
    const GuiImuDataInd ind = Event::FromVariant<GuiImuDataInd>(scxmlEvent());
    Log::getInstance().print(TRACE, UI, "%s: GuiImuDataInd[%d]", local(getId()).constData(),
                             static_cast<int>(ind.getIndex()));
    if (!ind.hasAttitude()) {
        // The staged pitch and roll stay: no sound sample is no level radar.
        m_imuResponseTimer.stop();
        emit settingsDialog(
            QStringLiteral("IMU Error"),
            QStringLiteral("IMU could not be synced.\nError: no valid attitude came from the radar."),
            GuiMgrDialogReq::BUTTONS_OK);
        return;
    }
    applyImuOrientation(ind.getPitch(), ind.getRoll());
    // A Brenvo radar is not held to the suggested limits, so its sample ends the sync whatever the
    // angles.
    if (slotIsBrenvo(static_cast<uint32_t>(m_imuSyncRadarIdx)) ||
        imuWithinLimits(ind.getPitch(), ind.getRoll())) {
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
        return;
    }
    // The warning leaves the sync state active, so the timer must stop here or a timeout error
    // would appear for data that did arrive.
    m_imuResponseTimer.stop();
    emit settingsDialog(QStringLiteral("IMU Warning"), imuWarningText(), GuiMgrDialogReq::BUTTONS_OK);
}

// Works like applyGpsPosition for pitch and roll: only the staging copy is written, and only with
// finite values that differ from the live ones by more than the tolerance.
void GuiMgrModel::applyImuOrientation(float pitch, float roll) {
    const int slot = m_imuSyncRadarIdx;
    const Config& live = *Config::getInstance();
    if (!m_stagingConfig || slot < 0 || slot >= NUM_SLOTS || slot >= m_stagingConfig->radars.size() ||
        slot >= live.radars.size()) {
        return;
    }
    RadarPhysicalConfig& staged = m_stagingConfig->radars[slot].physical;
    const RadarPhysicalConfig& current = live.radars[slot].physical;
    auto take = [this](float& target, float liveValue, float value) {
        if (std::isfinite(value) &&
            std::fabs(static_cast<double>(value) - static_cast<double>(liveValue)) > SYNC_TOLERANCE) {
            target = value;
            m_settingsModified = true;
        }
    };
    take(staged.pitchDegree, current.pitchDegree, pitch);
    take(staged.rollDegree, current.rollDegree, roll);
    readSettingsValues();
}

// The bounds are exclusive: a pitch of 29.9 with a roll of 5.0 fails, because 5.0 is not below the
// roll limit. NaN fails as well, since each comparison with it is false.
bool GuiMgrModel::imuWithinLimits(float pitch, float roll) {
    return pitch > -PITCH_LIMIT && pitch < PITCH_LIMIT && roll > -ROLL_LIMIT && roll < ROLL_LIMIT;
}

// Numbers follow the user's locale with one decimal. In an English locale the pitch line reads
// "30.0° > pitch > -30.0°", with strict signs that match imuWithinLimits.
QString GuiMgrModel::imuWarningText() {
    const QLocale locale;
    auto degrees = [&locale](float value) {
        return locale.toString(static_cast<double>(value), 'f', 1) + QStringLiteral("\u00B0");
    };
    return QStringLiteral("Pitch and/or roll not within suggested limits.\n") + QStringLiteral("\t") +
           degrees(PITCH_LIMIT) + QStringLiteral(" > pitch > ") + degrees(-PITCH_LIMIT) +
           QStringLiteral("\n") + QStringLiteral("\t") + degrees(ROLL_LIMIT) + QStringLiteral(" > roll > ") +
           degrees(-ROLL_LIMIT);
}

// ---- recording folder --------------------------------------------------------------------------

void GuiMgrModel::enterRecordSelect() {
    logState();
    emit openFileDialog(RECORD_SELECT,
                        dialogFolderUrl(Config::getInstance()->dataRecordEnable.recordingFolder));
}

void GuiMgrModel::onRecordFolderSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    bool ok = false;
    const GuiMgrFileSelectedInd selected = Event::FromVariant<GuiMgrFileSelectedInd>(scxmlEvent(), &ok);
    if (ok) {
        const QString path = selected.getFilePath();
        // Tested before anything is stored, so a folder that cannot be written leaves the previous
        // setting in place and only brings up the warning.
        if (testFolderWritable(path)) {
            // The recording folder belongs to the configuration as a whole, not to a radar, so the
            // slot argument is NUM_SLOTS, one past the last valid slot.
            settingsSetValue(SettingsConfigId::dataRecordEnableRecordingFolder, path, NUM_SLOTS);
            emit folderSelected(path);
        } else {
            sendDialogToSelf(QStringLiteral("Radar Config Warning"),
                             QStringLiteral("Recording folder\n") + path +
                                 QStringLiteral("\nis not accessible.\n"),
                             GuiMgrDialogReq::BUTTONS_OK);
        }
    }
    // Raised for a stored folder, a refused one and an event that could not be decoded alike, so
    // the window does not stay in the selection state.
    m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
}

} // namespace kelda
