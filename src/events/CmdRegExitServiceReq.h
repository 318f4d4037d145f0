#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegExitServiceReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegExitServiceReq, "kelda::RadarOrvMgrModel::CmdRegExitServiceReq")

    CmdRegExitServiceReq() : Event(QStringLiteral("CmdRegExitServiceReq")) {}
};

} // namespace kelda
