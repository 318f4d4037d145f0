#pragma once

#include "events/StatusEvent.h"

#include <cstdint>

namespace kelda {

// Outcome of one command of an Orvel radar manager, addressed back to the manager itself. rxStatus is
// the client library's status code of the reply; 0 also where the command never reached the library.
class TavikRxStatusBase : public StatusEvent {
    KELDA_EVENT_CLASS_NAMED(TavikRxStatusBase, "kelda::RadarOrvMgrModel::TavikRxStatusBase")

    TavikRxStatusBase(const QString& name = NULL_EVENT, const QString& receiver = UNSPECIFIED,
                      uint32_t seq = 0, const QString& status = STATUS_FAIL,
                      const QString& reason = REASON_NONE, int32_t rxStatus = 0)
        : StatusEvent(name, status, reason, UNSPECIFIED), m_rxStatus(rxStatus) {
        setReceiver(receiver);
        setSeq(seq);
    }

    int32_t getRxStatus() const { return m_rxStatus; }

private:
    int32_t m_rxStatus;
};

} // namespace kelda
