#include "models/configmgr/ConfigMgrModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/ConfigMgrInitReq.h"
#include "events/ConfigMgrInitRsp.h"
#include "events/ConfigMgrLoadInd.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrResetReq.h"
#include "events/ConfigMgrResetRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiMgrDialogReq.h"

#include <QFileInfo>

namespace kelda {

namespace {

constexpr int NUM_RADAR_SLOTS = 4;

const char* const SAVE_FAILED_TEXT = "Failed to save configuration to JSON files.";
const char* const INVALID_FILE_TEXT =
    "Invalid radar configuration file.\nCurrent configuration is unchanged.";
const char* const BACKUP_FAILED_TEXT = "Failed to backup configuration files.";
const char* const ZEROED_TEXT =
    "These values in the configuration files do not fit their fields and read as 0. "
    "The files stay as they are until you change the configuration, which writes these fields as 0.\n";

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// One name per file, however the path to it was written.
QString fileKey(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ConfigMgrModel::ConfigMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<ConfigMgrInitReq, ConfigMgrInitRsp, ConfigMgrResetReq,
                                                        ConfigMgrResetRsp, InitFail>>(),
                     CONFIG, 100, 100) {}

void ConfigMgrModel::beginInit() {
    Config* config = Config::getInstance();
    const QString sysPath = Config::sysConfigPath();
    QString problem;
    QStringList zeroed;
    const bool loaded = config->load(sysPath, &problem, &zeroed);
    if (loaded) {
        Log::getInstance().print(TRACE, CONFIG, "Load config %s successful", local(sysPath).constData());
        // Told with the radar file in use: that is the file a later load reads again.
        const QString radarPath = config->application.radarConfigPath;
        nameZeroedValues(zeroed, radarPath, radarPath);
    } else {
        Log::getInstance().print(WARN, CONFIG, "***Load SysConfig and RadarConfig %s failed",
                                 local(sysPath).constData());
        QStringList kept;
        const QStringList backups = config->backupOriginals(&kept);
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        QString text = QStringLiteral("Missing or invalid JSON configuration files.\n\n");
        if (!problem.isEmpty()) {
            text += problem + QStringLiteral("\n\n");
        }
        if (kept.isEmpty()) {
            // The operator is told whether the defaults reached the disk: a folder that cannot be
            // written leaves them in use for this run only.
            text += config->save(sysPath)
                        ? QStringLiteral("Default configuration files have been created.\n")
                        : QStringLiteral(
                              "Default configuration is in use but could not be saved to JSON files.\n");
        } else {
            // A file is replaced only once a backup of it exists: without one, nothing is written.
            for (const QString& file : kept) {
                Log::getInstance().print(WARN, CONFIG, "Left unchanged, no backup could be made: %s",
                                         Config::logText(file).constData());
            }
            text += QStringLiteral("Default configuration is in use for this run only. These files kept "
                                   "their content, because no backup of them could be made:\n") +
                    kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        if (backups.size() == 1) {
            text += QStringLiteral("Original file is backed up to:\n") + backups.first();
        } else if (backups.size() > 1) {
            text += QStringLiteral("Original files are backed up to:\n") + backups.join(QLatin1Char('\n'));
        }
        sendDialog(text);
    }
    // A file with values read as 0 keeps them until the operator saves: an automatic write would put
    // the zeros in their place.
    m_filesHoldZeroedValues = loaded && !zeroed.isEmpty();
    applyAppMode();
    m_ctrl->raise(QStringLiteral("InitDone"));
}

void ConfigMgrModel::applyAppMode() {
    Config* config = Config::getInstance();
    // Kinematics data is for engineering use only.
    if (config->application.appMode == QLatin1String("engineering") ||
        !(config->dataPortEnable.kinematics || config->dataRecordEnable.kinematics)) {
        return;
    }
    config->dataPortEnable.kinematics = false;
    config->dataRecordEnable.kinematics = false;
    if (mayWriteAutomaticChange() && !config->save(Config::sysConfigPath())) {
        sendDialog(QString::fromLatin1(SAVE_FAILED_TEXT));
    }
}

void ConfigMgrModel::onUpdateReq() {
    ConfigMgrUpdateReq request = Event::FromVariant<ConfigMgrUpdateReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, CONFIG, getId(), request);
    // Holds the staging copy for the whole action, whatever its sender does meanwhile.
    const std::shared_ptr<Config> staging = request.getNewConfig();
    if (!staging) {
        Log::getInstance().print(WARN, CONFIG, "%s: %s carries no configuration", local(getId()).constData(),
                                 local(request.getName()).constData());
        ConfigMgrUpdateRsp response(STATUS_FAIL, REASON_PARAMETER, getId());
        m_ctrl->send(response, request);
        return;
    }

    Config* config = Config::getInstance();
    // Decided while the files still hold what the operator wrote.
    const bool writable = !request.getBackUpFirst() || mayWriteAutomaticChange();
    // Delivered after this action, so every receiver finds the old configuration here and the new one in
    // the singleton.
    sendUpdateInd(std::make_shared<Config>(*config));
    *config = *staging;
    Log::getInstance().print(DEBUG, CONFIG, "---%s: Copied staging config to singleton",
                             local(getId()).constData());
    const bool saved = writable && config->save(Config::sysConfigPath());
    Log::getInstance().print(DEBUG, CONFIG, "---Sending ConfigMgrUpdateInd to update stagingConfig");

    if (saved) {
        m_filesHoldZeroedValues = false;
        // The file now holds what was saved: values read as 0 that come back into it are news again.
        m_namedZeroedValues.remove(fileKey(config->application.radarConfigPath));
        ConfigMgrUpdateRsp response(STATUS_SUCCESS, REASON_CONFIG, UNSPECIFIED);
        m_ctrl->send(response, request);
    } else {
        // The change is live for this run, but the files still hold the earlier configuration.
        if (writable) {
            sendDialog(QString::fromLatin1(SAVE_FAILED_TEXT));
        }
        ConfigMgrUpdateRsp response(STATUS_FAIL, REASON_FILE, getId());
        m_ctrl->send(response, request);
    }
}

bool ConfigMgrModel::mayWriteAutomaticChange() {
    if (m_filesHoldZeroedValues) {
        Log::getInstance().print(WARN, CONFIG,
                                 "%s: an automatic change is in use for this run only: the files "
                                 "hold values read as 0 and are left as they are",
                                 local(getId()).constData());
        return false;
    }
    const Config* config = Config::getInstance();
    QStringList kept;
    const QStringList copies = config->backupOriginals(&kept, config->application.radarConfigPath);
    for (const QString& copy : copies) {
        Log::getInstance().print(INFO, CONFIG, "Backed up before an automatic change: %s",
                                 Config::logText(copy).constData());
    }
    if (kept.isEmpty()) {
        return true;
    }
    for (const QString& file : kept) {
        Log::getInstance().print(WARN, CONFIG, "Left unchanged, no backup could be made: %s",
                                 Config::logText(file).constData());
    }
    sendDialog(
        QStringLiteral("A correction of the configuration is in use for this run only. These files kept "
                       "their content, because no backup of them could be made:\n") +
        kept.join(QLatin1Char('\n')));
    return false;
}

void ConfigMgrModel::onLoadReq() {
    ConfigMgrLoadReq request = Event::FromVariant<ConfigMgrLoadReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, CONFIG, getId(), request);
    const QString filePath = request.getFilePath();
    const QString copyFrom = request.getSourcePath();
    const QString sysPath = Config::sysConfigPath();

