#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Ends the program request an arlink radar manager is serving, with the answer it gets; known there as
// RadarMgrModel::ProgramDone.
class ProgramDone : public StatusEvent {
    KELDA_EVENT_CLASS_NAMED(ProgramDone, "kelda::RadarMgrModel::ProgramDone")

    explicit ProgramDone(const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
                         const QString& origin = UNSPECIFIED)
        : StatusEvent(QStringLiteral("ProgramDone"), status, reason, origin) {}
};

} // namespace kelda
