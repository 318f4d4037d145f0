// The engineering panel: label artifacts for classification data sets and the serial numbers typed in
// monitor mode. Every call comes from QML, so mode and slot are checked here, not only in the view.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "config/Config.h"
#include "events/GuiMgrDialogReq.h"
#include "models/mapmodels/LabelModel.h"
#include "models/radarinfo/RadarInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>

namespace kelda {

namespace {

const char* const LABEL_WARNING_TITLE = "Label Artifact Warning";
const char* const LABEL_DATA_FOLDER = "/vidara_data";
const char* const LABEL_TIME_FORMAT = "yyyy-MM-dd'T'HH:mm:ss.zzz";
// An artifact is a few hundred bytes; an existing file far larger than that is not one of ours.
constexpr qint64 LABEL_FILE_MAX_BYTES = 64 * 1024;
// Names tried for one hash before the label is refused; real collisions are rare, so only a folder
// filled on purpose reaches this.
constexpr int LABEL_NAME_MAX_TRIES = 1000;

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// A JSON string literal (quotes included) for any text, so a radar's serial number cannot break the
// document.
QString jsonString(const QString& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString utcText(qint64 msecsSinceEpoch) {
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC),
                                 QString::fromLatin1(LABEL_TIME_FORMAT));
}

// Whether `path` is free for an artifact holding `bytes`: no file there, or the same artifact.
bool labelNameFree(const QString& path, const QByteArray& bytes) {
    if (!QFileInfo::exists(path)) {
        return true;
    }
    QByteArray held;
    bool opened = false;
    QString why;
    return Utilities::readBoundedFile(path, LABEL_FILE_MAX_BYTES, held, opened, why) && held == bytes;
}

// The file of an artifact is named by the hash of its text, so the same text replaces its own file in
// place. Another label whose text hashes alike takes the first free name with a count after the hash
// (2, 3, ...), never the file of a label already written.
QString labelArtifactPath(const QString& folder, uint32_t hash, int count) {
    return count == 1 ? QStringLiteral("%1/LabelArtifact_%2.json").arg(folder).arg(hash)
                      : QStringLiteral("%1/LabelArtifact_%2_%3.json").arg(folder).arg(hash).arg(count);
}

} // namespace

uint32_t GuiMgrModel::labelArtifactHash(const QString& text) {
    uint32_t hash = 0;
    for (const QChar c : text) {
        hash = hash * 31u + c.unicode();
    }
    return hash;
}

QString GuiMgrModel::labelSourceSystemId(uint32_t radarIdx) const {
    const std::shared_ptr<RadarInfo> info = radarInfo(radarIdx);
    if (!info) {
        return QString();
    }
    if (Config::getInstance()->application.radarMon && !m_monitorSerialNumbers[radarIdx].isEmpty()) {
        return m_monitorSerialNumbers[radarIdx];
    }
    return info->m_serialNumber;
}

QString GuiMgrModel::labelArtifactText(qint64 trackTime, int trackID, uint32_t radarIdx,
                                       const QString& version) const {
    const QString lines[] = {
        QStringLiteral("{\n"),
        QStringLiteral("\t\"class_code\": %1,\n").arg(jsonString(m_selectedLabel)),
        QStringLiteral("\t\"source_data_type\": \"RadarTrack\",\n"),
        QStringLiteral("\t\"source_data_datetime\": %1,\n")
            .arg(jsonString(utcText(trackTime) + QStringLiteral("+00:00"))),
        QStringLiteral("\t\"source_data_id\": \"%1\",\n").arg(trackID),
        QStringLiteral("\t\"source_system_id\": %1,\n").arg(jsonString(labelSourceSystemId(radarIdx))),
        QStringLiteral("\t\"labeling_system_datetime\": %1,\n")
            .arg(jsonString(utcText(m_clock()) + QStringLiteral("+00:00"))),
        QStringLiteral("\t\"labeling_system_user\": \"Constant String\",\n"),
        QStringLiteral("\t\"labeling_system_name\": \"Vidara\",\n"),
        QStringLiteral("\t\"labeling_system_version\": %1,\n").arg(jsonString(version)),
        QStringLiteral("\t\"labeling_system_id\": \"fe:ed:de:ad:be:ef\",\n"),
        QStringLiteral("\t\"confidence\": null,\n"),
        QStringLiteral("\t\"tags\": \"\",\n"),
        QStringLiteral("\t\"note\": \"\",\n"),
        QStringLiteral("\t\"label_schema_version\": \"0.1.0\",\n"),
        QStringLiteral("\t\"class_code_version\": %1\n").arg(jsonString(m_labelModel->version())),
        QStringLiteral("}"),
    };
    QString text;
    for (const QString& line : lines) {
        text += line;
    }
    return text;
}