    Config* config = Config::getInstance();
    const auto previous = std::make_shared<Config>(*config);
    QString status = QString::fromLatin1(STATUS_SUCCESS);
    QString reason = QString::fromLatin1(REASON_NONE);
    auto fail = [&](const char* why, const char* text) {
        status = QString::fromLatin1(STATUS_FAIL);
        reason = QString::fromLatin1(why);
        sendDialog(QString::fromLatin1(text));
    };
    auto loadFailed = [&](const QString& path) {
        Log::getInstance().print(WARN, CONFIG, "Failed to load radar config from %s",
                                 Config::logText(path).constData());
        fail(REASON_CONFIG, INVALID_FILE_TEXT);
    };

    Config working(*config);
    // While the playback file is current, the live path kept from before playback stays.
    const QString current = QFileInfo(previous->application.radarConfigPath).canonicalFilePath();
    if (current != QFileInfo(Config::playbackRadarConfigPath()).canonicalFilePath()) {
        working.application.radarConfigPathBackup = previous->application.radarConfigPath;
    }
    working.application.radarConfigPath = filePath;
    // A source is read in place of the file it is copied onto: it must prove to be a radar configuration
    // before it replaces that file, and the copy holds the same bytes, so it is read (and its faults
    // logged) once.
    const QString readFrom = copyFrom.isEmpty() ? filePath : copyFrom;
    QStringList zeroed;
    if (!Config::isRadarConfigPath(filePath)) {
        // The system file will name this file, and every later save overwrites it.
        loadFailed(filePath);
    } else if (!working.loadRadarConfig(readFrom, nullptr, &zeroed)) {
        loadFailed(readFrom);
    } else if (!copyFrom.isEmpty() && !Config::copyFile(copyFrom, filePath, true)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to copy radar config %s to %s",
                                 Config::logText(copyFrom).constData(),
                                 Config::logText(filePath).constData());
        fail(REASON_FILE, SAVE_FAILED_TEXT);
    } else if (!working.saveSysConfig(sysPath)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to save system config");
        fail(REASON_FILE, SAVE_FAILED_TEXT);
    } else {
        *config = working;
        Log::getInstance().print(DEBUG, CONFIG, "Successfully loaded radar config from %s",
                                 Config::logText(filePath).constData());
        Event loaded(QStringLiteral("ConfigMgrLoadInd"));
        m_ctrl->send(loaded, QStringLiteral("GuiMgr"), 0);
        // The system file was just written whole; the radar file now in use is the one just read, and an
        // automatic change must not put 0 in place of what it holds.
        m_filesHoldZeroedValues = !zeroed.isEmpty();
        nameZeroedValues(zeroed, readFrom, filePath);
    }

