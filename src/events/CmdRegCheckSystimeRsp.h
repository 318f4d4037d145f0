#pragma once

#include "events/TavikRxStatusBase.h"

#include <tavik_user_cmds.h>

#include <cassert>
#include <cstring>

namespace kelda {

// Carries a whole copy of the library's parsed record; all zero bytes when there was none, which only a
// failed command may have.
class CmdRegCheckSystimeRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegCheckSystimeRsp, "kelda::RadarOrvMgrModel::CmdRegCheckSystimeRsp")

    CmdRegCheckSystimeRsp() : TavikRxStatusBase(QStringLiteral("CmdRegCheckSystimeRsp")) {
        std::memset(&m_record, 0, sizeof m_record);
    }
    CmdRegCheckSystimeRsp(const QString& receiver, uint32_t seq, const QString& status, const QString& reason,
                          int32_t rxStatus, const systime_t* record)
        : TavikRxStatusBase(QStringLiteral("CmdRegCheckSystimeRsp"), receiver, seq, status, reason,
                            rxStatus) {
        if (record) {
            std::memcpy(&m_record, record, sizeof m_record);
        } else {
            assert(status != STATUS_SUCCESS);
            std::memset(&m_record, 0, sizeof m_record);
        }
    }

    const systime_t& getSystime() const { return m_record; }

private:
    systime_t m_record;
};

} // namespace kelda
