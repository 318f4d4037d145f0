#pragma once

#include "events/TavikRxStatusBase.h"

#include <tavik_super_user_cmds.h>

#include <cassert>
#include <cstring>

namespace kelda {

// Carries a whole copy of the library's parsed record; all zero bytes when there was none, which only a
// failed command may have.
class CmdRegGetVersionsRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetVersionsRsp, "kelda::RadarOrvMgrModel::CmdRegGetVersionsRsp")

    CmdRegGetVersionsRsp() : TavikRxStatusBase(QStringLiteral("CmdRegGetVersionsRsp")) {
        std::memset(&m_record, 0, sizeof m_record);
    }
    CmdRegGetVersionsRsp(const QString& receiver, uint32_t seq, const QString& status, const QString& reason,
                         int32_t rxStatus, const radar_versions_t* record)
        : TavikRxStatusBase(QStringLiteral("CmdRegGetVersionsRsp"), receiver, seq, status, reason, rxStatus) {
        if (record) {
            std::memcpy(&m_record, record, sizeof m_record);
        } else {
            assert(status != STATUS_SUCCESS);
            std::memset(&m_record, 0, sizeof m_record);
        }
    }

    const radar_versions_t& getVersions() const { return m_record; }

private:
    radar_versions_t m_record;
};

} // namespace kelda
