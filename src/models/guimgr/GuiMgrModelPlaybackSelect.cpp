// The settings window's playback page: the recorded configuration (imported, or the live one reused)
// loaded as the playback copy, and the recording folder of each slot, found beside an imported
// configuration, in a chosen data folder, or chosen by hand.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/GuiMgrFileSelectedInd.h"
#include "events/GuiPlaybackRadarFolderSelInd.h"
#include "models/playback/PlaybackFolderSearch.h"

#include <QDir>
#include <QFileInfo>

namespace kelda {

namespace {

constexpr int DIALOG_OK = 0x400;

// The bytes live only as long as the returned temporary, so callers take constData() inside the
// same print call and never keep the pointer.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// Empty only when the event carries no GuiMgrFileSelectedInd. An empty path inside a proper event
// still counts as a choice, so callers test the optional and not the text.
std::optional<QString> selectedPath(const QScxmlEvent& event) {
    bool ok = false;
    const GuiMgrFileSelectedInd selected = Event::FromVariant<GuiMgrFileSelectedInd>(event, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return selected.getFilePath();
}

} // namespace

// Asks the state machine rather than a flag of its own; isPlaybackRadarFolderSel uses the answer
// to refuse a folder choice outside playback.
bool GuiMgrModel::isPlaybackEntered() const {
    // The playback page swaps the configuration singleton: never while the radars run live.
    return stateMachine()->isActive(QStringLiteral("playbackEntered"));
}

// Several loads may be in flight at once. Each is remembered under its sequence number with its
// kind and its own path, because m_playbackConfig can change before the answer comes; only the
// newest is the awaited one.
void GuiMgrModel::sendPlaybackSelectLoad(bool import) {
    ConfigMgrLoadReq request(Config::playbackRadarConfigPath(), m_playbackConfig);
    m_ctrl->send(request, QStringLiteral("ConfigMgr"));
    m_playbackSelectLoads[request.getSeq()] = {import, m_playbackConfig};
    m_playbackSelectAwaited = request.getSeq();
}

// The answer swaps the configuration wherever the window is by then (closed, or on to something else),
// so the playback tab is told in every case; only the state that waits for this very load goes back to
// idle.
void GuiMgrModel::onPlaybackSelectRsp() {
    // The sequence number must be in the map, since the iterator is used without a test for end();
    // isPlaybackSelectRsp makes that test.
    const ConfigMgrLoadRsp rsp = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent());
    const auto found = m_playbackSelectLoads.find(rsp.getSeq());
    // Copied before the erase, which invalidates the iterator and the entry behind it.
    const PlaybackSelectLoad load = found->second;
    m_playbackSelectLoads.erase(found);
    const QString waiting =
        load.import ? QStringLiteral("settingsPlaybackImport") : QStringLiteral("settingsPlaybackUseCurrent");
    // Both tests are needed. If load 7 is overtaken by load 8, answer 7 finds the state active but
    // the number wrong, and the window goes on waiting for 8.
    const bool awaited = m_playbackSelectAwaited == rsp.getSeq() && stateMachine()->isActive(waiting);
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS) && load.config != m_playbackConfig) {
        // Chosen again since: the playback copy holds this load's configuration until the later one lands.
        m_playbackConfig = load.config;
        // Cleared first, so a reused live configuration, or a name without a time, is left with no
        // radar-information path from another load.
        m_playbackRadarInfoPath.clear();
        // Besides testing the name, this sets m_playbackConfigTime again for the configuration
        // that has landed; the folder search started by onPlaybackImportRsp depends on it.
        if (load.import && PlaybackFolderSearch::configTime(m_playbackConfig, m_playbackConfigTime)) {
            m_playbackRadarInfoPath =
                PlaybackFolderSearch::radarInfoPath(m_playbackConfig, m_playbackConfigTime);
        }
    }
    if (load.import) {
        onPlaybackImportRsp(rsp, awaited);
    } else {
        onPlaybackUseCurrentRsp(rsp, awaited);
    }
}

// Other parts may get a ConfigMgrLoadRsp too, so the type is not enough: the sequence number must
// belong to a load recorded by sendPlaybackSelectLoad and not yet answered.
bool GuiMgrModel::isPlaybackSelectRsp() const {
    bool ok = false;
    const ConfigMgrLoadRsp rsp = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent(), &ok);
    return ok && m_playbackSelectLoads.count(rsp.getSeq()) > 0;
}

