#pragma once

#include "events/StatusEvent.h"

namespace kelda {

// A command of an Orvel radar manager ended without a reply: refused by the library ("API") or not
// answered in time ("TIMEOUT"). Its wait state answers it with the command's own response.
class CmdFail : public StatusEvent {
    KELDA_EVENT_CLASS_NAMED(CmdFail, "kelda::RadarOrvMgrModel::CmdFail")

    explicit CmdFail(const QString& reason = REASON_NONE, const QString& receiver = UNSPECIFIED)
        : StatusEvent(QStringLiteral("CmdFail"), STATUS_FAIL, reason, UNSPECIFIED) {
        setReceiver(receiver);
    }
};

} // namespace kelda