void GuiMgrModel::generateLabel(QVariant time, int trackID, int radarIdx, QString version) {
    Log& log = Log::getInstance();
    if (!m_engMode) {
        log.print(WARN, UI, "%s: label refused outside engineering mode", local(getId()).constData());
        return;
    }
    if (radarIdx < 0 || radarIdx >= NUM_SLOTS) {
        log.print(WARN, UI, "%s: label refused for radar index %d", local(getId()).constData(), radarIdx);
        return;
    }
    if (m_selectedLabel.isEmpty()) {
        log.print(WARN, UI, "%s: label refused, no class selected", local(getId()).constData());
        return;
    }
    bool ok = false;
    const qint64 trackTime = time.toLongLong(&ok);
    if (!ok) {
        log.print(WARN, UI, "%s: label refused, the track time is not a number", local(getId()).constData());
        return;
    }

    const QString text = labelArtifactText(trackTime, trackID, static_cast<uint32_t>(radarIdx), version);
    const QString folder =
        Config::getInstance()->dataRecordEnable.recordingFolder + QString::fromLatin1(LABEL_DATA_FOLDER);
    if (!QDir().mkpath(folder)) {
        sendDialogToSelf(QString::fromLatin1(LABEL_WARNING_TITLE),
                         QStringLiteral("The label artifact data folder cannot be created:\n%1").arg(folder),
                         GuiMgrDialogReq::BUTTONS_OK);
        return;
    }

    const uint32_t hash = labelArtifactHash(text);
    const QByteArray bytes = text.toUtf8();
    QString name;
    for (int count = 1; count <= LABEL_NAME_MAX_TRIES && name.isEmpty(); ++count) {
        const QString path = labelArtifactPath(folder, hash, count);
        if (labelNameFree(path, bytes)) {
            name = path;
        }
    }
    if (name.isEmpty()) {
        log.print(WARN, UI, "%s: every artifact name for hash %u holds another label",
                  local(getId()).constData(), hash);
    }
    if (name.isEmpty() || !writeLabelArtifact(name, bytes)) {
        sendDialogToSelf(QString::fromLatin1(LABEL_WARNING_TITLE),
                         QStringLiteral("Unable to create label artifact file:\n%1")
                             .arg(name.isEmpty() ? labelArtifactPath(folder, hash, 1) : name),
                         GuiMgrDialogReq::BUTTONS_OK);
        return;
    }
    log.print(INFO, UI, "%s: label artifact %s written", local(getId()).constData(), local(name).constData());
    emit newLabelArtifact(text);
}

bool GuiMgrModel::writeLabelArtifact(const QString& name, const QByteArray& bytes) const {
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Log::getInstance().print(WARN, UI, "%s: %s not written: %s", local(getId()).constData(),
                                 local(name).constData(), local(file.errorString()).constData());
        return false;
    }
    return true;
}

bool GuiMgrModel::isLabelCandidate(const QModelIndex& index) const {
    return m_labelModel && m_labelModel->isLabelCandidate(index);
}

bool GuiMgrModel::isMonitorMode() const {
    return Config::getInstance()->application.radarMon;
}

QString GuiMgrModel::getMonitorSerialNumber(int radarIdx) const {
    if (radarIdx < 0 || radarIdx >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: no serial number for radar index %d",
                                 local(getId()).constData(), radarIdx);
        return QString();
    }
    return m_monitorSerialNumbers[static_cast<size_t>(radarIdx)];
}

void GuiMgrModel::setMonitorSerialNumber(int radarIdx, QString serialNumber) {
    Log& log = Log::getInstance();
    if (!isMonitorMode()) {
        log.print(WARN, UI, "%s: serial numbers are edited in monitor mode only", local(getId()).constData());
        return;
    }
    if (radarIdx < 0 || radarIdx >= NUM_SLOTS) {
        log.print(WARN, UI, "%s: no serial number for radar index %d", local(getId()).constData(), radarIdx);
        return;
    }
    m_monitorSerialNumbers[static_cast<size_t>(radarIdx)] = serialNumber;
}

QString GuiMgrModel::getMonitorSerialNumberTooltip(int radarIdx) const {
    if (radarIdx < 0 || radarIdx >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: no serial number for radar index %d",
                                 local(getId()).constData(), radarIdx);
        return QString();
    }
    // The settings window's staging copy: the product mode being edited decides the form of the number.
    const Config* config = m_stagingConfig ? m_stagingConfig.get() : Config::getInstance();
    const bool brenvo = radarIdx < config->radars.size() &&
                        config->radars[radarIdx].general.productMode == ProductModeId::BRENVO;
    return brenvo ? QStringLiteral("BRXX-XXXX") : QStringLiteral("00XXXX");
}

} // namespace kelda