// Needs m_playbackConfigTime and the loaded singleton to belong to the same recording. The search
// is handed the folder members themselves, and callers publish those after a true result.
bool GuiMgrModel::findPlaybackRadarFolders(const QString& path) {
    // The configuration singleton is the playback copy here: the recorded serials and families.
    const Config* config = Config::getInstance();
    QList<PlaybackFolderSearch::Radar> radars;
    // Bounded by the slots and by the configuration, which may hold fewer radars; the index i
    // travels with each entry so that a match can be tied to its slot.
    for (int i = 0; i < NUM_SLOTS && i < config->radars.size(); ++i) {
        const RadarGeneralConfig& general = config->radars[i].general;
        radars.append({i, general.productMode == ProductModeId::BRENVO, general.serialNumber});
    }
    return PlaybackFolderSearch::find(path, m_playbackConfigTime, radars, m_playbackRadarFolders,
                                      m_playbackDataFolder);
}

// ---- Import.

void GuiMgrModel::enterSettingsPlaybackImport() {
    logState();
    // From here no earlier load is awaited, so a late answer still updates the playback copy but
    // cannot close the file dialog about to open.
    m_playbackSelectAwaited.reset();
    // Starts at the last imported configuration. After a reuse of the live one the two paths are
    // equal, and the dialog opens at the live recording folder instead.
    const QString start = !m_playbackConfig.isEmpty() && m_playbackConfig != m_liveRadarConfigPath
                              ? m_playbackConfig
                              : m_liveRecordingFolder;
    emit openFileDialog(IMPORT, dialogFolderUrl(start));
}

// With a time in the file name the load is sent and the return to idle is left to
// onPlaybackSelectRsp; without one, both events are raised here because no answer will follow.
void GuiMgrModel::onPlaybackImportFileSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    const std::optional<QString> path = selectedPath(scxmlEvent());
    if (!path) {
        return;
    }
    m_playbackConfig = *path;
    if (PlaybackFolderSearch::configTime(m_playbackConfig, m_playbackConfigTime)) {
        m_playbackRadarInfoPath = PlaybackFolderSearch::radarInfoPath(m_playbackConfig, m_playbackConfigTime);
        Log::getInstance().print(DEBUG, UI, "----- radarInfo: %s",
                                 local(m_playbackRadarInfoPath).constData());
        sendPlaybackSelectLoad(true);
        return;
    }
    emit settingsDialog(QStringLiteral("Import Failed"),
                        QStringLiteral("Config filename must contain a valid timestamp."), DIALOG_OK);
    m_ctrl->raise(QStringLiteral("PlaybackConfigWait"));
    m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
}

// Runs for late answers as well: awaited decides only whether the window returns to idle, while
// the playback tab is updated in either case.
void GuiMgrModel::onPlaybackImportRsp(const ConfigMgrLoadRsp& rsp, bool awaited) {
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), rsp);
    // Done before the status check and before the search, so a failed load clears the folders too
    // and a successful search is not wiped afterwards.
    clearPlaybackRadarFolders();
    if (awaited) {
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    }
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        return; // the configuration manager has told the operator
    }
    emit playbackConfigImported(m_playbackConfig);
    bool found = false;
    for (const QString& path : PlaybackFolderSearch::searchPaths(m_playbackConfig)) {
        Log::getInstance().print(TRACE, UI, "Searching path %s...", local(path).constData());
        // The call stands left of the || on purpose: the other way round, the first hit would
        // short-circuit the rest and the remaining paths would not be searched.
        found = findPlaybackRadarFolders(path) || found;
    }
    if (found) {
        emit playbackDataFolderAvailable(m_playbackDataFolder, m_playbackRadarFolders);
        m_ctrl->raise(QStringLiteral("PlaybackRadarFoldersAvailable"));
    } else {
        m_ctrl->raise(QStringLiteral("PlaybackConfigAvailable"));
    }
}

// ---- The live configuration reused.

void GuiMgrModel::enterSettingsPlaybackUseCurrent() {
    logState();
    // Makes the playback path equal to the live one, the very equality enterSettingsPlaybackImport
    // tests when it picks its start folder.
    m_playbackConfig = m_liveRadarConfigPath;
    // A radar-information file belongs to a recording, never to the live configuration.
    m_playbackRadarInfoPath.clear();
    sendPlaybackSelectLoad(false);
}

