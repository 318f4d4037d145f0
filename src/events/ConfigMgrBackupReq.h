#pragma once

#include "events/ConfigFwd.h"
#include "events/DeclareEvent.h"

#include <memory>

namespace kelda {

// Writes a copy of the configuration into time-stamped backup files of a recording's folder.
class ConfigMgrBackupReq : public Event {
    KELDA_EVENT_CLASS(ConfigMgrBackupReq)

    explicit ConfigMgrBackupReq(const std::shared_ptr<Config>& config = nullptr,
                                const QString& folder = QString())
        : Event(QStringLiteral("ConfigMgrBackupReq")), m_config(config), m_folder(folder) {}

    const std::shared_ptr<Config>& getConfig() const { return m_config; }
    const QString& getFolder() const { return m_folder; }

private:
    std::shared_ptr<Config> m_config;
    QString m_folder;
};

} // namespace kelda
