// The playback tab: entering and leaving playback with the swap of the radar configuration, the wait for
// a playback choice, the recovery after a failed batch, and the invokables of the playback view.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiPlaybackJumpClicked.h"
#include "events/GuiPlaybackRadarClickedInd.h"
#include "events/GuiPlaybackRadarFolderSelInd.h"
#include "events/GuiPlaybackSetOffset.h"
#include "events/GuiPlaybackSliderDragged.h"
#include "events/GuiPlaybackSliderMoved.h"
#include "events/GuiRadarPlaybackClearTrackReq.h"

#include <cmath>
#include <limits>

namespace kelda {

namespace {

// The array returned here is a temporary that lives until the end of the full expression, so
// constData() may be passed straight to print() but must not be kept in a pointer beyond that
// statement.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// A number from the view, truncated toward zero; NaN, infinities and values beyond T are refused.
template <typename T> std::optional<T> truncated(float value) {
    // Converting a NaN or an infinity to an integer is undefined behaviour, so this test has to
    // come before the cast at the end.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double t = std::trunc(static_cast<double>(value));
    // The limits of 64-bit types are not exact doubles: compare against the power of two above them.
    const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // For int32_t digits is 31, so upper is 2^31: -2147483648 passes, while 2147483648 is refused.
    // The lower test is strict and the upper one is not because the signed range reaches one
    // further on the negative side.
    if (t < -upper || t >= upper) {
        return std::nullopt;
    }
    return static_cast<T>(t);
}

} // namespace

// ---- Invokables of the playback views.

void GuiMgrModel::sendGuiPlaybackJumpClicked(float intervalMs) {
    // The fraction is dropped toward zero, so -1500.7 becomes a jump of -1500 ms. The sign
    // survives and gives the direction when onPlaybackJumpClicked adds the interval to the
    // position.
    const std::optional<int64_t> interval = truncated<int64_t>(intervalMs);
    if (!interval) {
        Log::getInstance().print(WARN, UI, "%s: playback jump of %f ms ignored", local(getId()).constData(),
                                 static_cast<double>(intervalMs));
        return;
    }
    GuiPlaybackJumpClicked event(*interval);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiPlaybackSliderMoved(float offsetPermil) {
    const std::optional<int32_t> permil = truncated<int32_t>(offsetPermil);
    if (!permil) {
        Log::getInstance().print(WARN, UI, "%s: playback slider at %f ignored", local(getId()).constData(),
                                 static_cast<double>(offsetPermil));
        return;
    }
    GuiPlaybackSliderMoved event(*permil);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiPlaybackSliderDragged(float offsetPermil) {
    // A drag value that cannot be converted is dropped without a log line, unlike the one in
    // sendGuiPlaybackSliderMoved.
    const std::optional<int32_t> permil = truncated<int32_t>(offsetPermil);
    if (!permil) {
        return;
    }
    GuiPlaybackSliderDragged event(*permil);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiPlaybackRadarClicked(int index, bool state) {
    // This refuses a bad index before an event exists; onPlaybackRadarClicked tests the range
    // again when it decodes the event, before it writes the check box.
    if (index < 0 || index >= m_playbackRadarChkBoxState.size()) {
        Log::getInstance().print(WARN, UI, "%s: playback check box %d ignored", local(getId()).constData(),
                                 index);
        return;
    }
    GuiPlaybackRadarClickedInd event(index, state);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::selectPlaybackRadarFolder(int radarIndex) {
    if (radarIndex < 0 || radarIndex >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: playback folder of slot %d ignored",
                                 local(getId()).constData(), radarIndex);
        return;
    }
    GuiPlaybackRadarFolderSelInd event(radarIndex);
    m_ctrl->raise(event, true);
}

bool GuiMgrModel::isPlaybackRadarSelected(uint32_t index) const {
    // The bounds test must stay on the left: && then skips the element access for an index past
    // the end, and the slot counts as not selected.
    return index < static_cast<uint32_t>(m_playbackRadarChkBoxState.size()) &&
           m_playbackRadarChkBoxState[int(index)];
}

// ---- Entering and leaving playback.

void GuiMgrModel::enterPlaybackDisabled() {
    logState();
    // The paths saved by enterPlaybackEntered are dropped here, so anything that reloads the live
    // configuration from them has to run before this state is entered.
    m_liveRadarConfigPath.clear();
    m_liveRecordingFolder.clear();
    emit disablePlaybackControls();
    for (bool& box : m_playbackRadarChkBoxState) {
        box = false;
    }
}

void GuiMgrModel::enterPlaybackEntered() {
    logState();
    const Config* config = Config::getInstance();
    // The live path has to be saved before a playback configuration replaces it:
    // enterPlaybackLoadLive and enterPlaybackErrorRecover both load from this copy.
    m_liveRadarConfigPath = config->application.radarConfigPath;
    m_liveRecordingFolder = config->dataRecordEnable.recordingFolder;
    m_ctrl->raise(QStringLiteral("GuiZoneDisable"));
    m_ctrl->raise(QStringLiteral("GuiGlobalMasksDisable"));
    m_ctrl->raise(QStringLiteral("GuiPolygonZoneDisable"));
    emit disableAimAssist();
}

void GuiMgrModel::exitPlaybackEntered() {
    logState();
    // These events mirror the three disables of enterPlaybackEntered. One added there needs its
    // partner here, or that function stays off after playback is left.
    m_ctrl->raise(QStringLiteral("GuiZoneEnable"));
    m_ctrl->raise(QStringLiteral("GuiGlobalMasksEnable"));
    m_ctrl->raise(QStringLiteral("GuiPolygonZoneEnable"));
    emit enableAimAssist();
}

void GuiMgrModel::raisePlaybackInitialChoice() {
    logState();
    // A configuration chosen on an earlier visit is loaded again.
    m_ctrl->raise(m_playbackConfig.isEmpty() ? QStringLiteral("initialTransitionToPlaybackConfigWaiting")
                                             : QStringLiteral("initialTransitionToPlaybackConfigLoad"));
}

void GuiMgrModel::onPlaybackConfigWait() {
    logEventName("PlaybackConfigWait");
    // With the choice emptied, raisePlaybackInitialChoice takes the waiting branch at the next
    // visit instead of loading the old configuration.
    m_playbackConfig.clear();
    m_playbackDataFolder.clear();
    clearPlaybackRadarFolders();
    emit clearPlaybackFields();
}

void GuiMgrModel::clearPlaybackRadarFolders() {
    for (QString& folder : m_playbackRadarFolders) {
        folder.clear();
    }
}

bool GuiMgrModel::allPlaybackFoldersEmpty() const {
    for (const QString& folder : m_playbackRadarFolders) {
        if (!folder.isEmpty()) {
            return false;
        }
    }
    return true;
}

void GuiMgrModel::sendPlaybackConfigLoad(const QString& path) {
    ConfigMgrLoadReq request(path, QString());
    m_ctrl->send(request, QStringLiteral("ConfigMgr"));
    // isPlaybackLoadFailure compares answers with this number. A second load overwrites it, so a
    // late failure of the first one no longer matches and is ignored.
    m_playbackLoadSeq = request.getSeq();
    m_playbackLoadPending = true;
}

bool GuiMgrModel::isPlaybackLoadFailure() const {
    bool ok = false;
    const ConfigMgrLoadRsp rsp = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent(), &ok);
    // Only the answer to this region's own load: the settings window loads configurations too.
    return ok && m_playbackLoadPending && rsp.getSeq() == m_playbackLoadSeq &&
           rsp.getStatus() != QLatin1String(STATUS_SUCCESS);
}

void GuiMgrModel::enterPlaybackConfigLoad() {
    logState();
    // The flag is set before the answer is known, so enterPlaybackLoadLive reloads the live
    // configuration even when this load fails.
    m_liveConfigReplaced = true;
    sendPlaybackConfigLoad(Config::playbackRadarConfigPath());
}

void GuiMgrModel::onPlaybackConfigLoadFailed() {
    // Once this is false, a repeated failure answer with the same sequence number is no longer
    // taken for ours by isPlaybackLoadFailure.
    m_playbackLoadPending = false;
    Log::getInstance().print(WARN, UI, "%s: the playback configuration could not be loaded",
                             local(getId()).constData());
    // The configuration manager has told the operator why; the stale choice is dropped.
    m_ctrl->raise(QStringLiteral("PlaybackConfigWait"));
}

void GuiMgrModel::enterPlaybackFolderWaiting() {
    logState();
    // One chosen folder is enough to go on, so entering with a folder already set moves straight
    // past the wait.
    if (!allPlaybackFoldersEmpty()) {
        m_ctrl->raise(QStringLiteral("PlaybackRadarFoldersAvailable"));
    }
}

void GuiMgrModel::enterPlaybackAvailable() {
    logState();
    // Chosen during preparation, the playback copy is the configuration from here on.
    m_liveConfigReplaced = m_liveConfigReplaced || !m_playbackConfig.isEmpty();
    // The boxes are derived from the folders at each entry: a slot with a folder starts ticked and
    // one without starts clear, which overwrites earlier clicks.
    for (int i = 0; i < NUM_SLOTS; ++i) {
        m_playbackRadarChkBoxState[i] = !m_playbackRadarFolders[i].isEmpty();
    }
}

void GuiMgrModel::onPlaybackRadarClicked() {
    bool ok = false;
    const GuiPlaybackRadarClickedInd event =
        Event::FromVariant<GuiPlaybackRadarClickedInd>(scxmlEvent(), &ok);
    if (!ok || event.getRadarIdx() < 0 || event.getRadarIdx() >= m_playbackRadarChkBoxState.size()) {
        return;
    }
    logEventName("GuiPlaybackRadarClickedInd");
    const int slot = event.getRadarIdx();
    const bool was = m_playbackRadarChkBoxState[slot];
    m_playbackRadarChkBoxState[slot] = event.getState();
    // Only the change from ticked to clear removes the track. Ticking a box, or clearing one that
    // is already clear, sends no request.
    if (was && !event.getState()) {
        clearPlaybackTrack(static_cast<uint32_t>(slot));
    }
}

void GuiMgrModel::clearPlaybackTrack(uint32_t slot) {
    // Not a batch: nobody waits for its answer.
    GuiRadarPlaybackClearTrackReq request(static_cast<int32_t>(slot));
    // The request takes a fresh number but leaves m_playbackSeq alone, so answers to a batch still
    // under way stay current.
    request.setSeq(m_ctrl->getSequenceMap().nextSeq());
    m_ctrl->raise(request, true);
    emit toolbarRadarStatusTextOn(static_cast<int>(slot), true);
}

void GuiMgrModel::onPlaybackRepeatChanged() {
    logEventName("GuiPlaybackRepeatChanged");
    m_playbackRepeat = !m_playbackRepeat;
    emit setRepeatBtn(m_playbackRepeat);
}

void GuiMgrModel::onPlaybackConfigAvailableAgain() {
    Log::getInstance().print(TRACE, UI, "%s: %s (m_playbackConfig = %s)", local(getId()).constData(),
                             "PlaybackConfigAvailable", local(m_playbackConfig).constData());
    // The folders belonged to the earlier configuration and go with it. Unlike
    // onPlaybackConfigWait, this keeps m_playbackConfig, since the new choice is still wanted.
    m_playbackDataFolder.clear();
    clearPlaybackRadarFolders();
}

void GuiMgrModel::enterPlaybackLoadLive() {
    logState();
    // Any one of three signs is enough to reload: the flag, a chosen playback configuration, or a
    // current path that differs from the one saved on entry.
    const bool replaced = m_liveConfigReplaced || !m_playbackConfig.isEmpty() ||
                          Config::getInstance()->application.radarConfigPath != m_liveRadarConfigPath;
    if (!replaced) {
        // The live configuration was never replaced.
        m_ctrl->raise(QStringLiteral("LiveRadarConfigLoaded"));
        return;
    }
    sendPlaybackConfigLoad(m_liveRadarConfigPath);
}

void GuiMgrModel::enterPlaybackErrorRecover() {
    logState();
    // Unlike enterPlaybackLoadLive, recovery reloads without asking whether the live configuration
    // was replaced.
    sendPlaybackConfigLoad(m_liveRadarConfigPath);
}

void GuiMgrModel::onLiveConfigReloaded(const char* outcome) {
    logEventName("ConfigMgrLoadInd");
    m_playbackLoadPending = false;
    // The live configuration is in force again, so this flag alone no longer makes
    // enterPlaybackLoadLive reload it.
    m_liveConfigReplaced = false;
    m_ctrl->raise(QString::fromLatin1(outcome));
}

void GuiMgrModel::onLiveConfigReloadFailed() {
    m_playbackLoadPending = false;
    Log::getInstance().print(WARN, UI, "%s: the live radar configuration %s could not be reloaded",
                             local(getId()).constData(), local(m_liveRadarConfigPath).constData());
    // The playback copy is still in force: the choice is cleared and "Live" tries the reload again.
    m_playbackConfig.clear();
    // m_liveConfigReplaced is deliberately not reset with these fields: while it is set, the next
    // enterPlaybackLoadLive still reloads although m_playbackConfig is now empty.
    m_playbackDataFolder.clear();
    clearPlaybackRadarFolders();
    emit clearPlaybackFields();
    sendDialogToSelf(QStringLiteral("Playback Error"),
                     QStringLiteral("The live radar configuration could not be reloaded:\n") +
                         m_liveRadarConfigPath + QStringLiteral("\nPress Live to try again."),
                     GuiMgrDialogReq::BUTTONS_OK);
}

} // namespace kelda