void GuiMgrModel::onPlaybackUseCurrentRsp(const ConfigMgrLoadRsp& rsp, bool awaited) {
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), rsp);
    // The live path can be empty, and then even a successful load is not announced as a playback
    // configuration.
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS) && !m_playbackConfig.isEmpty()) {
        emit playbackConfigUseCurrent(m_playbackConfig);
        m_ctrl->raise(QStringLiteral("PlaybackConfigAvailable"));
    }
    clearPlaybackRadarFolders();
    if (awaited) {
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    }
}

// ---- A data folder chosen by hand, searched for the radars' folders.

void GuiMgrModel::enterSettingsPlaybackDataFolder() {
    logState();
    emit openFileDialog(
        PLAYBACK_SELECT,
        dialogFolderUrl(m_playbackDataFolder.isEmpty() ? m_liveRecordingFolder : m_playbackDataFolder));
}

// The return to idle is raised first and covers every outcome. An event without a path and a
// search without a match end in the same dialog.
void GuiMgrModel::onPlaybackDataFolderSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    const std::optional<QString> path = selectedPath(scxmlEvent());
    if (path && findPlaybackRadarFolders(*path)) {
        emit playbackDataFolderAvailable(m_playbackDataFolder, m_playbackRadarFolders);
        m_ctrl->raise(QStringLiteral("PlaybackRadarFoldersAvailable"));
        return;
    }
    emit settingsDialog(QStringLiteral("Auto-Locate Failed"),
                        QStringLiteral("Failed to auto-locate radar folders."), DIALOG_OK);
}

// ---- One slot's folder chosen by hand.

bool GuiMgrModel::isPlaybackRadarFolderSel() const {
    // The range check protects the methods that follow, which index m_playbackRadarFolders with
    // this number unchecked. Testing ok first keeps a default event from being judged.
    bool ok = false;
    const GuiPlaybackRadarFolderSelInd event =
        Event::FromVariant<GuiPlaybackRadarFolderSelInd>(scxmlEvent(), &ok);
    return ok && event.getRadarIdx() >= 0 && event.getRadarIdx() < m_playbackRadarFolders.size() &&
           isPlaybackEntered();
}

// Keeps the slot for the whole dialog: enterSettingsPlaybackRadarSelect reads it to open the
// dialog and onPlaybackRadarFolderSelected to store the result.
void GuiMgrModel::onPlaybackRadarFolderSelInd() {
    logEventName("GuiPlaybackRadarFolderSelInd");
    m_playbackFolderRadarIdx = Event::FromVariant<GuiPlaybackRadarFolderSelInd>(scxmlEvent()).getRadarIdx();
}

void GuiMgrModel::enterSettingsPlaybackRadarSelect() {
    logState();
    QString start = m_playbackRadarFolders[m_playbackFolderRadarIdx];
    if (start.isEmpty()) {
        // A slot without a folder borrows from the first slot that has one, going two levels up:
        // /rec/day/radar gives /rec. If that fails, start stays empty and the live recording
        // folder is used.
        for (const QString& folder : m_playbackRadarFolders) {
            if (!folder.isEmpty()) {
                QDir above(folder);
                if (above.cdUp() && above.cdUp()) {
                    start = above.absolutePath();
                }
                break;
            }
        }
    }
    emit openFileDialog(PLAYBACK_SELECT, dialogFolderUrl(start.isEmpty() ? m_liveRecordingFolder : start));
}

void GuiMgrModel::onPlaybackRadarFolderSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    const std::optional<QString> path = selectedPath(scxmlEvent());
    const int slot = m_playbackFolderRadarIdx;
    const Config* config = Config::getInstance();
    // A slot beyond the configuration's radars counts as not Brenvo, which also keeps the index in
    // range.
    const bool brenvo =
        slot < config->radars.size() && config->radars[slot].general.productMode == ProductModeId::BRENVO;
    if (path && PlaybackFolderSearch::isValidRadarFolder(brenvo, *path)) {
        m_playbackRadarFolders[slot] = *path;
        // A folder chosen by hand also ticks its slot; a refused one leaves both the folder and
        // the tick as they were.
        m_playbackRadarChkBoxState[slot] = true;
        emit playbackRadarFolderSelect(slot, *path);
        m_ctrl->raise(QStringLiteral("PlaybackRadarFoldersAvailable"));
    } else if (path) {
        emit settingsDialog(
            QStringLiteral("Load Failed"),
            brenvo ? QStringLiteral("Brenvo playback folder must be named with 'Brenvo-[S/N]'.")
                   : QStringLiteral("Talvex playback folder must be named with a valid timestamp."),
            DIALOG_OK);
    }
    m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
}

} // namespace kelda