    ConfigMgrLoadRsp response(status, reason, getId());
    m_ctrl->send(response, request);
    if (status == QLatin1String(STATUS_SUCCESS)) {
        sendUpdateInd(previous);
    }
}

void ConfigMgrModel::onBackupReq() {
    ConfigMgrBackupReq request = Event::FromVariant<ConfigMgrBackupReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, CONFIG, getId(), request);
    const std::shared_ptr<Config> copy = request.getConfig();
    QString suffix;
    if (copy && copy->backup(request.getFolder(), suffix)) {
        ConfigMgrBackupRsp response(STATUS_SUCCESS, REASON_NONE, getId(), suffix);
        m_ctrl->send(response, request);
        return;
    }
    if (!copy) {
        Log::getInstance().print(WARN, CONFIG, "%s: %s carries no configuration", local(getId()).constData(),
                                 local(request.getName()).constData());
    }
    sendDialog(QString::fromLatin1(BACKUP_FAILED_TEXT));
    ConfigMgrBackupRsp response(STATUS_FAIL, REASON_FILE, getId(), QString());
    m_ctrl->send(response, request);
}

void ConfigMgrModel::sendUpdateInd(const std::shared_ptr<Config>& previous) {
    ConfigMgrUpdateInd indication(previous);
    m_ctrl->send(indication, QStringLiteral("GuiMgr"), 0);
    for (unsigned slot = 0; slot < NUM_RADAR_SLOTS; ++slot) {
        m_ctrl->send(indication, instanceName(QStringLiteral("RadarMgr"), slot), 0);
    }
    for (unsigned slot = 0; slot < NUM_RADAR_SLOTS; ++slot) {
        m_ctrl->send(indication, instanceName(QStringLiteral("RadarOrvMgr"), slot), 0);
    }
}

void ConfigMgrModel::nameZeroedValues(const QStringList& zeroed, const QString& readFrom,
                                      const QString& inUse) {
    const QSet<QString> values(zeroed.cbegin(), zeroed.cend());
    const QString source = fileKey(readFrom);
    if (!values.isEmpty() && !m_namedZeroedValues.value(source).contains(values)) {
        sendDialog(QString::fromLatin1(ZEROED_TEXT) + zeroed.join(QLatin1Char('\n')));
    }
    for (const QString& file : {source, fileKey(inUse)}) {
        if (values.isEmpty()) {
            m_namedZeroedValues.remove(file);
        } else {
            m_namedZeroedValues.insert(file, values);
        }
    }
}

void ConfigMgrModel::sendDialog(const QString& text) {
    GuiMgrDialogReq dialog(QString::fromLatin1(DIALOG_TITLE), text, GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_ctrl->send(dialog, QStringLiteral("GuiMgr"), 0);
}

} // namespace kelda
