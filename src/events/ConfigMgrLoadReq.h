#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Loads a radar configuration file. A non-empty source is first copied over the file, so that a
// recorded or the live configuration can be loaded as the playback file.
class ConfigMgrLoadReq : public Event {
    KELDA_EVENT_CLASS(ConfigMgrLoadReq)

    explicit ConfigMgrLoadReq(const QString& filePath = QString(), const QString& sourcePath = QString())
        : Event(QStringLiteral("ConfigMgrLoadReq")), m_filePath(filePath), m_sourcePath(sourcePath) {}

    const QString& getFilePath() const { return m_filePath; }
    const QString& getSourcePath() const { return m_sourcePath; }

private:
    QString m_filePath;
    QString m_sourcePath;
};

} // namespace kelda
