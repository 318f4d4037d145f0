#pragma once

#include "events/ConfigFwd.h"
#include "events/Event.h"

#include <memory>

namespace kelda {

// The whole configuration that is to become current, a copy made for this one request. A change the
// operator did not make (a start that must correct what the files hold) asks for `backUpFirst`: the
// files are then replaced only once a byte-identical copy of each exists.
class ConfigMgrUpdateReq : public Event {
    KELDA_EVENT_CLASS(ConfigMgrUpdateReq)
    explicit ConfigMgrUpdateReq(const std::shared_ptr<Config>& newConfig = nullptr, bool backUpFirst = false)
        : Event(QStringLiteral("ConfigMgrUpdateReq")), m_newConfig(newConfig), m_backUpFirst(backUpFirst) {}
    const std::shared_ptr<Config>& getNewConfig() const { return m_newConfig; }
    bool getBackUpFirst() const { return m_backUpFirst; }

private:
    std::shared_ptr<Config> m_newConfig;
    bool m_backUpFirst;
};

} // namespace kelda
